#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fnd {

// The characters of UTF-8 text, each as its bytes (a cut-off last character
// as what is left of it).
inline std::vector<std::string> utf8Characters(std::string_view text) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    out.emplace_back(text.substr(i, length));
    i += length;
  }
  return out;
}

}  // namespace fnd
