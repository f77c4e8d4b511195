#include "platform/services/ImageOps.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/foundation/AtomicFile.h"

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

namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}

void flushNothing(png_structp) {}

}  // namespace

bool writePng(const fnd::Image& image, const std::filesystem::path& path) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() !=
          static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  std::string bytes;
  std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_set_write_fn(png, &bytes, appendBytes, flushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  for (std::size_t y = 0; y < rows.size(); ++y) {
    rows[y] = const_cast<png_bytep>(&image.rgba[y * static_cast<std::size_t>(image.width) * 4]);
  }
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return fnd::writeFileAtomically(path, bytes);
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
