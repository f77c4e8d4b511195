#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Decoding an image from a file (PNG or JPEG), into 8-bit RGBA rows.
namespace fnd {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
};

// Null when the file is missing or holds no image of a known format.
std::shared_ptr<const Image> decodeImageFile(const std::filesystem::path& path);
// The same for bytes already in memory (a downloaded body, say).
std::shared_ptr<const Image> decodeImage(const std::string& bytes);

}  // namespace fnd
