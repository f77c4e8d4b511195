#include "app/utils/DateExtension.h"

#include <cmath>

#include "framework/base/QLog.h"
#include "platform/foundation/MainQueue.h"

namespace DateExtension {
namespace {

fnd::WallTime now() { return fnd::MainQueue::main()->clock().wallNow(); }

fnd::WallTime fromSeconds(double seconds) {
  return fnd::WallTime(fnd::Duration(static_cast<std::int64_t>(std::floor(seconds * 1000))));
}

}  // namespace

bool isToday(fnd::WallTime date) { return fnd::Calendar().isSameDay(date, now()); }

int dayDiffToNow(fnd::WallTime date) {
  return fnd::Calendar().daysBetween(dateWithYMD(date), dateWithYMD(now()));
}

bool isCurrentWeek(fnd::WallTime date) {
  // The Monday that starts each week is compared, so the days of a week that
  // spans New Year count as one week.
  return fnd::Calendar("", fnd::Calendar::kMonday).isSameWeek(date, now());
}

fnd::WallTime dateWithYMD(fnd::WallTime date) {
  const std::string day = dateStrWithDateFormatter(date, "yyyy-MM-dd");
  return getSharedDateFormatter().parse(day).value_or(fnd::Calendar().startOfDay(date));
}

bool isThisYear(fnd::WallTime date) {
  fnd::Calendar calendar;
  return calendar.components(date).year == calendar.components(now()).year;
}

fnd::TimeDifference deltaWithNow(fnd::WallTime date) { return fnd::Calendar::difference(date, now()); }

std::string dateStrWithDateFormatter(fnd::WallTime date, const std::string& format) {
  auto& formatter = getSharedDateFormatter();
  formatter.setPattern(format);
  return formatter.format(date);
}

bool isFirstTerm(fnd::WallTime date) {
  const auto c = fnd::Calendar().components(date);
  const bool first = c.month > 8 || c.month < 2 || (c.month == 2 && c.day <= 15);
  qlog::debug("isFirstTerm: " + std::to_string(first ? 1 : 0) + "  month:" + std::to_string(c.month) +
              "  day:" + std::to_string(c.day));
  return first;
}

fnd::DateFormatter& getSharedDateFormatter() {
  static fnd::DateFormatter formatter;
  return formatter;
}

std::string weekdayStringFromDate(fnd::WallTime date) {
  static const char* const kNames[] = {"星期天", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
  const int weekday = fnd::Calendar("Asia/Shanghai").components(date).weekday;
  return kNames[(weekday - 1 + 7) % 7];
}

double timeIntervalBetweenEarlyDateStr(const std::string& early, const std::string& late, const std::string& format) {
  auto from = getDateWithDateStr(early, format);
  auto to = getDateWithDateStr(late, format);
  if (!from || !to) return 0;
  return static_cast<double>((*to - *from).count()) / 1000.0;
}

std::optional<fnd::WallTime> getDateWithDateStr(const std::string& text, const std::string& format) {
  auto& formatter = getSharedDateFormatter();
  formatter.setPattern(format);
  return formatter.parse(text);
}

std::string getDateStrWithDate(fnd::WallTime date, const std::string& format) {
  return dateStrWithDateFormatter(date, format);
}

std::string getDateStrWithTime(double seconds) { return dateStrWithDateFormatter(fromSeconds(seconds), "yyyy-MM-dd"); }

std::string getShortDateStrWithTime(double seconds) {
  const auto date = fromSeconds(seconds);
  return dateStrWithDateFormatter(date, isThisYear(date) ? "MM-dd" : "yyyy-MM-dd");
}

}  // namespace DateExtension
