#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/foundation/Calendar.h"

namespace {

using fnd::Calendar;
using fnd::DateFormatter;
using fnd::WallTime;

constexpr const char* kShanghai = "Asia/Shanghai";
constexpr const char* kLosAngeles = "America/Los_Angeles";

WallTime at(std::int64_t millis) { return WallTime{fnd::Duration{millis}}; }

// Points the device's zone at a test's choice and puts the machine's back.
class CalendarZoneTest : public ::testing::Test {
 protected:
  void SetUp() override { Calendar::defineSettings(fnd::Settings::shared()); }
  void TearDown() override { fnd::Settings::shared().set(Calendar::kTimeZoneSetting, ""); }
  void setCalendarZoneTest(const std::string& zone) {
    fnd::Settings::shared().set(Calendar::kTimeZoneSetting, zone);
  }
};

TEST(CalendarTest, FormatsAndParsesThePatternsOfTheScreens) {
  const Calendar shanghai(kShanghai);
  const auto moment = shanghai.date(2026, 3, 5, 8, 7, 9);
  ASSERT_TRUE(moment);
  EXPECT_EQ(*moment, at(1772669229000));  // 00:07:09 UTC

  struct Case {
    const char* pattern;
    const char* text;
  };
  for (const auto& c :
       {Case{"yyyy-MM-dd", "2026-03-05"}, Case{"MM-dd", "03-05"}, Case{"HH:mm", "08:07"},
        Case{"yyyy-MM-dd HH:mm:ss", "2026-03-05 08:07:09"}, Case{"yyyy/MM/dd", "2026/03/05"}}) {
    SCOPED_TRACE(c.pattern);
    DateFormatter formatter(c.pattern, kShanghai);
    EXPECT_EQ(formatter.format(*moment), c.text);
  }
  DateFormatter full("yyyy-MM-dd HH:mm:ss", kShanghai);
  EXPECT_EQ(full.parse("2026-03-05 08:07:09"), moment);
  // Parsing a day gives its midnight in the formatter's zone.
  EXPECT_EQ(DateFormatter("yyyy-MM-dd", kShanghai).parse("2026-03-05"), shanghai.startOfDay(*moment));
}

TEST(CalendarTest, ParseRefusesTextThatDoesNotMatchWhole) {
  DateFormatter formatter("yyyy-MM-dd", kShanghai);
  for (const char* text : {"", "abc", "2026-02-30", "2026-13-01", "2026-03-05 08:00", "2026/03/05"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(formatter.parse(text));
  }
}

TEST(CalendarTest, ReadsTheDateHeaderOfAWebServer) {
  // The network time: the Date header cut to its middle, in English month names and GMT.
  DateFormatter header("dd MMM yyyy HH:mm:ss", "GMT", "en_US");
  EXPECT_EQ(header.parse("14 Dec 2026 02:57:07"), at(1797217027000));
}

TEST_F(CalendarZoneTest, FormatterWithoutZoneFollowsTheDeviceSetting) {
  DateFormatter formatter("yyyy-MM-dd HH:mm");
  const auto moment = at(1772669229000);
  setCalendarZoneTest(kShanghai);
  EXPECT_EQ(formatter.format(moment), "2026-03-05 08:07");
  setCalendarZoneTest(kLosAngeles);
  EXPECT_EQ(formatter.format(moment), "2026-03-04 16:07");
  EXPECT_EQ(Calendar().timeZone(), kLosAngeles);
}

// With no zone set, a numeric pattern is written from the C library's calendar
// in the machine's zone: the same text as ICU's in that zone, across a change
// to summer time, New Year and times before 1970.
TEST_F(CalendarZoneTest, NumericTextsInTheMachinesZoneMatchICUs) {
  const char* previous = std::getenv("TZ");
  const std::string kept = previous ? previous : "";
  for (const char* zone : {kLosAngeles, kShanghai}) {
    ::setenv("TZ", zone, 1);
    ::tzset();
    for (const char* pattern : {"yyyy/MM/dd", "yyyy-MM-dd HH:mm:ss", "MM-dd", "HH:mm", "y.M.d H:m:s", "yy年M月d日"}) {
      // 8 March 2026 09:59:59 and 10:00:00 UTC (the American spring change at 2:00), New Year in
      // Shanghai, 1 July 1969.
      for (const std::int64_t millis : {1772963999000LL, 1772964000000LL, 1798732799999LL, 1798732800000LL,
                                        -15638400000LL, -15638400001LL}) {
        SCOPED_TRACE(std::string(zone) + " " + pattern + " " + std::to_string(millis));
        EXPECT_EQ(DateFormatter(pattern).format(at(millis)), DateFormatter(pattern, zone).format(at(millis)));
      }
    }
  }
  if (previous) {
    ::setenv("TZ", kept.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

TEST_F(CalendarZoneTest, WeekdayInShanghaiIgnoresTheCalendarZoneTest) {
  // Sunday 1 March 2026, 02:00 in China: still Saturday on the American west coast.
  const auto sunday = *Calendar(kShanghai).date(2026, 3, 1, 2, 0, 0);
  setCalendarZoneTest(kLosAngeles);
  EXPECT_EQ(Calendar().components(sunday).weekday, 7);
  EXPECT_EQ(Calendar(kShanghai).components(sunday).weekday, Calendar::kSunday);
}

TEST(CalendarTest, WeeksStartingOnMondaySpanNewYear) {
  const Calendar calendar(kShanghai, Calendar::kMonday);
  const auto newYearsEve = *calendar.date(2025, 12, 31, 12, 0, 0);
  const auto newYear = *calendar.date(2026, 1, 1, 9, 30, 0);
  EXPECT_EQ(calendar.startOfWeek(newYear), *calendar.date(2025, 12, 29));
  EXPECT_TRUE(calendar.isSameWeek(newYearsEve, newYear));

  const auto parts = calendar.components(newYearsEve);
  EXPECT_EQ(parts.year, 2025);
  EXPECT_EQ(parts.weekOfYear, 1);
  EXPECT_EQ(parts.yearForWeekOfYear, 2026);
  EXPECT_EQ(parts.weekday, 4);  // Wednesday

  // The Sunday belongs to the week before the Monday that follows it.
  const auto sunday = *calendar.date(2026, 1, 4, 23, 59, 0);
  EXPECT_TRUE(calendar.isSameWeek(sunday, newYear));
  EXPECT_FALSE(calendar.isSameWeek(sunday, *calendar.date(2026, 1, 5)));
  // A calendar starting on Sunday puts that Sunday in the next week instead.
  EXPECT_FALSE(Calendar(kShanghai).isSameWeek(sunday, newYear));
}

TEST(CalendarTest, CountsCalendarDaysNotStretchesOfTwentyFourHours) {
  const Calendar calendar(kLosAngeles);
  const auto lateYesterday = *calendar.date(2026, 3, 4, 23, 59, 0);
  const auto earlyToday = *calendar.date(2026, 3, 5, 0, 1, 0);
  EXPECT_EQ(calendar.daysBetween(lateYesterday, earlyToday), 1);
  EXPECT_EQ(calendar.daysBetween(earlyToday, *calendar.date(2026, 3, 5, 23, 0, 0)), 0);
  EXPECT_EQ(calendar.daysBetween(earlyToday, lateYesterday), -1);
  // Across the spring change of clocks (8 March) two days are still two days.
  EXPECT_EQ(calendar.daysBetween(*calendar.date(2026, 3, 7, 12, 0, 0), *calendar.date(2026, 3, 9, 0, 30, 0)),
            2);
  EXPECT_EQ(calendar.startOfDay(*calendar.date(2026, 3, 8, 15, 0, 0)), *calendar.date(2026, 3, 8));
}

TEST(CalendarTest, DifferenceAndInvalidDates) {
  const auto from = at(1000000);
  const auto later = Calendar::difference(from, from + fnd::Duration{(26 * 3600 + 2 * 60 + 3) * 1000 + 999});
  EXPECT_EQ(later.hours, 26);
  EXPECT_EQ(later.minutes, 2);
  EXPECT_EQ(later.seconds, 3);
  const auto earlier = Calendar::difference(from, from - fnd::Duration{3723000});
  EXPECT_EQ(earlier.hours, -1);
  EXPECT_EQ(earlier.minutes, -2);
  EXPECT_EQ(earlier.seconds, -3);

  const Calendar calendar(kShanghai);
  EXPECT_FALSE(calendar.date(2026, 2, 29));
  EXPECT_FALSE(calendar.date(2026, 13, 1));
  EXPECT_TRUE(calendar.date(2024, 2, 29));
}

}  // namespace
