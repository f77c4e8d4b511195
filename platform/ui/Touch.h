#pragma once

#include <memory>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Responder.h"

namespace ui {

class View;
class Window;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// One finger on the screen, from touch-down to lift-off. Locations are kept
// in window coordinates and converted on request.
class Touch {
 public:
  TouchPhase phase() const { return phase_; }
  fnd::TimePoint timestamp() const { return timestamp_; }
  int tapCount() const { return tapCount_; }
  // The view the touch began in (kept for the whole touch), and its window.
  std::shared_ptr<View> view() const { return view_.lock(); }
  std::shared_ptr<Window> window() const { return window_.lock(); }
  // In `view`'s coordinates; null means the window's.
  Point locationInView(const View* view) const;
  Point previousLocationInView(const View* view) const;

  // Set by whoever delivers touches (the window).
  void setPhase(TouchPhase phase) { phase_ = phase; }
  void setTimestamp(fnd::TimePoint t) { timestamp_ = t; }
  void setTapCount(int count) { tapCount_ = count; }
  void setView(const std::shared_ptr<View>& view) { view_ = view; }
  void setWindow(const std::shared_ptr<Window>& window) { window_ = window; }
  void moveTo(Point windowLocation) {
    previous_ = location_;
    location_ = windowLocation;
  }
  void setLocation(Point windowLocation) { previous_ = location_ = windowLocation; }
  Point windowLocation() const { return location_; }

 private:
  TouchPhase phase_ = TouchPhase::Began;
  fnd::TimePoint timestamp_{};
  int tapCount_ = 1;
  std::weak_ptr<View> view_;
  std::weak_ptr<Window> window_;
  Point location_;
  Point previous_;
};

// The touches of one delivery.
class Event {
 public:
  Event() = default;
  Event(fnd::TimePoint timestamp, TouchSet all) : timestamp_(timestamp), all_(std::move(all)) {}
  fnd::TimePoint timestamp() const { return timestamp_; }
  const TouchSet& allTouches() const { return all_; }

 private:
  fnd::TimePoint timestamp_{};
  TouchSet all_;
};

}  // namespace ui
