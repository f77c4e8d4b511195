#include "platform/services/ImageOps.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/ui/Image.h"

namespace svc {

fnd::Image scaleImage(const fnd::Image& source, int width, int height) {
  if (width <= 0 || height <= 0 || width > source.width || height > source.height) {
    throw std::invalid_argument("scaleImage shrinks only");
  }
  fnd::Image out;
  out.width = width;
  out.height = height;
  out.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (int y = 0; y < height; ++y) {
    const int y0 = y * source.height / height;
    const int y1 = std::max(y0 + 1, (y + 1) * source.height / height);
    for (int x = 0; x < width; ++x) {
      const int x0 = x * source.width / width;
      const int x1 = std::max(x0 + 1, (x + 1) * source.width / width);
      unsigned long sum[4] = {0, 0, 0, 0};
      for (int sy = y0; sy < y1; ++sy) {
        const auto* row =
            &source.rgba[(static_cast<std::size_t>(sy) * static_cast<std::size_t>(source.width)) * 4];
        for (int sx = x0; sx < x1; ++sx) {
          for (int c = 0; c < 4; ++c)
            sum[c] += row[static_cast<std::size_t>(sx) * 4 + static_cast<std::size_t>(c)];
        }
      }
      const unsigned long area = static_cast<unsigned long>(y1 - y0) * static_cast<unsigned long>(x1 - x0);
      auto* pixel = &out.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                               static_cast<std::size_t>(x)) *
                              4];
      for (int c = 0; c < 4; ++c) pixel[c] = static_cast<std::uint8_t>((sum[c] + area / 2) / area);
    }
  }
  return out;
}

std::pair<int, int> aspectFillSize(const fnd::Image& source, int width, int height) {
  if (source.width <= 0 || source.height <= 0) return {0, 0};
  const double scale = std::min(
      1.0, std::max(static_cast<double>(width) / source.width, static_cast<double>(height) / source.height));
  return {std::max(1, static_cast<int>(std::lround(source.width * scale))),
          std::max(1, static_cast<int>(std::lround(source.height * scale)))};
}

bool writePng(const fnd::Image& image, const std::filesystem::path& path) {
  auto picture = ui::Image::fromPixels(image.width, image.height, image.rgba, 1);
  if (!picture) return false;
  const auto bytes = ui::encodePng(*picture);
  return !bytes.empty() && ui::writeFile(path, bytes);
}

std::vector<std::uint8_t> grayPixels(const fnd::Image& image) {
  std::vector<std::uint8_t> gray(static_cast<std::size_t>(image.width) *
                                 static_cast<std::size_t>(image.height));
  for (std::size_t i = 0; i < gray.size(); ++i) {
    const auto* p = &image.rgba[i * 4];
    // Transparent pixels count as white paper.
    const unsigned alpha = p[3];
    const unsigned luma = (299u * p[0] + 587u * p[1] + 114u * p[2]) / 1000u;
    gray[i] = static_cast<std::uint8_t>((luma * alpha + 255u * (255u - alpha)) / 255u);
  }
  return gray;
}

}  // namespace svc
