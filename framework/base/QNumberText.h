#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Locale-independent number formatting and scanning. JSON text and every
// other wire form go through these, so a decimal-comma locale never changes
// a byte of what is written or how it is read.
namespace qnum {

// Decimal integer, as "%lld" gives it.
std::string formatInt(std::int64_t v);
void appendInt(std::string& out, std::int64_t v);

// Fixed notation with exactly six digits after the point, as "%f" gives it.
// Infinity and NaN are written as "inf", "-inf" and "nan" here; callers that
// need another form test for them first.
std::string formatFixed6(double v);
void appendFixed6(std::string& out, double v);

// Reads an optional sign and decimal digits from the start of the text; the
// rest is ignored. A value beyond the 64-bit range becomes the nearest limit.
// Returns nothing when no digit follows the sign. `consumed` receives the
// number of bytes read.
std::optional<std::int64_t> scanIntPrefix(std::string_view s, std::size_t* consumed = nullptr);

// Reads a decimal floating-point number (sign, digits, point, digits,
// exponent) from the start of the text; the rest is ignored. At least one
// digit must stand before or after the point. No hexadecimal, "inf" or "nan".
std::optional<double> scanDecimalPrefix(std::string_view s, std::size_t* consumed = nullptr);

}  // namespace qnum
