#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Text is kept as UTF-8; wherever it is counted or hashed (lengths, cursor
// positions, the key hash) it counts UTF-16 code units. These helpers do the
// conversions in one place.
namespace qtext {

// UTF-16 form of a UTF-8 text. Malformed bytes become U+FFFD.
std::u16string toUtf16(std::string_view utf8);

// UTF-8 form of UTF-16 units. A surrogate without its partner becomes U+FFFD.
std::string toUtf8(std::u16string_view utf16);

// Appends one code point as UTF-8 (surrogates and values past U+10FFFF become U+FFFD).
void appendUtf8(std::string& out, char32_t cp);

// Number of UTF-16 units the UTF-8 text occupies.
std::size_t utf16Length(std::string_view utf8);

// Number of UTF-16 units in the first `bytes` bytes of the UTF-8 text.
std::size_t utf16Offset(std::string_view utf8, std::size_t bytes);

// The longest start of the UTF-8 text that takes at most `limit` UTF-16
// units; a character is never cut.
std::string prefixUtf16(std::string_view utf8, std::size_t limit);

// Decodes one code point starting at `pos` and advances `pos` past it.
// Malformed input yields U+FFFD and advances one byte.
char32_t decodeUtf8(std::string_view utf8, std::size_t& pos);

// The 32-bit string hash: h = 31 * h + u over the UTF-16 units, wrapping.
std::int32_t hash(std::string_view utf8);

constexpr std::int32_t hashStep(std::int32_t h, char16_t unit) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(h) * 31u + unit);
}

// Compile-time hash of an ASCII key, for constant marks in generated code.
constexpr std::int32_t hashAscii(std::string_view key) {
  std::int32_t h = 0;
  for (char c : key) h = hashStep(h, static_cast<char16_t>(static_cast<unsigned char>(c)));
  return h;
}

}  // namespace qtext
