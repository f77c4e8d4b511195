#pragma once

#include <cstdint>

namespace ui::detail {

// v x a / 255, rounded to the nearest (as (v * a + 127) / 255), without a
// division: this runs for every pixel of every picture drawn the first time.
inline std::uint32_t premultiplied(std::uint32_t v, std::uint32_t a) {
  const std::uint32_t t = v * a + 128;
  return (t + (t >> 8)) >> 8;
}

}  // namespace ui::detail
