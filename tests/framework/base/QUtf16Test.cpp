#include <gtest/gtest.h>

#include <string>

#include "framework/base/QUtf16.h"

namespace {

TEST(QUtf16, ConvertsBothWaysWithSurrogatePairs) {
  const std::string utf8 = "a中😀b";
  const std::u16string utf16 = u"a中😀b";
  EXPECT_EQ(qtext::toUtf16(utf8), utf16);
  EXPECT_EQ(qtext::toUtf8(utf16), utf8);
  EXPECT_EQ(qtext::toUtf16(utf8).size(), 5u);
  EXPECT_EQ(qtext::toUtf16(std::string_view("\0x", 2)), std::u16string(u"\0x", 2));
}

TEST(QUtf16, LoneSurrogatesBecomeReplacement) {
  EXPECT_EQ(qtext::toUtf8(u"\xD83D"), "\xEF\xBF\xBD");
  EXPECT_EQ(qtext::toUtf8(u"\xDE00x"), "\xEF\xBF\xBDx");
  EXPECT_EQ(qtext::toUtf8(u"\xD83Dx\xDE00"), "\xEF\xBF\xBDx\xEF\xBF\xBD");

  std::string out;
  qtext::appendUtf8(out, 0xD800);
  qtext::appendUtf8(out, 0x110000);
  qtext::appendUtf8(out, 0x10FFFF);
  EXPECT_EQ(out, "\xEF\xBF\xBD\xEF\xBF\xBD\xF4\x8F\xBF\xBF");
}

// Each malformed byte becomes one U+FFFD and reading resumes at the next byte;
// the hash and the length see exactly the units the conversion gives.
TEST(QUtf16, MalformedBytesBecomeReplacementPerByte) {
  struct Case {
    std::string_view bytes;
    std::u16string_view units;
  };
  const Case cases[] = {
      {"x\xFFy", u"x\uFFFDy"},
      {"\xC0\x80", u"\uFFFD\uFFFD"},                      // overlong NUL
      {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},            // overlong '/'
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // an encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
      {"ab\xE4\xB8", u"ab\uFFFD\uFFFD"},                  // cut at the end
      {"\xE4\xB8z", u"\uFFFD\uFFFDz"},                    // cut by an ASCII byte
      {"\x80", u"\uFFFD"},                                // stray continuation
      {"\xEF\xBF\xBD", u"\uFFFD"},                        // a real U+FFFD
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    const std::u16string units = qtext::toUtf16(c.bytes);
    EXPECT_EQ(units, c.units);
    EXPECT_EQ(qtext::utf16Length(c.bytes), units.size());
    std::uint32_t h = 0;
    for (char16_t u : units) h = h * 31u + u;
    EXPECT_EQ(qtext::hash(c.bytes), static_cast<std::int32_t>(h));
  }
}

TEST(QUtf16, Utf16OffsetAtCharacterBoundaries) {
  const std::string s = "a中😀b";  // bytes: 1 + 3 + 4 + 1
  EXPECT_EQ(qtext::utf16Offset(s, 0), 0u);
  EXPECT_EQ(qtext::utf16Offset(s, 1), 1u);
  EXPECT_EQ(qtext::utf16Offset(s, 4), 2u);
  EXPECT_EQ(qtext::utf16Offset(s, 8), 4u);
  EXPECT_EQ(qtext::utf16Offset(s, 9), 5u);
  EXPECT_EQ(qtext::utf16Offset(s, 100), 5u);
  EXPECT_EQ(qtext::utf16Length(s), 5u);
  EXPECT_EQ(qtext::utf16Length(""), 0u);
}

// A prefix ends where the next character would pass the limit: a character
// outside the basic plane (two units) is kept whole or left out.
TEST(QUtf16, PrefixKeepsWholeCharactersWithinTheLimit) {
  const std::string s = "a中😀b";  // units: 1 + 1 + 2 + 1
  EXPECT_EQ(qtext::prefixUtf16(s, 0), "");
  EXPECT_EQ(qtext::prefixUtf16(s, 2), "a中");
  EXPECT_EQ(qtext::prefixUtf16(s, 3), "a中");
  EXPECT_EQ(qtext::prefixUtf16(s, 4), "a中😀");
  EXPECT_EQ(qtext::prefixUtf16(s, 99), s);
  EXPECT_EQ(qtext::prefixUtf16("x\xFFy", 2), "x\xFF");  // a malformed byte is one unit
}

}  // namespace
