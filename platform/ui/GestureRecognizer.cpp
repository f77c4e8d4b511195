#include "platform/ui/GestureRecognizer.h"

#include <algorithm>

#include "platform/ui/GestureRecognizerRouting.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace ui {

GestureRecognizer::GestureRecognizer(Action action) { addTarget(std::move(action)); }

GestureRecognizer::~GestureRecognizer() = default;

GestureRecognizer::ActionId GestureRecognizer::addTarget(Action action) {
  if (!action) return 0;
  ActionId id = nextActionId_++;
  actions_.emplace_back(id, std::move(action));
  return id;
}

void GestureRecognizer::removeTarget(ActionId id) {
  std::erase_if(actions_, [id](const auto& entry) { return entry.first == id; });
}

void GestureRecognizer::removeAllTargets() { actions_.clear(); }

void GestureRecognizer::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (enabled_) return;
  if (auto router = router_.lock()) {
    router->withdraw(*this);
  } else if (state_ == State::Began || state_ == State::Changed) {
    applyState(State::Cancelled);
  }
}

void GestureRecognizer::requireToFail(const std::shared_ptr<GestureRecognizer>& other) {
  if (!other || other.get() == this) return;
  required_.push_back(other);
}

bool GestureRecognizer::waitsFor(const GestureRecognizer& other) const {
  return std::any_of(required_.begin(), required_.end(),
                     [&](const auto& weak) { return weak.lock().get() == &other; });
}

Point GestureRecognizer::centroidInWindow() const {
  if (touches_.empty()) return lastCentroid_;
  Point sum;
  for (const auto& touch : touches_) {
    sum.x += touch->windowLocation().x;
    sum.y += touch->windowLocation().y;
  }
  auto n = static_cast<double>(touches_.size());
  return {sum.x / n, sum.y / n};
}

Point GestureRecognizer::locationInView(const View* view) const {
  Point p = centroidInWindow();
  if (!view) return p;
  auto w = window_.lock();
  return view->convertPointFrom(p, w.get());
}

Point GestureRecognizer::locationOfTouch(std::size_t index, const View* view) const {
  if (index >= touches_.size()) return locationInView(view);
  return touches_[index]->locationInView(view);
}

Point GestureRecognizer::vectorInView(Point windowVector, const View* view) const {
  if (!view) return windowVector;
  auto w = window_.lock();
  Point origin = view->convertPointFrom(Point{0, 0}, w.get());
  Point tip = view->convertPointFrom(windowVector, w.get());
  return {tip.x - origin.x, tip.y - origin.y};
}

Point GestureRecognizer::windowVectorFromView(Point viewVector, const View* view) const {
  if (!view) return viewVector;
  auto w = window_.lock();
  Point origin = view->convertPoint(Point{0, 0}, w.get());
  Point tip = view->convertPoint(viewVector, w.get());
  return {tip.x - origin.x, tip.y - origin.y};
}

fnd::TimePoint GestureRecognizer::now() { return fnd::MainQueue::main()->clock().now(); }

fnd::TimerHandle GestureRecognizer::after(fnd::Duration delay, std::function<void(GestureRecognizer&)> task) {
  std::weak_ptr<GestureRecognizer> weak = weak_from_this();
  return fnd::MainQueue::main()->postAfter(delay, [weak, task = std::move(task)] {
    if (auto self = weak.lock()) task(*self);
  });
}

void GestureRecognizer::setState(State state) {
  if (auto router = router_.lock()) {
    router->requestState(*this, state);
  } else {
    applyState(state);
  }
}

void GestureRecognizer::applyState(State state) {
  bool possible = state_ == State::Possible;
  bool running = state_ == State::Began || state_ == State::Changed;
  bool allowed = (possible && (state == State::Began || state == State::Ended || state == State::Failed)) ||
                 (running && (state == State::Changed || state == State::Ended || state == State::Cancelled));
  if (!allowed) return;
  state_ = state;
  if (state != State::Failed) fireActions();
}

void GestureRecognizer::fireActions() {
  auto keep = shared_from_this();
  auto actions = actions_;  // an action may add or remove targets
  for (auto& [id, action] : actions) action(*this);
}

void GestureRecognizer::ignoreTouch(const std::shared_ptr<Touch>& touch) {
  if (!touch || isIgnoring(touch.get())) return;
  ignored_.push_back(touch.get());
  std::erase(touches_, touch);
}

bool GestureRecognizer::isIgnoring(const Touch* touch) const {
  return std::find(ignored_.begin(), ignored_.end(), touch) != ignored_.end();
}

bool GestureRecognizer::hasSeen(const Touch* touch) const {
  return std::any_of(seen_.begin(), seen_.end(), [touch](const auto& t) { return t.get() == touch; });
}

void GestureRecognizer::receive(TouchPhase phase, const TouchSet& touches, const Event& event) {
  switch (phase) {
    case TouchPhase::Began:
      for (const auto& touch : touches) {
        touches_.push_back(touch);
        if (!hasSeen(touch.get())) seen_.push_back(touch);
      }
      lastCentroid_ = centroidInWindow();
      touchesBegan(touches, event);
      break;
    case TouchPhase::Moved:
      lastCentroid_ = centroidInWindow();
      touchesMoved(touches, event);
      break;
    case TouchPhase::Ended:
    case TouchPhase::Cancelled:
      // Where they lifted is where a tap or the end of a drag happened.
      lastCentroid_ = centroidInWindow();
      for (const auto& touch : touches) std::erase(touches_, touch);
      if (!touches_.empty()) lastCentroid_ = centroidInWindow();
      if (phase == TouchPhase::Ended) {
        touchesEnded(touches, event);
      } else {
        touchesCancelled(touches, event);
      }
      break;
    case TouchPhase::Stationary:
      break;
  }
}

void GestureRecognizer::touchesBegan(const TouchSet&, const Event&) {}
void GestureRecognizer::touchesMoved(const TouchSet&, const Event&) {}
void GestureRecognizer::touchesEnded(const TouchSet&, const Event&) {}

void GestureRecognizer::touchesCancelled(const TouchSet&, const Event&) {
  if (state_ == State::Began || state_ == State::Changed) {
    setState(State::Cancelled);
  } else {
    setState(State::Failed);
  }
}

// View's side of the attachment lives here, next to the recogniser's.

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
  if (!recognizer) return;
  auto self = shared_from_this();
  if (auto old = recognizer->view()) {
    if (old == self) return;
    old->removeGestureRecognizer(recognizer);
  }
  recognizer->view_ = self;
  gestureRecognizers_.push_back(recognizer);
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
  if (!recognizer) return;
  auto it = std::find(gestureRecognizers_.begin(), gestureRecognizers_.end(), recognizer);
  if (it == gestureRecognizers_.end()) return;
  gestureRecognizers_.erase(it);
  if (auto router = recognizer->router_.lock()) router->withdraw(*recognizer);
  recognizer->view_.reset();
}

}  // namespace ui
