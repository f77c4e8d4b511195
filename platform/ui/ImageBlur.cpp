/*
 * Blurs, recolours and tints a picture on the CPU, giving a new upright bitmap. applyBlur() turns
 * the pixels upright, premultiplies them, runs box averages over two buffers that swap roles, then
 * applies saturation and tint and divides the alpha back out in a last loop.
 * applyBlurInBackground() runs the same function on the shared background queue and hands the
 * result to the queue the call came from.
 */
#include "platform/ui/ImageBlur.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "platform/foundation/BackgroundQueue.h"
#include "platform/foundation/MainQueue.h"

namespace ui {

namespace {

// One pass of a box of `box` pixels (odd) along rows (or columns), edges
// clamped, with running sums in integers.
void boxPass(const std::vector<std::uint32_t>& in, std::vector<std::uint32_t>& out, int w, int h, int box,
             bool alongRows) {
  // The window reaches `half` pixels to both sides, and positions past an end repeat the edge
  // pixel. The sum is built once per line and channel, then slides, so the cost does not grow with
  // the box. Adding box / 2 rounds to nearest: 0, 0, 255 with a box of 3 gives 0, 85, 170.
  const int half = box / 2;
  const int lines = alongRows ? h : w;
  const int length = alongRows ? w : h;
  const std::size_t step = alongRows ? 4 : static_cast<std::size_t>(w) * 4;
  for (int line = 0; line < lines; ++line) {
    const std::size_t start = alongRows ? static_cast<std::size_t>(line) * w * 4 : static_cast<std::size_t>(line) * 4;
    auto at = [&](int i) { return start + static_cast<std::size_t>(std::clamp(i, 0, length - 1)) * step; };
    for (int c = 0; c < 4; ++c) {
      std::uint64_t sum = 0;
      for (int i = -half; i <= half; ++i) sum += in[at(i) + c];
      for (int i = 0; i < length; ++i) {
        out[start + static_cast<std::size_t>(i) * step + c] = static_cast<std::uint32_t>((sum + box / 2) / box);
        sum += in[at(i + half + 1) + c];
        sum -= in[at(i - half) + c];
      }
    }
  }
}

std::uint8_t byte(double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

}  // namespace

ImagePtr applyBlur(const ImagePtr& image, const BlurOptions& options) {
  if (!image) return nullptr;
  auto upright = image->upright();
  const int w = upright->pixelWidth();
  const int h = upright->pixelHeight();
  const auto& src = upright->rgba();
  // Premultiplied, so transparent pixels lend no colour to their neighbours.
  std::vector<std::uint32_t> a(src.size()), b(src.size());
  for (std::size_t i = 0; i < src.size(); i += 4) {
    const std::uint32_t alpha = src[i + 3];
    for (int c = 0; c < 3; ++c) a[i + c] = (src[i + c] * alpha + 127) / 255;
    a[i + 3] = alpha;
  }
  const double pixels = options.radius * upright->scale();
  if (pixels >= 0.5 && w > 0 && h > 0) {
    // Three boxes come close to a gaussian of the radius.
    int box = static_cast<int>(std::floor(pixels * 3 * std::sqrt(2 * std::numbers::pi) / 4 + 0.5));
    // The box must be odd to have a middle pixel, so an even width grows by one: 20 pixels of
    // radius give 38, then 39.
    box = std::max(1, box | 1);
    // Each round goes from a to b and back, so the result is in a, where the last loop reads it
    // whether or not a blur ran.
    for (int pass = 0; pass < 3; ++pass) {
      boxPass(a, b, w, h, box, true);
      boxPass(b, a, w, h, box, false);
    }
  }
  const double s = options.saturationDeltaFactor;
  const Color& t = options.tint;
  const double tint[3] = {t.red * 255, t.green * 255, t.blue * 255};
  std::vector<std::uint8_t> out(src.size());
  for (std::size_t i = 0; i < src.size(); i += 4) {
    const double r = a[i], g = a[i + 1], bl = a[i + 2];
    // Saturation around the luminance (Rec. 709 weights), premultiplied.
    double rgb[3] = {(0.2126 + 0.7874 * s) * r + (0.7152 - 0.7152 * s) * g + (0.0722 - 0.0722 * s) * bl,
                     (0.2126 - 0.2126 * s) * r + (0.7152 + 0.2848 * s) * g + (0.0722 - 0.0722 * s) * bl,
                     (0.2126 - 0.2126 * s) * r + (0.7152 - 0.7152 * s) * g + (0.0722 + 0.9278 * s) * bl};
    double alpha = a[i + 3];
    // Source-over on premultiplied values: the tint is multiplied by its own alpha first. White at
    // 0.25 over opaque black gives 63.75 per colour and keeps alpha at 255.
    if (t.alpha > 0) {
      for (int c = 0; c < 3; ++c) rgb[c] = tint[c] * t.alpha + rgb[c] * (1 - t.alpha);
      alpha = t.alpha * 255 + alpha * (1 - t.alpha);
    }
    for (int c = 0; c < 3; ++c) {
      // A saturation factor above 1 can push a colour below zero or above alpha, which no
      // premultiplied pixel may have. After the clamp the division stays within 255, and alpha 0
      // skips it.
      const double v = std::clamp(rgb[c], 0.0, alpha);
      out[i + c] = alpha > 0 ? byte(v * 255 / alpha) : 0;
    }
    out[i + 3] = byte(alpha);
  }
  return Image::fromPixels(w, h, std::move(out), upright->scale());
}

void applyBlurInBackground(ImagePtr image, BlurOptions options, std::function<void(ImagePtr)> done) {
  // The result goes to the queue of the caller; when that queue has gone by
  // then (its interface with it), nobody waits for the picture.
  const std::weak_ptr<fnd::MainQueue> caller = fnd::MainQueue::main();
  // The lambda is mutable so that `done` can be moved on into the second one. A null image still
  // reaches `done`, as a null result.
  fnd::BackgroundQueue::shared().post([image = std::move(image), options, caller, done = std::move(done)]() mutable {
    auto result = applyBlur(image, options);
    const auto queue = caller.lock();
    if (!queue) return;
    queue->post([result = std::move(result), done = std::move(done)] {
      if (done) done(result);
    });
  });
}

}  // namespace ui
