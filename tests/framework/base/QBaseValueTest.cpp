/*
 * Checks which typed reads a QBaseValue allows, what they return and how a refused read is
 * reported. A parameterized table gives one value per kind, and its test tries every read on it,
 * expecting either a quiet return or a QBaseValueCastException that carries the value's text and
 * both kind tags. The plain tests then pin what the table leaves open: the numbers returned, the
 * literal reason texts and the names of the kinds.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "framework/base/QBaseValue.h"

namespace {

// The order is a contract: each enumerator equals the kind tag of its target type (int 0 to
// boolean 4) and also indexes kReadNames and CastRow::readable.
enum Read { kReadInt, kReadLong, kReadFloat, kReadDouble, kReadBoolean };
constexpr std::array<const char*, 5> kReadNames = {"int", "long", "float", "double", "boolean"};

struct CastRow {
  const char* name;
  QBaseValue value;
  // The tag expected from getType(), which is also the source kind expected in a cast exception.
  std::uint64_t type;
  const char* description;
  std::array<bool, 5> readable;  // by Read
};

// Every constructor against every typed read: the read succeeds exactly where
// the table says, and otherwise raises with the value's text and both kinds.
class QBaseValueCastTable : public testing::TestWithParam<CastRow> {};

// The results are dropped because only raising or not raising matters here; ReadValuesOfEachKind
// checks the numbers.
void expectRead(const QBaseValue& v, Read read) {
  switch (read) {
    case kReadInt:
      (void)v.getInt();
      break;
    case kReadLong:
      (void)v.getLong();
      break;
    case kReadFloat:
      (void)v.getFloat();
      break;
    case kReadDouble:
      (void)v.getDouble();
      break;
    case kReadBoolean:
      (void)v.getBoolean();
      break;
  }
}

TEST_P(QBaseValueCastTable, ReadsSucceedOnlyAlongTheTable) {
  const CastRow& row = GetParam();
  const QBaseValue& v = row.value;
  EXPECT_EQ(v.getType(), row.type);
  EXPECT_EQ(v.description(), row.description);
  EXPECT_EQ(v.isInt(), row.readable[kReadInt]);
  EXPECT_EQ(v.isLong(), row.readable[kReadLong]);
  EXPECT_EQ(v.isFloat(), row.readable[kReadFloat]);
  EXPECT_EQ(v.isDouble(), row.readable[kReadDouble]);
  EXPECT_EQ(v.isBoolean(), row.readable[kReadBoolean]);

  // Every read is tried on the same value, the refused ones included, so a read that altered it
  // would disturb the later ones.
  for (int r = kReadInt; r <= kReadBoolean; ++r) {
    SCOPED_TRACE(kReadNames[r]);
    const auto read = static_cast<Read>(r);
    if (row.readable[r]) {
      EXPECT_NO_THROW(expectRead(v, read));
      continue;
    }
    try {
      expectRead(v, read);
      // Reached only when no exception came; without it a refused read that wrongly succeeds would
      // pass unnoticed.
      ADD_FAILURE() << "read did not raise";
    } catch (const QBaseValueCastException& e) {
      EXPECT_EQ(e.name(), "QBaseValueCastException.h");
      // For the Long row read as int this builds "5000000000无法从当前类型long转换为int".
      EXPECT_EQ(e.reason(), std::string(row.description) + "无法从当前类型" +
                                QBaseValue::getStringWithType(row.type) + "转换为" + kReadNames[r]);
      EXPECT_EQ(e.getFromType(), row.type);
      EXPECT_EQ(e.getToType(), static_cast<std::uint64_t>(r));
    }
    EXPECT_EQ(v.description(), row.description) << "a failed read changed the value";
  }
}

// Int reads as every number kind, long only as itself, and float and double as each other; boolean
// stands apart in both directions. The lambda turns the row name into the test name, so names must
// be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    AllKinds, QBaseValueCastTable,
    testing::Values(
        CastRow{"Int", QBaseValue::packInt(7), 0, "7", {true, true, true, true, false}},
        CastRow{
            "Long", QBaseValue::packLong(5000000000), 1, "5000000000", {false, true, false, false, false}},
        CastRow{"Float", QBaseValue::packFloat(2.5f), 2, "2.500000", {false, false, true, true, false}},
        CastRow{"Double", QBaseValue::packDouble(0.1), 3, "0.100000", {false, false, true, true, false}},
        CastRow{"Boolean", QBaseValue::packBoolean(true), 4, "true", {false, false, false, false, true}}),
    [](const testing::TestParamInfo<CastRow>& p) { return std::string(p.param.name); });

TEST(QBaseValue, ReadValuesOfEachKind) {
  const auto i = QBaseValue::packInt(7);
  EXPECT_EQ(i.getInt(), 7);
  EXPECT_EQ(i.getLong(), 7);
  EXPECT_EQ(i.getFloat(), 7.0f);
  EXPECT_EQ(i.getDouble(), 7.0);

  EXPECT_EQ(QBaseValue::packLong(5000000000).getLong(), 5000000000);
  // The value lies below the 32-bit minimum of -2147483648, so a 32-bit store or return type would
  // change it.
  EXPECT_EQ(QBaseValue::packInt(-5000000000).getInt(), -5000000000) << "kind int holds 64 bits";

  const auto d = QBaseValue::packDouble(0.1);
  EXPECT_EQ(d.getFloat(), 0.1f);
  EXPECT_EQ(d.getDouble(), 0.1);
  const auto f = QBaseValue::packFloat(0.1f);
  // Widening keeps the float's own rounding: 0.1f becomes about 0.1000000015, which is not the
  // double 0.1. Six decimals hide the difference in the text.
  EXPECT_EQ(f.getDouble(), static_cast<double>(0.1f));
  EXPECT_EQ(f.description(), "0.100000");

  EXPECT_FALSE(QBaseValue::packBoolean(false).getBoolean());
  EXPECT_EQ(QBaseValue::packBoolean(false).description(), "false");
}

// The texts are written out in full here, so a change in wording shows even if getStringWithType
// changes along with it.
TEST(QBaseValue, ExactReasonTexts) {
  try {
    (void)QBaseValue::packInt(7).getBoolean();
    ADD_FAILURE();
  } catch (const QBaseValueCastException& e) {
    EXPECT_EQ(e.reason(), "7无法从当前类型int转换为boolean");
    EXPECT_STREQ(e.what(), "7无法从当前类型int转换为boolean");
  }
  try {
    (void)QBaseValue::packLong(12).getInt();
    ADD_FAILURE();
  } catch (const QBaseValueCastException& e) {
    EXPECT_EQ(e.reason(), "12无法从当前类型long转换为int");
    EXPECT_EQ(e.getFromType(), 1u);
    EXPECT_EQ(e.getToType(), 0u);
  }
  // Made, not raised; any tag above 3 is named "boolean".
  const QBaseValueCastException made = QBaseValue::packInt(-3).castExceptionWithToType(9);
  // The name falls back to "boolean", yet getToType() still returns the 9 that was passed in.
  EXPECT_EQ(made.reason(), "-3无法从当前类型int转换为boolean");
  EXPECT_EQ(made.getToType(), 9u);
}

TEST(QBaseValue, KindNames) {
  EXPECT_STREQ(QBaseValue::getStringWithType(0), "int");
  EXPECT_STREQ(QBaseValue::getStringWithType(1), "long");
  EXPECT_STREQ(QBaseValue::getStringWithType(2), "float");
  EXPECT_STREQ(QBaseValue::getStringWithType(3), "double");
  EXPECT_STREQ(QBaseValue::getStringWithType(4), "boolean");
  EXPECT_STREQ(QBaseValue::getStringWithType(9), "boolean");
}

}  // namespace
