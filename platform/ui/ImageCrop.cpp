#include "platform/ui/ImageCrop.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ui {

namespace {

// Integer affine map of pixel positions: x' = a x + b y + tx, y' = c x + d y + ty.
struct PixelMap {
  long a, b, c, d, tx, ty;

  PixelMap then(const PixelMap& next) const {  // next(this(p))
    return {next.a * a + next.b * c,          next.a * b + next.b * d,
            next.c * a + next.d * c,          next.c * b + next.d * d,
            next.a * tx + next.b * ty + next.tx, next.c * tx + next.d * ty + next.ty};
  }
};

// Where a pixel shown at (x, y) is stored, for a bitmap of w x h stored pixels.
PixelMap shownToStored(ImageOrientation orientation, long w, long h) {
  switch (orientation) {
    case ImageOrientation::Up:
      return {1, 0, 0, 1, 0, 0};
    case ImageOrientation::Down:
      return {-1, 0, 0, -1, w - 1, h - 1};
    case ImageOrientation::UpMirrored:
      return {-1, 0, 0, 1, w - 1, 0};
    case ImageOrientation::DownMirrored:
      return {1, 0, 0, -1, 0, h - 1};
    case ImageOrientation::Right:
      return {0, 1, -1, 0, 0, h - 1};
    case ImageOrientation::Left:
      return {0, -1, 1, 0, w - 1, 0};
    case ImageOrientation::RightMirrored:
      return {0, -1, -1, 0, w - 1, h - 1};
    case ImageOrientation::LeftMirrored:
      return {0, 1, 1, 0, 0, 0};
  }
  return {1, 0, 0, 1, 0, 0};
}

// Tiles keep both the rows read and the rows written in cache while a quarter turn walks columns.
constexpr long kTile = 64;

}  // namespace

ImageOrientation orientationForAngle(int angle) {
  switch (angle) {
    case 90:
      return ImageOrientation::Left;
    case 180:
      return ImageOrientation::Down;
    case 270:
      return ImageOrientation::Right;
    default:
      return ImageOrientation::Up;
  }
}

ImagePtr cropImage(const Image& image, const Rect& frame, int angle) {
  const Rect r = frame.standardized();
  if (!std::isfinite(r.x()) || !std::isfinite(r.y()) || !std::isfinite(r.width()) || !std::isfinite(r.height()))
    return nullptr;
  const long storedW = image.pixelWidth();
  const long storedH = image.pixelHeight();
  const bool turned = quarterTurned(image.orientation());
  const long shownW = turned ? storedH : storedW;
  const long shownH = turned ? storedW : storedH;
  const double s = image.scale();
  const auto clampX = [&](double v) { return std::clamp(std::lround(v * s), 0L, shownW); };
  const auto clampY = [&](double v) { return std::clamp(std::lround(v * s), 0L, shownH); };
  const long x0 = clampX(r.minX()), x1 = clampX(r.maxX());
  const long y0 = clampY(r.minY()), y1 = clampY(r.maxY());
  const long cutW = x1 - x0, cutH = y1 - y0;
  if (cutW < 1 || cutH < 1) return nullptr;

  // Output pixel -> pixel of the cut (the turn) -> shown pixel -> stored pixel.
  const ImageOrientation turn = orientationForAngle(angle);
  const bool outTurned = quarterTurned(turn);
  const long outW = outTurned ? cutH : cutW;
  const long outH = outTurned ? cutW : cutH;
  const PixelMap map = shownToStored(turn, cutW, cutH)
                           .then({1, 0, 0, 1, x0, y0})
                           .then(shownToStored(image.orientation(), storedW, storedH));
  const long stepU = map.a + map.c * storedW;  // one output pixel to the right
  const long stepV = map.b + map.d * storedW;  // one output row down
  const long origin = map.tx + map.ty * storedW;

  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(outW) * static_cast<std::size_t>(outH) * 4);
  const std::uint8_t* src = image.rgba().data();
  std::uint8_t* dst = rgba.data();
  for (long tv = 0; tv < outH; tv += kTile) {
    const long vEnd = std::min(tv + kTile, outH);
    for (long tu = 0; tu < outW; tu += kTile) {
      const long uEnd = std::min(tu + kTile, outW);
      for (long v = tv; v < vEnd; ++v) {
        long from = origin + v * stepV + tu * stepU;
        std::uint8_t* to = dst + (v * outW + tu) * 4;
        for (long u = tu; u < uEnd; ++u, from += stepU, to += 4) std::memcpy(to, src + from * 4, 4);
      }
    }
  }
  return Image::fromPixels(static_cast<int>(outW), static_cast<int>(outH), std::move(rgba), s);
}

}  // namespace ui
