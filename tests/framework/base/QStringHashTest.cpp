/*
 * Checks that the string hash comes out the same from QStringUtil, QStringBuilder and the
 * compile-time helper, and that the builder measures text in UTF-16 units. A small reference hash
 * written here first confirms each expected number, so the table does not depend on the code under
 * test.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "framework/base/QStringBuilder.h"
#include "framework/base/QUtf16.h"
#include "framework/base/QUtil.h"

namespace {

// Independent of the helpers under test: the hash over a UTF-16 literal.
std::int64_t referenceHash(std::u16string_view units) {
  // Unsigned arithmetic wraps without undefined behaviour; the cast below then gives the signed
  // 32-bit result, which is why long keys can be negative.
  std::uint32_t h = 0;
  for (char16_t u : units) h = h * 31u + u;
  return static_cast<std::int32_t>(h);
}

struct HashRow {
  const char* utf8;
  std::u16string_view utf16;
  std::int64_t hash;
};

class StringHash : public testing::TestWithParam<HashRow> {};

TEST_P(StringHash, UtilAndBuilderAgree) {
  const HashRow& row = GetParam();
  // Stops on a wrong table row before the helpers are judged by it. For 中文 the sum is 20013 * 31 +
  // 25991 = 646394.
  ASSERT_EQ(referenceHash(row.utf16), row.hash);
  EXPECT_EQ(QStringUtil::getHashCode(row.utf8), row.hash);

  QStringBuilder whole;
  // The end position counts UTF-16 units, not bytes: "a😀b" has 4 units but 6 bytes.
  whole.append(std::string_view(row.utf8), 0, row.utf16.size());
  EXPECT_EQ(whole.getHashCode(), row.hash);
  EXPECT_EQ(whole.getSize(), row.utf16.size());
  EXPECT_EQ(whole.description(), row.utf8);

  QStringBuilder unitByUnit;
  // The two halves of a surrogate pair arrive in separate calls here, and the hash must still
  // match.
  for (char16_t u : row.utf16) unitByUnit.append(u);
  EXPECT_EQ(unitByUnit.getHashCode(), row.hash);
  EXPECT_EQ(unitByUnit.isEmpty(), row.utf16.empty());
}

INSTANTIATE_TEST_SUITE_P(Keys, StringHash,
                         testing::Values(HashRow{"", u"", 0}, HashRow{"id", u"id", 3355},
                                         HashRow{"book_id", u"book_id", 64676401},
                                         HashRow{"user_id", u"user_id", -147132913},
                                         HashRow{"subAnswerPathList", u"subAnswerPathList", -275870047},
                                         HashRow{"protocol", u"protocol", -989163880},
                                         HashRow{"description", u"description", -1724546052},
                                         HashRow{"中文", u"中文", 646394}, HashRow{"a😀b", u"a😀b", 57849694}));

// Evaluated while compiling, so hashAscii has to stay constexpr; the numbers are those of the
// table rows.
static_assert(qtext::hashAscii("protocol") == -989163880);
static_assert(qtext::hashAscii("description") == -1724546052);

TEST(QStringBuilder, AppendRangeEdges) {
  struct Case {
    std::string_view text;
    std::size_t start, end;
    std::u16string_view expected;
  };
  // An empty or reversed range appends nothing instead of failing.
  const Case cases[] = {
      {"protocol", 2, 5, u"oto"},
      {"protocol", 3, 3, u""},
      {"protocol", 5, 2, u""},
      {"protocol", 6, 100, u"ol"},  // the end is held to the text
      {"", 0, 5, u""},
      {"a😀b", 1, 3, u"😀"},  // positions count UTF-16 units
      {"中文", 1, 2, u"文"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.start) + ".." + std::to_string(c.end));
    QStringBuilder b;
    b.append(c.text, c.start, c.end);
    EXPECT_EQ(b.units(), c.expected);
    EXPECT_EQ(b.getSize(), c.expected.size());
    EXPECT_EQ(b.getHashCode(), referenceHash(c.expected));
  }
}

TEST(QStringBuilder, ClearResetsTextSizeAndHash) {
  QStringBuilder b;
  b.append(u'x').append(std::u16string_view(u"yz"), 0, 2);
  EXPECT_EQ(b.description(), "xyz");
  b.clear();
  EXPECT_TRUE(b.isEmpty());
  EXPECT_EQ(b.getHashCode(), 0);
  EXPECT_EQ(b.description(), "");
  // "xyz" hashes to 119193; unless clear() put the hash back to 0, that would carry into this
  // result.
  b.append(std::string_view("id"), 0, 2);
  EXPECT_EQ(b.getHashCode(), 3355);
}

TEST(QStringUtil, NullOrEmpty) {
  EXPECT_TRUE(QStringUtil::isNullOrEmpty(std::optional<std::string>()));
  EXPECT_TRUE(QStringUtil::isNullOrEmpty(std::optional<std::string>("")));
  // A single space counts as content; nothing is trimmed.
  EXPECT_FALSE(QStringUtil::isNullOrEmpty(std::optional<std::string>(" ")));
  EXPECT_TRUE(QStringUtil::isNullOrEmpty(std::string_view()));
}

}  // namespace
