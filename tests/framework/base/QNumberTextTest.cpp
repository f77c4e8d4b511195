/*
 * Checks that number formatting and scanning in qnum, and the QBaseValue texts, use a decimal
 * point whatever the process locale says. The fixture switches the whole process to a
 * decimal-comma locale before each test and puts the old one back afterwards. Formatting is
 * compared as exact text, while scanning is driven by tables that give the value and the number of
 * characters used.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "framework/base/QBaseValue.h"
#include "framework/base/QNumberText.h"

namespace {

constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Every case runs under a decimal-comma locale: wire numbers must not change.
class QNumberTextInCommaLocale : public testing::Test {
 protected:
  void SetUp() override {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // The text is copied before the switch because the next setlocale call may overwrite the
    // buffer it returned. It is also set before the skip below, since TearDown runs even for a
    // skipped test.
    mPrevious = previous ? previous : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    // Confirms that the comma is really in force; otherwise the tests could pass without proving
    // anything.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  }
  void TearDown() override { std::setlocale(LC_ALL, mPrevious.c_str()); }

 private:
  std::string mPrevious;
};

TEST_F(QNumberTextInCommaLocale, FormatsWithAPoint) {
  EXPECT_EQ(qnum::formatFixed6(1.5), "1.500000");
  EXPECT_EQ(qnum::formatFixed6(-0.1), "-0.100000");
  EXPECT_EQ(qnum::formatFixed6(0.0000004), "0.000000");
  // 1e20 is beyond the 64-bit integer range, so the whole part cannot go through an int64.
  EXPECT_EQ(qnum::formatFixed6(1e20), "100000000000000000000.000000");
  // The longest finite result: 309 whole digits, a point, a minus sign and 6 decimals make 317
  // characters.
  EXPECT_EQ(qnum::formatFixed6(-std::numeric_limits<double>::max()).size(), 309u + 1 + 1 + 6);
  EXPECT_EQ(qnum::formatFixed6(kInf), "inf");
  EXPECT_EQ(qnum::formatFixed6(-kInf), "-inf");
  EXPECT_EQ(qnum::formatFixed6(std::nan("")), "nan");
  // The smallest value has no positive counterpart in 64 bits, so it cannot simply be negated
  // before printing.
  EXPECT_EQ(qnum::formatInt(kMin), "-9223372036854775808");
  EXPECT_EQ(QBaseValue::packDouble(1.5).description(), "1.500000");
  EXPECT_EQ(QBaseValue::packFloat(1.5f).description(), "1.500000");

  std::string out = "x=";
  // The append forms add to the text already there and put no separator between the numbers.
  qnum::appendFixed6(out, 2.25);
  qnum::appendInt(out, -7);
  EXPECT_EQ(out, "x=2.250000-7");
}

struct IntCase {
  std::string_view text;
  std::optional<std::int64_t> value;
  std::size_t consumed;
};

// Too large a number is held at the nearest limit, but its digits are still consumed:
// "99999999999999999999" gives kMax and 20. Overflow depends on the value, not the digit count, as
// the 24 digits giving 42 show. A lone sign or a leading space is no number and uses nothing.
TEST_F(QNumberTextInCommaLocale, ScansIntegerPrefixes) {
  const IntCase cases[] = {
      {"12abc", 12, 2},
      {"+5", 5, 2},
      {"-0", 0, 2},
      {"-", std::nullopt, 0},
      {"+", std::nullopt, 0},
      {"", std::nullopt, 0},
      {" 5", std::nullopt, 0},
      {"abc", std::nullopt, 0},
      {"9223372036854775807", kMax, 19},
      {"9223372036854775808", kMax, 19},
      {"99999999999999999999", kMax, 20},
      {"-9223372036854775808", kMin, 20},
      {"-9223372036854775809", kMin, 20},
      {"-99999999999999999999x", kMin, 21},
      {"000000000000000000000042", 42, 24},
      {"1,5", 1, 1},
  };
  for (const IntCase& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    std::size_t consumed = 0;
    EXPECT_EQ(qnum::scanIntPrefix(c.text, &consumed), c.value);
    EXPECT_EQ(consumed, c.consumed);
  }
}

struct DecimalCase {
  std::string_view text;
  std::optional<double> value;
  std::size_t consumed;
};

// An exponent counts only if digits follow it, so "1e+" is 1 with one character used, while
// "2.5E-1x" is 0.25 with six. Overflow yields infinity, yet the words "inf" and "nan" are refused.
TEST_F(QNumberTextInCommaLocale, ScansDecimalPrefixes) {
  // clang-format off
  const DecimalCase cases[] = {
      {"1.5", 1.5, 3},
      {"1,5", 1.0, 1},  // a comma is never a decimal point
      {".5", 0.5, 2},
      {"+.5", 0.5, 3},
      {"1.", 1.0, 2},
      {"-2", -2.0, 2},
      {"1.5e3", 1500.0, 5},
      {"2.5E-1x", 0.25, 6},
      {"1e", 1.0, 1},
      {"1e+", 1.0, 1},
      {"1e400", kInf, 5},
      {"-1e400", -kInf, 6},
      {"1e-400", 0.0, 6},
      {"0x10", 0.0, 1},
      {"inf", std::nullopt, 0},
      {"-inf", std::nullopt, 0},
      {"nan", std::nullopt, 0},
      {".", std::nullopt, 0},
      {"-", std::nullopt, 0},
      {"", std::nullopt, 0},
      {".e5", std::nullopt, 0},
  };
  // clang-format on
  for (const DecimalCase& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    std::size_t consumed = 0;
    EXPECT_EQ(qnum::scanDecimalPrefix(c.text, &consumed), c.value);
    EXPECT_EQ(consumed, c.consumed);
  }
}

}  // namespace
