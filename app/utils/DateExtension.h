#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Calendar.h"
#include "platform/foundation/Clock.h"

// Calendar tests and date texts of the screens. Moments are wall times; days,
// weeks and years are the device's (its calendar and time zone), except the
// weekday names, which are China's. "Now" is the main queue's clock, so tests
// set it. Main thread only (one shared formatter).
namespace DateExtension {

bool isToday(fnd::WallTime date);
// Whole calendar days from the date's day to today's: positive in the past.
int dayDiffToNow(fnd::WallTime date);
// In the current week, weeks starting on Monday (also across New Year).
bool isCurrentWeek(fnd::WallTime date);
// The date cut to midnight of its day.
fnd::WallTime dateWithYMD(fnd::WallTime date);
bool isThisYear(fnd::WallTime date);
// Hours, minutes and seconds from the date to now.
fnd::TimeDifference deltaWithNow(fnd::WallTime date);
std::string dateStrWithDateFormatter(fnd::WallTime date, const std::string& format);
// September to January, and February up to the 15th.
bool isFirstTerm(fnd::WallTime date);

// The formatter every operation here sets its pattern on (device zone and locale).
fnd::DateFormatter& getSharedDateFormatter();
// "星期天" ... "星期六" for the date's weekday in Asia/Shanghai.
std::string weekdayStringFromDate(fnd::WallTime date);
// Seconds from the early to the late text's moment (negative when the second
// is earlier); 0 when either text does not match the format.
double timeIntervalBetweenEarlyDateStr(const std::string& early, const std::string& late, const std::string& format);
std::optional<fnd::WallTime> getDateWithDateStr(const std::string& text, const std::string& format);
std::string getDateStrWithDate(fnd::WallTime date, const std::string& format);
// Seconds since 1970 as "yyyy-MM-dd".
std::string getDateStrWithTime(double seconds);
// "MM-dd" within this year, else "yyyy-MM-dd".
std::string getShortDateStrWithTime(double seconds);

}  // namespace DateExtension
