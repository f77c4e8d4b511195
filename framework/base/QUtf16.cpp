/*
 * Converts, measures, cuts and hashes text across UTF-8 and UTF-16. Every reader of UTF-8 here
 * steps through decodeUtf8, so a malformed byte counts as one U+FFFD, one unit, in lengths, hashes
 * and conversions alike. The loops end because each decode moves the position on by at least one
 * byte.
 */
#include "framework/base/QUtf16.h"

namespace qtext {

namespace {
constexpr char32_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }
}  // namespace

// The caller must keep pos below s.size(), since the first byte is read unchecked.
char32_t decodeUtf8(std::string_view s, std::size_t& pos) {
  const auto c0 = static_cast<unsigned char>(s[pos]);
  if (c0 < 0x80) {
    ++pos;
    return c0;
  }
  // need is the number of continuation bytes, and min the smallest code point that deserves this
  // length. C0 80 decodes to 0, below min 0x80, and is refused further down as overlong.
  std::size_t need;
  char32_t cp;
  char32_t min;
  if ((c0 & 0xE0) == 0xC0) {
    need = 1, cp = c0 & 0x1F, min = 0x80;
  } else if ((c0 & 0xF0) == 0xE0) {
    need = 2, cp = c0 & 0x0F, min = 0x800;
  } else if ((c0 & 0xF8) == 0xF0) {
    need = 3, cp = c0 & 0x07, min = 0x10000;
  } else {
    ++pos;
    return kReplacement;
  }
  // A sequence cut off by the end gives up its first byte alone; the rest is decoded afresh. E2 82
  // at the end therefore yields two U+FFFD.
  if (pos + need >= s.size()) {
    ++pos;
    return kReplacement;
  }
  for (std::size_t i = 1; i <= need; ++i) {
    const auto c = static_cast<unsigned char>(s[pos + i]);
    if (!isContinuation(c)) {
      // Skipping just the lead byte keeps a good character behind it: E2 41 42 reads as U+FFFD, A,
      // B.
      ++pos;
      return kReplacement;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return kReplacement;
  }
  pos += need + 1;
  return cp;
}

std::string prefixUtf16(std::string_view s, std::size_t limit) {
  std::size_t units = 0;
  std::size_t pos = 0;
  while (pos < s.size()) {
    std::size_t next = pos;
    const char32_t cp = decodeUtf8(s, next);
    const std::size_t width = cp > 0xFFFF ? 2 : 1;
    // With limit 2, "a" followed by U+1F600 stops here, since 1 + 2 units exceed 2, and "a" is
    // returned.
    if (units + width > limit) break;
    units += width;
    pos = next;
  }
  return std::string(s.substr(0, pos));
}

void appendUtf8(std::string& out, char32_t cp) {
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacement;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::u16string toUtf16(std::string_view s) {
  std::u16string out;
  // The byte count is enough room, as no sequence yields more units than it has bytes.
  out.reserve(s.size());
  for (std::size_t pos = 0; pos < s.size();) {
    const char32_t cp = decodeUtf8(s, pos);
    if (cp >= 0x10000) {
      // U+1F600 less 0x10000 is 0xF600; its top bits 0x3D give D83D and its low ten bits 0x200
      // give DE00.
      out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string toUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char16_t u = s[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      appendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (s[i + 1] - 0xDC00));
      ++i;
    } else {
      appendUtf8(out, u);
    }
  }
  return out;
}

std::size_t utf16Offset(std::string_view s, std::size_t bytes) {
  if (bytes > s.size()) bytes = s.size();
  std::size_t units = 0;
  for (std::size_t pos = 0; pos < bytes;) {
    const auto c = static_cast<unsigned char>(s[pos]);
    if (c < 0x80) {
      ++pos;
      ++units;
      continue;
    }
    // A byte count that ends inside a character still counts that character whole: 1 byte into a
    // four-byte character gives 2 units.
    units += decodeUtf8(s, pos) >= 0x10000 ? 2 : 1;
  }
  return units;
}

std::size_t utf16Length(std::string_view s) { return utf16Offset(s, s.size()); }

// Gives the same value as hashing the toUtf16 form, without building it. For "ab" that is 97 * 31
// + 98 = 3105.
std::int32_t hash(std::string_view s) {
  std::int32_t h = 0;
  for (std::size_t pos = 0; pos < s.size();) {
    const auto c = static_cast<unsigned char>(s[pos]);
    if (c < 0x80) {
      h = hashStep(h, c);
      ++pos;
      continue;
    }
    const char32_t cp = decodeUtf8(s, pos);
    if (cp >= 0x10000) {
      h = hashStep(h, static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      h = hashStep(h, static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      h = hashStep(h, static_cast<char16_t>(cp));
    }
  }
  return h;
}

}  // namespace qtext
