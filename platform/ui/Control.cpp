#include "platform/ui/Control.h"

#include <algorithm>

#include "platform/ui/GestureRecognizer.h"

namespace ui {

void Control::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (!enabled_ && followingTouch_) {
    // The finger stays known so the rest of its touch is dropped, not passed on.
    followingTouch_ = false;
    tracking_ = false;
    highlighted_ = false;
  }
  setNeedsDisplay();
  stateDidChange();
}

void Control::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  setNeedsDisplay();
  stateDidChange();
}

void Control::setHighlighted(bool highlighted) {
  if (highlighted == highlighted_) return;
  highlighted_ = highlighted;
  setNeedsDisplay();
  stateDidChange();
}

ControlState Control::state() const {
  auto s = ControlState::Normal;
  if (highlighted_) s = s | ControlState::Highlighted;
  if (!enabled_) s = s | ControlState::Disabled;
  if (selected_) s = s | ControlState::Selected;
  return s;
}

void Control::setContentHorizontalAlignment(ContentHorizontalAlignment alignment) {
  if (alignment == horizontalAlignment_) return;
  horizontalAlignment_ = alignment;
  setNeedsDisplay();
  stateDidChange();
}

void Control::setContentVerticalAlignment(ContentVerticalAlignment alignment) {
  if (alignment == verticalAlignment_) return;
  verticalAlignment_ = alignment;
  setNeedsDisplay();
  stateDidChange();
}

void Control::setTintColor(const Color& color) {
  if (color == tintColor_) return;
  tintColor_ = color;
  setNeedsDisplay();
  stateDidChange();
}

Control::TargetId Control::addTarget(Action action, ControlEvent events) {
  if (!action || !any(events)) return 0;
  TargetId id = nextTargetId_++;
  targets_.push_back({id, std::move(action), events});
  return id;
}

void Control::removeTarget(TargetId id, ControlEvent events) {
  for (auto& target : targets_) {
    if (target.id == id) target.events = target.events & ~events;
  }
  std::erase_if(targets_, [](const Target& t) { return !any(t.events); });
}

void Control::removeAllTargets() { targets_.clear(); }

ControlEvent Control::allControlEvents() const {
  auto all = ControlEvent::None;
  for (const auto& target : targets_) all = all | target.events;
  return all;
}

void Control::sendActions(ControlEvent events) {
  // A copy, and this control kept alive: an action may remove targets or the control.
  auto keep = keepAlive();
  auto targets = targets_;
  for (auto& target : targets) {
    bool stillThere = std::any_of(targets_.begin(), targets_.end(), [&](const Target& t) {
      return t.id == target.id && any(t.events & events);
    });
    if (stillThere && any(target.events & events)) target.action(*this);
  }
}

bool Control::gestureRecognizerMayBegin(const GestureRecognizer& recognizer) const {
  if (!enabled_) return true;
  if (recognizer.view().get() == this) return true;
  const auto* tap = dynamic_cast<const TapGestureRecognizer*>(&recognizer);
  return !(tap && tap->numberOfTapsRequired() == 1 && tap->numberOfTouchesRequired() == 1);
}

bool Control::isInsideForTracking(Point point) const {
  return bounds().inset(-kTrackingSlop, -kTrackingSlop).contains(point);
}

const Touch* Control::trackedTouch(const TouchSet& touches) const {
  auto followed = touch_.lock();
  if (!followed) return nullptr;
  for (const auto& touch : touches) {
    if (touch == followed) return touch.get();
  }
  return nullptr;
}

void Control::stopTracking() {
  followingTouch_ = false;
  tracking_ = false;
  touch_.reset();
}

bool Control::beginTracking(const Touch&, const Event&) { return true; }
bool Control::continueTracking(const Touch&, const Event&) { return true; }
void Control::endTracking(const Touch&, const Event&) {}
void Control::cancelTracking(const Event&) {}

void Control::touchesBegan(const TouchSet& touches, const Event& event) {
  if (!enabled_) {
    View::touchesBegan(touches, event);
    return;
  }
  // One finger at a time; others are neither followed nor passed on.
  if (followingTouch_ || touches.empty()) return;
  auto keep = keepAlive();
  const auto& touch = touches.front();
  touch_ = touch;
  followingTouch_ = true;
  touchInside_ = true;
  setHighlighted(true);
  tracking_ = beginTracking(*touch, event);
  auto events = ControlEvent::TouchDown;
  if (touch->tapCount() > 1) events = events | ControlEvent::TouchDownRepeat;
  sendActions(events);
}

void Control::touchesMoved(const TouchSet& touches, const Event& event) {
  const Touch* touch = trackedTouch(touches);
  if (!touch) {
    if (!enabled_) View::touchesMoved(touches, event);
    return;
  }
  if (!followingTouch_) return;
  auto keep = keepAlive();
  bool wasInside = touchInside_;
  touchInside_ = isInsideForTracking(touch->locationInView(this));
  if (tracking_) tracking_ = continueTracking(*touch, event);
  setHighlighted(touchInside_);
  if (wasInside != touchInside_) {
    sendActions(touchInside_ ? ControlEvent::TouchDragEnter : ControlEvent::TouchDragExit);
  }
  if (followingTouch_) {
    sendActions(touchInside_ ? ControlEvent::TouchDragInside : ControlEvent::TouchDragOutside);
  }
}

void Control::touchesEnded(const TouchSet& touches, const Event& event) {
  const Touch* touch = trackedTouch(touches);
  if (!touch) {
    if (!enabled_) View::touchesEnded(touches, event);
    return;
  }
  if (!followingTouch_) {
    touch_.reset();
    return;
  }
  auto keep = keepAlive();
  touchInside_ = isInsideForTracking(touch->locationInView(this));
  if (tracking_) endTracking(*touch, event);
  stopTracking();
  setHighlighted(false);
  sendActions(touchInside_ ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside);
}

void Control::touchesCancelled(const TouchSet& touches, const Event& event) {
  if (!trackedTouch(touches)) {
    if (!enabled_) View::touchesCancelled(touches, event);
    return;
  }
  if (!followingTouch_) {
    touch_.reset();
    return;
  }
  auto keep = keepAlive();
  if (tracking_) cancelTracking(event);
  stopTracking();
  touchInside_ = false;
  setHighlighted(false);
  sendActions(ControlEvent::TouchCancel);
}

}  // namespace ui
