#pragma once

#include <memory>
#include <vector>

#include "platform/ui/Touch.h"
#include "platform/ui/View.h"

namespace ui {

namespace detail {
class TouchRouter;
}

// One finger of a touch delivery: its id (any number that tells the fingers
// of one window apart) and where it is, in the window's coordinates.
struct TouchPoint {
  int id = 0;
  Point location;
};

// The top of a shown view tree, and where touches come in.
//
// A finger that goes down is hit-tested once; the view it lands on keeps it
// until it lifts, wherever it moves. Each change goes first to the gesture
// recognisers of that view and its ancestors, then to the view (whose
// touchesBegan/... pass it up the responder chain unless it handles it).
// Timestamps come from the main queue's clock, so a test drives touches and
// time together:
//
//   window->sendTouch(TouchPhase::Began, {50, 50});   // a tap
//   window->sendTouch(TouchPhase::Ended, {50, 50});
//
//   window->sendTouch(TouchPhase::Began, {10, 100});  // a drag
//   main->advance(16ms); window->sendTouch(TouchPhase::Moved, {60, 100});
//   main->advance(16ms); window->sendTouch(TouchPhase::Ended, {60, 100});
//
//   window->sendTouches(TouchPhase::Began, {{1, {100, 200}}, {2, {200, 200}}});  // a pinch
//   window->sendTouches(TouchPhase::Moved, {{1, {50, 200}}, {2, {250, 200}}});
//   window->sendTouches(TouchPhase::Ended, {{1, {50, 200}}, {2, {250, 200}}});
class Window : public View {
  UI_CLASS(Window, View)

 public:
  // Taps count as one multi-tap (Touch::tapCount) when each goes down within
  // this time of the previous one lifting and this close to it.
  static constexpr fnd::Duration kMultiTapInterval{350};
  static constexpr double kMultiTapDistance = 45;

  Window();
  explicit Window(const Rect& frame);
  ~Window() override;

  // Began for an id already down, or Moved/Ended/Cancelled for one that is
  // not, is ignored; so is a finger that lands on nothing (outside the
  // window, or on a hidden or untouchable tree). Stationary does nothing.
  void sendTouch(TouchPhase phase, Point location, int touchId = 0);
  // Several fingers changing in one delivery (a pinch's two fingers moving together).
  void sendTouches(TouchPhase phase, const std::vector<TouchPoint>& touches);
  // Cancels every finger down (an alert or a call taking the screen).
  void cancelAllTouches();
  // The fingers down now.
  TouchSet activeTouches() const;

 private:
  std::shared_ptr<detail::TouchRouter> router_;
};

}  // namespace ui
