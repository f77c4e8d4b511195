#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Settings.h"

// Calendar arithmetic and date texts in the Gregorian calendar, through ICU.
// Moments are WallTime values (milliseconds since 1970 UTC); a calendar or a
// formatter adds the time zone that turns them into days and hours. An empty
// zone or locale means the device's, which are settings: "device.timeZone"
// (empty: the machine's own zone) and "device.locale" (default "zh_CN").
namespace fnd {

struct DateComponents {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  int weekday = 0;     // 1 Sunday to 7 Saturday, whatever the first weekday
  int weekOfYear = 0;  // counted with the calendar's first weekday
  // The year that weekOfYear belongs to: 31 December may lie in week 1 of the next year.
  int yearForWeekOfYear = 0;
};

// Hours (any number), minutes and seconds from one moment to another; all
// three negative when the second moment is the earlier one.
struct TimeDifference {
  std::int64_t hours = 0;
  int minutes = 0;
  int seconds = 0;
};

class Calendar {
 public:
  static constexpr const char* kTimeZoneSetting = "device.timeZone";
  static constexpr const char* kLocaleSetting = "device.locale";
  static constexpr int kSunday = 1;
  static constexpr int kMonday = 2;

  // Registers the device's zone and locale settings (harmless when already there).
  static void defineSettings(Settings& settings);
  // The device's zone id as now set (the machine's when the setting is empty),
  // and the device's locale id; both over the process's settings table.
  static std::string deviceTimeZone();
  static std::string deviceLocale();

  // A calendar in `timeZone` ("" follows the device's zone, read at each
  // call), with weeks starting on `firstWeekday` (kSunday ... 7).
  explicit Calendar(std::string timeZone = "", int firstWeekday = kSunday);

  // The resolved zone id; an unknown id resolves to "Etc/Unknown" (UTC).
  std::string timeZone() const;
  int firstWeekday() const { return firstWeekday_; }

  DateComponents components(WallTime moment) const;
  // The moment of a wall-clock time in this zone; none for a date that does
  // not exist (month 13, 30 February ...).
  std::optional<WallTime> date(int year, int month, int day, int hour = 0, int minute = 0,
                               int second = 0) const;

  WallTime startOfDay(WallTime moment) const;
  // Midnight of the week's first day.
  WallTime startOfWeek(WallTime moment) const;
  WallTime addingDays(WallTime moment, int days) const;

  bool isSameDay(WallTime a, WallTime b) const;
  // Same week, also when the week spans New Year.
  bool isSameWeek(WallTime a, WallTime b) const;
  // Whole calendar days from the day of `from` to the day of `to`.
  int daysBetween(WallTime from, WallTime to) const;
  static TimeDifference difference(WallTime from, WallTime to);

 private:
  std::string zone_;
  int firstWeekday_;
};

// Formats and parses date texts with a pattern ("yyyy-MM-dd", "MM-dd",
// "HH:mm", "yyyy-MM-dd HH:mm:ss", "dd MMM yyyy HH:mm:ss" ...). Safe to share
// between threads.
class DateFormatter {
 public:
  explicit DateFormatter(std::string pattern = "", std::string timeZone = "", std::string locale = "");
  ~DateFormatter();
  DateFormatter(const DateFormatter&) = delete;
  DateFormatter& operator=(const DateFormatter&) = delete;

  void setPattern(std::string pattern);
  void setTimeZone(std::string timeZone);
  void setLocale(std::string locale);
  std::string pattern() const;

  std::string format(WallTime moment) const;
  // None unless the whole text matches the pattern with valid field values.
  std::optional<WallTime> parse(const std::string& text) const;

 private:
  struct Impl;
  mutable std::mutex mutex_;
  std::string pattern_;
  std::string zone_;
  std::string locale_;
  mutable std::unique_ptr<Impl> impl_;  // the ICU formatter of the last settings used
};

}  // namespace fnd
