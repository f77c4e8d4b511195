#pragma once

#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/foundation/ImageFile.h"

// Pixel work the photo and camera stand-ins need beside decoding.
namespace svc {

// The image shrunk to width x height by averaging the source pixels each
// target pixel covers (a box filter); larger sizes are refused (std::invalid_argument).
fnd::Image scaleImage(const fnd::Image& source, int width, int height);

// The size that keeps the image's proportions and covers width x height
// (aspect fill), never larger than the image itself.
std::pair<int, int> aspectFillSize(const fnd::Image& source, int width, int height);

// Writes an 8-bit RGBA PNG, atomically; false when it cannot be written.
bool writePng(const fnd::Image& image, const std::filesystem::path& path);

// Luminance, one byte a pixel, rows top to bottom.
std::vector<std::uint8_t> grayPixels(const fnd::Image& image);

}  // namespace svc
