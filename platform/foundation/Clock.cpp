#include "platform/foundation/Clock.h"

#include <stdexcept>

namespace fnd {

TimePoint WallClock::now() const {
  return std::chrono::time_point_cast<Duration>(std::chrono::steady_clock::now());
}

WallTime WallClock::wallNow() const {
  return std::chrono::time_point_cast<Duration>(std::chrono::system_clock::now());
}

VirtualClock::VirtualClock(WallTime wallStart) : wallOffsetMs_(wallStart.time_since_epoch().count()) {}

TimePoint VirtualClock::now() const { return TimePoint{Duration{steadyMs_.load()}}; }

WallTime VirtualClock::wallNow() const { return WallTime{Duration{steadyMs_.load() + wallOffsetMs_.load()}}; }

void VirtualClock::advance(Duration by) {
  if (by.count() < 0) throw std::invalid_argument("VirtualClock::advance: negative duration");
  steadyMs_.fetch_add(by.count());
}

void VirtualClock::advanceTo(TimePoint to) {
  std::int64_t current = steadyMs_.load();
  const std::int64_t target = to.time_since_epoch().count();
  while (current < target && !steadyMs_.compare_exchange_weak(current, target)) {
  }
}

void VirtualClock::setWallTime(WallTime wall) {
  wallOffsetMs_.store(wall.time_since_epoch().count() - steadyMs_.load());
}

}  // namespace fnd
