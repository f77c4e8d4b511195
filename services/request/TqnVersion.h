#pragma once

#include <cstdint>
#include <string_view>

// Version texts compared and coded by their numeric components, never
// through a floating-point number ("3.10" is newer than "3.9").
namespace tqnversion {

// Negative, zero or positive as `a` is older than, the same as or newer than
// `b`. Missing components count as 0 ("3.2" equals "3.2.0"); a component's
// leading digits are its value.
int compare(std::string_view a, std::string_view b);
// major x 100 + the first two digits after the point, one digit counting
// as tens ("3.1" -> 310, "2.31" -> 231, "3.1.2" -> 310), as the feedback
// form sends it.
std::int64_t code(std::string_view text);

}  // namespace tqnversion
