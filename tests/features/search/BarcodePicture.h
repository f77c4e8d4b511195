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

// The modules of a Code 128 symbol of digits: code set C takes them in
// pairs, an odd last digit goes in code set B; then the check symbol.
inline std::string code128Modules(const std::string& digits) {
  // Bar and space widths of the symbol values 0 to 105, then the stop pattern.
  static const char* const kWidths[] = {
      "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
      "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
      "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
      "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
      "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
      "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
      "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
      "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
      "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
      "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
      "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};
  constexpr int kStartC = 105, kCodeB = 100, kStop = 106;
  std::vector<int> values{kStartC};
  std::size_t i = 0;
  for (; i + 1 < digits.size(); i += 2) values.push_back((digits[i] - '0') * 10 + (digits[i + 1] - '0'));
  if (i < digits.size()) {
    values.push_back(kCodeB);
    values.push_back(digits[i] - ' ');
  }
  int sum = values[0];
  for (std::size_t k = 1; k < values.size(); ++k) sum += static_cast<int>(k) * values[k];
  values.push_back(sum % 103);
  values.push_back(kStop);
  std::string m;
  for (const int value : values) {
    bool bar = true;
    for (const char* w = kWidths[value]; *w; ++w, bar = !bar) m.append(static_cast<std::size_t>(*w - '0'), bar ? '1' : '0');
  }
  return m;
}

// Writes a PNG of the modules, 3 pixels a module, and returns its path.
inline std::filesystem::path writeModules(const std::filesystem::path& path, const std::string& bars) {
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

// A picture of an EAN code.
inline std::filesystem::path writePicture(const std::filesystem::path& path, const std::string& code) {
  return writeModules(path, modules(code));
}

// A picture of a Code 128 symbol of digits, for numbers no EAN check digit fits.
inline std::filesystem::path writeCode128Picture(const std::filesystem::path& path, const std::string& digits) {
  return writeModules(path, code128Modules(digits));
}

}  // namespace barcode
