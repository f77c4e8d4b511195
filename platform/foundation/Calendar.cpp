#include "platform/foundation/Calendar.h"

#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace fnd {
namespace {

double toUDate(WallTime moment) { return static_cast<double>(moment.time_since_epoch().count()); }

WallTime fromUDate(UDate date) { return WallTime{Duration{static_cast<std::int64_t>(date)}}; }

std::string resolvedZone(const std::string& zone) { return zone.empty() ? Calendar::deviceTimeZone() : zone; }

std::unique_ptr<icu::TimeZone> makeZone(const std::string& zone) {
  return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)));
}

std::string utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

// A fresh calendar per call: ICU calendars are not safe to share between threads.
std::unique_ptr<icu::GregorianCalendar> makeCalendar(const std::string& zone, int firstWeekday) {
  UErrorCode status = U_ZERO_ERROR;
  auto calendar = std::make_unique<icu::GregorianCalendar>(makeZone(resolvedZone(zone)).release(),
                                                           icu::Locale::getRoot(), status);
  if (U_FAILURE(status)) throw std::runtime_error("ICU calendar unavailable");
  calendar->setFirstDayOfWeek(static_cast<UCalendarDaysOfWeek>(firstWeekday));
  calendar->setMinimalDaysInFirstWeek(1);
  return calendar;
}

int field(const icu::Calendar& calendar, UCalendarDateFields name) {
  UErrorCode status = U_ZERO_ERROR;
  return calendar.get(name, status);
}

void toMidnight(icu::Calendar& calendar) {
  calendar.set(UCAL_HOUR_OF_DAY, 0);
  calendar.set(UCAL_MINUTE, 0);
  calendar.set(UCAL_SECOND, 0);
  calendar.set(UCAL_MILLISECOND, 0);
}

WallTime timeOf(const icu::Calendar& calendar) {
  UErrorCode status = U_ZERO_ERROR;
  auto date = calendar.getTime(status);
  if (U_FAILURE(status)) throw std::runtime_error("ICU calendar time out of range");
  return fromUDate(date);
}

}  // namespace

void Calendar::defineSettings(Settings& settings) {
  settings.define(kTimeZoneSetting, "");
  settings.define(kLocaleSetting, "zh_CN");
}

std::string Calendar::deviceTimeZone() {
  auto& settings = Settings::shared();
  defineSettings(settings);
  if (auto zone = settings.value(kTimeZoneSetting); !zone.empty()) return zone;
  std::unique_ptr<icu::TimeZone> host(icu::TimeZone::detectHostTimeZone());
  icu::UnicodeString id;
  host->getID(id);
  return utf8(id);
}

std::string Calendar::deviceLocale() {
  auto& settings = Settings::shared();
  defineSettings(settings);
  return settings.value(kLocaleSetting);
}

Calendar::Calendar(std::string timeZone, int firstWeekday)
    : zone_(std::move(timeZone)), firstWeekday_(firstWeekday) {
  if (firstWeekday < kSunday || firstWeekday > 7) throw std::invalid_argument("first weekday must be 1 to 7");
}

std::string Calendar::timeZone() const {
  icu::UnicodeString id;
  makeZone(resolvedZone(zone_))->getID(id);
  return utf8(id);
}

DateComponents Calendar::components(WallTime moment) const {
  auto calendar = makeCalendar(zone_, firstWeekday_);
  UErrorCode status = U_ZERO_ERROR;
  calendar->setTime(toUDate(moment), status);
  DateComponents parts;
  parts.year = field(*calendar, UCAL_EXTENDED_YEAR);
  parts.month = field(*calendar, UCAL_MONTH) + 1;
  parts.day = field(*calendar, UCAL_DATE);
  parts.hour = field(*calendar, UCAL_HOUR_OF_DAY);
  parts.minute = field(*calendar, UCAL_MINUTE);
  parts.second = field(*calendar, UCAL_SECOND);
  parts.millisecond = field(*calendar, UCAL_MILLISECOND);
  parts.weekday = field(*calendar, UCAL_DAY_OF_WEEK);
  parts.weekOfYear = field(*calendar, UCAL_WEEK_OF_YEAR);
  parts.yearForWeekOfYear = field(*calendar, UCAL_YEAR_WOY);
  return parts;
}

std::optional<WallTime> Calendar::date(int year, int month, int day, int hour, int minute, int second) const {
  auto calendar = makeCalendar(zone_, firstWeekday_);
  calendar->setLenient(false);
  calendar->clear();
  calendar->set(year, month - 1, day, hour, minute, second);
  UErrorCode status = U_ZERO_ERROR;
  auto date = calendar->getTime(status);
  if (U_FAILURE(status)) return std::nullopt;
  return fromUDate(date);
}

WallTime Calendar::startOfDay(WallTime moment) const {
  auto calendar = makeCalendar(zone_, firstWeekday_);
  UErrorCode status = U_ZERO_ERROR;
  calendar->setTime(toUDate(moment), status);
  toMidnight(*calendar);
  return timeOf(*calendar);
}

WallTime Calendar::startOfWeek(WallTime moment) const {
  auto calendar = makeCalendar(zone_, firstWeekday_);
  UErrorCode status = U_ZERO_ERROR;
  calendar->setTime(toUDate(moment), status);
  const int back = (field(*calendar, UCAL_DAY_OF_WEEK) - firstWeekday_ + 7) % 7;
  calendar->add(UCAL_DATE, -back, status);
  toMidnight(*calendar);
  return timeOf(*calendar);
}

WallTime Calendar::addingDays(WallTime moment, int days) const {
  auto calendar = makeCalendar(zone_, firstWeekday_);
  UErrorCode status = U_ZERO_ERROR;
  calendar->setTime(toUDate(moment), status);
  calendar->add(UCAL_DATE, days, status);
  return timeOf(*calendar);
}

bool Calendar::isSameDay(WallTime a, WallTime b) const { return startOfDay(a) == startOfDay(b); }

bool Calendar::isSameWeek(WallTime a, WallTime b) const { return startOfWeek(a) == startOfWeek(b); }

int Calendar::daysBetween(WallTime from, WallTime to) const {
  auto calendar = makeCalendar(zone_, firstWeekday_);
  UErrorCode status = U_ZERO_ERROR;
  calendar->setTime(toUDate(startOfDay(from)), status);
  const int days = calendar->fieldDifference(toUDate(startOfDay(to)), UCAL_DATE, status);
  if (U_FAILURE(status)) throw std::runtime_error("ICU day difference out of range");
  return days;
}

TimeDifference Calendar::difference(WallTime from, WallTime to) {
  const std::int64_t seconds = (to - from).count() / 1000;  // whole seconds, toward zero
  TimeDifference result;
  result.hours = seconds / 3600;
  result.minutes = static_cast<int>(seconds % 3600 / 60);
  result.seconds = static_cast<int>(seconds % 60);
  return result;
}

struct DateFormatter::Impl {
  std::string pattern;
  std::string zone;  // resolved
  std::string locale;
  std::unique_ptr<icu::SimpleDateFormat> format;

  // Makes or reuses the ICU formatter for the current settings; the device's
  // zone is looked up on every use, so a change of the setting shows at once.
  static icu::SimpleDateFormat& formatFor(std::unique_ptr<Impl>& impl, const std::string& pattern,
                                          const std::string& zone, const std::string& locale);
};

DateFormatter::DateFormatter(std::string pattern, std::string timeZone, std::string locale)
    : pattern_(std::move(pattern)), zone_(std::move(timeZone)), locale_(std::move(locale)) {}

DateFormatter::~DateFormatter() = default;

void DateFormatter::setPattern(std::string pattern) {
  std::lock_guard lock(mutex_);
  pattern_ = std::move(pattern);
}

void DateFormatter::setTimeZone(std::string timeZone) {
  std::lock_guard lock(mutex_);
  zone_ = std::move(timeZone);
}

void DateFormatter::setLocale(std::string locale) {
  std::lock_guard lock(mutex_);
  locale_ = std::move(locale);
}

std::string DateFormatter::pattern() const {
  std::lock_guard lock(mutex_);
  return pattern_;
}

namespace {

// The text of a pattern of numeric fields only (y, M, d, H, m, s, one or two
// letters, the year any length) in the machine's own zone, from the C
// library's calendar, which gives the same digits as ICU's without making a
// formatter (costly the first time: the start writes a date before its first
// frame). None for anything else: names, quotes, other fields, other years.
std::optional<std::string> numericInMachineZone(const std::string& pattern, WallTime moment) {
  const std::int64_t millis = moment.time_since_epoch().count();
  const std::time_t seconds = static_cast<std::time_t>(millis >= 0 ? millis / 1000 : -((-millis + 999) / 1000));
  std::tm local{};
  if (!localtime_r(&seconds, &local)) return std::nullopt;
  const int year = local.tm_year + 1900;
  if (year < 1 || year > 9999) return std::nullopt;
  std::string text;
  for (std::size_t i = 0; i < pattern.size();) {
    const char letter = pattern[i];
    std::size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == letter) ++run;
    const bool isLetter = (letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z');
    if (!isLetter) {
      if (letter == '\'') return std::nullopt;
      text.append(pattern, i, run);
      i += run;
      continue;
    }
    int value = 0;
    std::size_t width = run;
    switch (letter) {
      case 'y':
        value = run == 2 ? year % 100 : year;
        break;
      case 'M':
        value = local.tm_mon + 1;
        break;
      case 'd':
        value = local.tm_mday;
        break;
      case 'H':
        value = local.tm_hour;
        break;
      case 'm':
        value = local.tm_min;
        break;
      case 's':
        value = local.tm_sec;
        break;
      default:
        return std::nullopt;
    }
    if (letter != 'y' && run > 2) return std::nullopt;  // "MMM" is a month's name
    char digits[16];
    std::snprintf(digits, sizeof digits, "%0*d", static_cast<int>(width), value);
    text += digits;
    i += run;
  }
  return text;
}

}  // namespace

std::string DateFormatter::format(WallTime moment) const {
  std::lock_guard lock(mutex_);
  if (zone_.empty()) {
    auto& settings = Settings::shared();
    Calendar::defineSettings(settings);
    if (settings.value(Calendar::kTimeZoneSetting).empty()) {
      if (auto text = numericInMachineZone(pattern_, moment)) return *std::move(text);
    }
  }
  auto& formatter = Impl::formatFor(impl_, pattern_, zone_, locale_);
  icu::UnicodeString text;
  formatter.format(toUDate(moment), text);
  return utf8(text);
}

std::optional<WallTime> DateFormatter::parse(const std::string& text) const {
  std::lock_guard lock(mutex_);
  auto& formatter = Impl::formatFor(impl_, pattern_, zone_, locale_);
  const auto input = icu::UnicodeString::fromUTF8(text);
  icu::ParsePosition position(0);
  const UDate date = formatter.parse(input, position);
  if (position.getErrorIndex() >= 0 || position.getIndex() != input.length() || input.isEmpty()) {
    return std::nullopt;
  }
  return fromUDate(date);
}

icu::SimpleDateFormat& DateFormatter::Impl::formatFor(std::unique_ptr<Impl>& impl, const std::string& pattern,
                                                      const std::string& zone, const std::string& locale) {
  const auto actualZone = resolvedZone(zone);
  const auto actualLocale = locale.empty() ? Calendar::deviceLocale() : locale;
  if (!impl || impl->pattern != pattern || impl->zone != actualZone || impl->locale != actualLocale) {
    UErrorCode status = U_ZERO_ERROR;
    auto made = std::make_unique<icu::SimpleDateFormat>(
        icu::UnicodeString::fromUTF8(pattern), icu::Locale::createCanonical(actualLocale.c_str()), status);
    if (U_FAILURE(status)) throw std::invalid_argument("unusable date pattern");
    UErrorCode calendarStatus = U_ZERO_ERROR;
    made->adoptCalendar(
        new icu::GregorianCalendar(makeZone(actualZone).release(), made->getSmpFmtLocale(), calendarStatus));
    made->setLenient(false);
    impl = std::make_unique<Impl>(Impl{pattern, actualZone, actualLocale, std::move(made)});
  }
  return *impl->format;
}

}  // namespace fnd
