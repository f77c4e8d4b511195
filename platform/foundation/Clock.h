#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

// The one source of time. Timers, animations and "after N seconds" rules read
// it through the main queue, so tests can swap the wall clock for a virtual one.
namespace fnd {

using Duration = std::chrono::milliseconds;
// Steady time: only differences mean anything; it never jumps back.
using TimePoint = std::chrono::time_point<std::chrono::steady_clock, Duration>;
// Calendar time, which the user (or a test) may set.
using WallTime = std::chrono::time_point<std::chrono::system_clock, Duration>;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimePoint now() const = 0;
  virtual WallTime wallNow() const = 0;
  // Milliseconds since 1970-01-01 UTC.
  std::int64_t wallMillis() const { return wallNow().time_since_epoch().count(); }
};

class WallClock final : public Clock {
 public:
  TimePoint now() const override;
  WallTime wallNow() const override;
};

// Moves only when told. Safe to read from any thread while the main thread advances it.
class VirtualClock final : public Clock {
 public:
  // 2026-01-01 00:00:00 UTC: a fixed start keeps tests reproducible.
  static constexpr WallTime kDefaultWallStart{Duration{1767225600000}};

  explicit VirtualClock(WallTime wallStart = kDefaultWallStart);

  TimePoint now() const override;
  WallTime wallNow() const override;

  // Both steady and wall time move forward by `by` (which must not be negative).
  void advance(Duration by);
  // Moves forward to `to`; a point at or before now leaves the clock alone.
  void advanceTo(TimePoint to);
  // Sets the calendar time alone, as when the device's clock is changed.
  void setWallTime(WallTime wall);

 private:
  std::atomic<std::int64_t> steadyMs_{0};
  std::atomic<std::int64_t> wallOffsetMs_;  // wall = steady + offset
};

}  // namespace fnd
