#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/Image.h"

// Pictures of barcodes made here, for the camera that reads a picture file:
// EAN-13 and EAN-8 codes drawn bar by bar (black on white, with quiet zones),
// which the camera's decoder reads like a printed cover.
namespace barcode {

// The digits followed by their check digit (12 digits give an EAN-13, 7 an EAN-8).
inline std::string withCheckDigit(const std::string& digits) {
  int sum = 0;
  // Weights 3 and 1 alternate from the rightmost digit, which weighs 3.
  for (std::size_t i = 0; i < digits.size(); ++i) {
    const int digit = digits[digits.size() - 1 - i] - '0';
    sum += digit * (i % 2 == 0 ? 3 : 1);
  }
  return digits + std::to_string((10 - sum % 10) % 10);
}

namespace detail {
// The left-hand odd (L) patterns; G is R reversed, R is L inverted.
inline const char* const kL[] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                 "0110001", "0101111", "0111011", "0110111", "0001011"};
// Which of the six left digits of an EAN-13 use G, by the first digit.
inline const char* const kParity[] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                      "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};
inline std::string r(int d) {
  std::string s = kL[d];
  for (char& c : s) c = c == '0' ? '1' : '0';
  return s;
}
inline std::string g(int d) {
  std::string s = r(d);
  return {s.rbegin(), s.rend()};
}
}  // namespace detail

// The modules of a complete EAN-13 or EAN-8 code, '1' for a bar.
inline std::string modules(const std::string& code) {
  using namespace detail;
  std::string m = "101";
  if (code.size() == 13) {
    const char* parity = kParity[code[0] - '0'];
    for (int i = 1; i <= 6; ++i) m += parity[i - 1] == 'L' ? kL[code[i] - '0'] : g(code[i] - '0');
    m += "01010";
    for (int i = 7; i <= 12; ++i) m += r(code[i] - '0');
  } else if (code.size() == 8) {
    for (int i = 0; i < 4; ++i) m += kL[code[i] - '0'];
    m += "01010";
    for (int i = 4; i < 8; ++i) m += r(code[i] - '0');
  } else {
    throw std::invalid_argument("an EAN code has 8 or 13 digits");
  }
  return m + "101";
}

// Writes a PNG of the code, 3 pixels a module, and returns its path.
inline std::filesystem::path writePicture(const std::filesystem::path& path, const std::string& code) {
  const std::string bars = modules(code);
  constexpr int kModule = 3;
  constexpr int kQuiet = 12 * kModule;
  const int width = static_cast<int>(bars.size()) * kModule + 2 * kQuiet;
  const int height = 160;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width * height) * 4, 255);
  for (int y = 20; y < height - 20; ++y) {
    for (std::size_t i = 0; i < bars.size(); ++i) {
      if (bars[i] != '1') continue;
      for (int dx = 0; dx < kModule; ++dx) {
        const int x = kQuiet + static_cast<int>(i) * kModule + dx;
        std::uint8_t* px = &rgba[static_cast<std::size_t>(y * width + x) * 4];
        px[0] = px[1] = px[2] = 0;
      }
    }
  }
  auto image = ui::Image::fromPixels(width, height, std::move(rgba));
  const auto png = ui::encodePng(*image);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  return path;
}

}  // namespace barcode
