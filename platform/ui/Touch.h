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
// in window coordinates and converted on request. The window that delivers
// the touch sets it up; everyone else only reads it.
class Touch {
 public:
  // Tells the fingers of one window apart, as given by whoever sends the touches.
  int touchId() const { return touchId_; }
  TouchPhase phase() const { return phase_; }
  // Of the touch's last change, on the main queue's clock.
  fnd::TimePoint timestamp() const { return timestamp_; }
  // 2 for the second of two quick taps at one place, and so on.
  int tapCount() const { return tapCount_; }
  // The view the touch began in (kept for the whole touch), and its window.
  std::shared_ptr<View> view() const { return view_.lock(); }
  std::shared_ptr<Window> window() const { return window_.lock(); }
  // In `view`'s coordinates; null means the window's.
  Point locationInView(const View* view) const;
  Point locationInView(const std::shared_ptr<View>& view) const { return locationInView(view.get()); }
  Point previousLocationInView(const View* view) const;
  Point windowLocation() const { return location_; }
  // Where the touch went down, in window coordinates.
  Point startLocation() const { return start_; }

  void setTouchId(int id) { touchId_ = id; }
  void setPhase(TouchPhase phase) { phase_ = phase; }
  void setTimestamp(fnd::TimePoint t) { timestamp_ = t; }
  void setTapCount(int count) { tapCount_ = count; }
  void setView(const std::shared_ptr<View>& view) { view_ = view; }
  void setWindow(const std::shared_ptr<Window>& window) { window_ = window; }
  void moveTo(Point windowLocation) {
    previous_ = location_;
    location_ = windowLocation;
  }
  void setLocation(Point windowLocation) { start_ = previous_ = location_ = windowLocation; }

 private:
  Point convert(Point windowPoint, const View* view) const;

  int touchId_ = 0;
  TouchPhase phase_ = TouchPhase::Began;
  fnd::TimePoint timestamp_{};
  int tapCount_ = 1;
  std::weak_ptr<View> view_;
  std::weak_ptr<Window> window_;
  Point location_;
  Point previous_;
  Point start_;
};

// The touches of one delivery.
class Event {
 public:
  Event() = default;
  Event(fnd::TimePoint timestamp, TouchSet all) : timestamp_(timestamp), all_(std::move(all)) {}
  fnd::TimePoint timestamp() const { return timestamp_; }
  // Every finger down in the window, the ones that did not change included.
  const TouchSet& allTouches() const { return all_; }
  // Those that began in `view`.
  TouchSet touchesForView(const View* view) const;

 private:
  fnd::TimePoint timestamp_{};
  TouchSet all_;
};

}  // namespace ui
