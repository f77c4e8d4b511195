#pragma once

// Editing steps shared by the text field and the text view: ranges in UTF-16
// units over UTF-8 text.

#include <algorithm>
#include <string>

#include "platform/ui/AttributedString.h"

namespace ui::detail {

inline TextRange clampRange(const std::string& text, TextRange range) {
  std::size_t length = utf16Length(text);
  std::size_t location = std::min(range.location, length);
  return {location, std::min(range.length, length - location)};
}

// `range` is clamped first; returns the text with it replaced.
inline std::string replacedText(const std::string& text, TextRange range, const std::string& replacement) {
  range = clampRange(text, range);
  std::size_t begin = byteOffsetOfUtf16(text, range.location);
  std::size_t end = byteOffsetOfUtf16(text, range.end());
  return text.substr(0, begin) + replacement + text.substr(end);
}

// The range of the character before `cursor` (two units for one outside the basic plane).
inline TextRange characterBefore(const std::string& text, std::size_t cursor) {
  if (cursor == 0) return {0, 0};
  std::size_t end = byteOffsetOfUtf16(text, cursor);
  std::size_t begin = end;
  // Step back over UTF-8 continuation bytes to the start of the code point.
  do {
    --begin;
  } while (begin > 0 && (static_cast<unsigned char>(text[begin]) & 0xC0) == 0x80);
  std::size_t start16 = utf16OffsetOfByte(text, begin);
  return {start16, utf16OffsetOfByte(text, end) - start16};
}

}  // namespace ui::detail
