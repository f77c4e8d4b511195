#pragma once

// Shared by the touch, gesture and control tests: a window on a virtual
// clock, fingers to move over it, and a view that writes down what it hears.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/MainQueue.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

namespace touchtest {

using namespace std::chrono_literals;

// Writes "began 7", "moved 7", ... (its tag) into a shared log; passes the
// touches up the chain as a plain view does unless `handles`.
class Recorder : public ui::View {
 public:
  Recorder(const ui::Rect& frame, int tag, std::shared_ptr<std::vector<std::string>> log, bool handles = true)
      : ui::View(frame), log_(std::move(log)), handles_(handles) {
    setTag(tag);
  }

  void touchesBegan(const ui::TouchSet& t, const ui::Event& e) override {
    if (note("began", t, e)) View::touchesBegan(t, e);
  }
  void touchesMoved(const ui::TouchSet& t, const ui::Event& e) override {
    if (note("moved", t, e)) View::touchesMoved(t, e);
  }
  void touchesEnded(const ui::TouchSet& t, const ui::Event& e) override {
    if (note("ended", t, e)) View::touchesEnded(t, e);
  }
  void touchesCancelled(const ui::TouchSet& t, const ui::Event& e) override {
    if (note("cancelled", t, e)) View::touchesCancelled(t, e);
  }

  ui::TouchSet lastTouches;
  ui::Event lastEvent;

 private:
  // True when the touches go on up the chain.
  bool note(const char* what, const ui::TouchSet& t, const ui::Event& e) {
    log_->push_back(std::string(what) + " " + std::to_string(tag()));
    lastTouches = t;
    lastEvent = e;
    return !handles_;
  }

  std::shared_ptr<std::vector<std::string>> log_;
  bool handles_;
};

class Fingers {
 public:
  Fingers() : window_(std::make_shared<ui::Window>(ui::Rect{0, 0, 320, 568})) {}

  const std::shared_ptr<ui::Window>& window() const { return window_; }
  fnd::ScopedMainQueue& main() { return main_; }

  void down(ui::Point p, int id = 0) { window_->sendTouch(ui::TouchPhase::Began, p, id); }
  void move(ui::Point p, int id = 0) { window_->sendTouch(ui::TouchPhase::Moved, p, id); }
  void up(ui::Point p, int id = 0) { window_->sendTouch(ui::TouchPhase::Ended, p, id); }
  void wait(fnd::Duration d) { main_->advance(d); }

  void tap(ui::Point p, int id = 0) {
    down(p, id);
    up(p, id);
  }
  // `steps` moves, 16 ms apart, in a straight line; the finger lifts at `to`.
  void drag(ui::Point from, ui::Point to, int steps = 10, int id = 0) {
    down(from, id);
    for (int i = 1; i <= steps; ++i) {
      wait(16ms);
      double f = static_cast<double>(i) / steps;
      move({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f}, id);
    }
    up(to, id);
  }
  // Two fingers on a horizontal line through `centre`, `fromGap` apart, ending `toGap` apart.
  void pinch(ui::Point centre, double fromGap, double toGap, int steps = 10) {
    auto at = [&](double gap) {
      return std::vector<ui::TouchPoint>{{1, {centre.x - gap / 2, centre.y}},
                                         {2, {centre.x + gap / 2, centre.y}}};
    };
    window_->sendTouches(ui::TouchPhase::Began, at(fromGap));
    for (int i = 1; i <= steps; ++i) {
      wait(16ms);
      window_->sendTouches(ui::TouchPhase::Moved, at(fromGap + (toGap - fromGap) * i / steps));
    }
    window_->sendTouches(ui::TouchPhase::Ended, at(toGap));
  }

 private:
  fnd::ScopedMainQueue main_;
  std::shared_ptr<ui::Window> window_;
};

}  // namespace touchtest
