#include "framework/base/QNumberText.h"

#include <locale.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace qnum {

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

void appendInt(std::string& out, std::int64_t v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

std::string formatInt(std::int64_t v) {
  std::string s;
  appendInt(s, v);
  return s;
}

void appendFixed6(std::string& out, double v) {
  if (std::isnan(v)) {
    out += std::signbit(v) ? "-nan" : "nan";
    return;
  }
  if (std::isinf(v)) {
    out += v < 0 ? "-inf" : "inf";
    return;
  }
  // 309 integer digits at most, the point, six decimals and the sign.
  char buf[330];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
  out.append(buf, r.ptr);
}

std::string formatFixed6(double v) {
  std::string s;
  appendFixed6(s, v);
  return s;
}

std::optional<std::int64_t> scanIntPrefix(std::string_view s, std::size_t* consumed) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  const std::size_t digitsStart = i;
  while (i < s.size() && isDigit(s[i])) ++i;
  if (i == digitsStart) return std::nullopt;
  if (consumed) *consumed = i;

  // Parse the digits with the sign attached so that the most negative value
  // is representable; clamp on overflow.
  std::string_view digits = s.substr(digitsStart, i - digitsStart);
  std::uint64_t magnitude = 0;
  const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (r.ec == std::errc::result_out_of_range || magnitude > kMax + (negative ? 1 : 0)) {
    return negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
  }
  if (negative) return static_cast<std::int64_t>(0 - magnitude);
  return static_cast<std::int64_t>(magnitude);
}

std::optional<double> scanDecimalPrefix(std::string_view s, std::size_t* consumed) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t mantissaDigits = 0;
  while (i < s.size() && isDigit(s[i])) ++i, ++mantissaDigits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && isDigit(s[i])) ++i, ++mantissaDigits;
  }
  if (mantissaDigits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    const std::size_t expStart = j;
    while (j < s.size() && isDigit(s[j])) ++j;
    if (j > expStart) i = j;
  }
  if (consumed) *consumed = i;

  // from_chars takes no leading '+': strip the sign and apply it afterwards.
  std::size_t start = 0;
  bool negative = false;
  if (s[0] == '+' || s[0] == '-') {
    negative = s[0] == '-';
    start = 1;
  }
  double v = 0;
  const auto r = std::from_chars(s.data() + start, s.data() + i, v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // from_chars leaves the value alone on overflow and underflow; strtod in
    // the C locale gives the usual infinity or (denormal) zero.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    const std::string text(s.substr(start, i - start));
    v = strtod_l(text.c_str(), nullptr, cLocale);
  }
  return negative ? -v : v;
}

}  // namespace qnum
