#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Touch.h"
#include "platform/ui/View.h"

namespace ui {

class GestureRecognizer;

// A bit set; combined states (selected and highlighted) are states of their own.
enum class ControlState : unsigned { Normal = 0, Highlighted = 1 << 0, Disabled = 1 << 1, Selected = 1 << 2 };
constexpr ControlState operator|(ControlState a, ControlState b) {
  return static_cast<ControlState>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

enum class ControlEvent : unsigned {
  None = 0,
  TouchDown = 1 << 0,
  TouchDownRepeat = 1 << 1,  // a touch-down with a tap count above one
  TouchDragInside = 1 << 2,
  TouchDragOutside = 1 << 3,
  TouchDragEnter = 1 << 4,
  TouchDragExit = 1 << 5,
  TouchUpInside = 1 << 6,
  TouchUpOutside = 1 << 7,
  TouchCancel = 1 << 8,
  ValueChanged = 1 << 12,
  EditingDidBegin = 1 << 16,
  EditingChanged = 1 << 17,
  EditingDidEnd = 1 << 18,
  EditingDidEndOnExit = 1 << 19,
  AllTouchEvents = 0x00000FFF,
  AllEditingEvents = 0x000F0000,
  AllEvents = 0xFFFFFFFF,
};
constexpr ControlEvent operator|(ControlEvent a, ControlEvent b) {
  return static_cast<ControlEvent>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr ControlEvent operator&(ControlEvent a, ControlEvent b) {
  return static_cast<ControlEvent>(static_cast<unsigned>(a) & static_cast<unsigned>(b));
}
constexpr ControlEvent operator~(ControlEvent a) {
  return static_cast<ControlEvent>(~static_cast<unsigned>(a));
}
constexpr bool any(ControlEvent e) { return e != ControlEvent::None; }

enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

// A view that turns touches into actions: buttons, switches, segmented and
// page controls.
//
// A control follows the first finger that lands on it: touch-down (and
// touch-down-repeat for a second quick tap), drags inside/outside with
// enter/exit as the finger crosses the edge, then touch-up-inside or
// touch-up-outside, or touch-cancel when a gesture takes the finger. "Inside"
// is the bounds grown by kTrackingSlop on every side, so a finger that slid a
// little off a small button still presses it; the highlight follows the same
// test. A disabled control passes its touches up the responder chain and
// sends nothing.
//
// A single one-finger tap recogniser on an ancestor does not take a tap that
// lands on an enabled control (see gestureRecognizerMayBegin), so a button in
// a sheet that closes on a backdrop tap still works.
class Control : public View {
  UI_CLASS(Control, View)

 public:
  static constexpr double kTrackingSlop = 70;

  using Action = std::function<void(Control& sender)>;
  using TargetId = std::uint64_t;

  using View::View;

  bool isEnabled() const { return enabled_; }
  // Disabling ends the tracking of a finger that is down, without events.
  virtual void setEnabled(bool enabled);
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected);
  bool isHighlighted() const { return highlighted_; }
  // Tracking sets this as the finger moves; subclasses may refuse or add to it.
  virtual void setHighlighted(bool highlighted);
  ControlState state() const;

  ContentHorizontalAlignment contentHorizontalAlignment() const { return horizontalAlignment_; }
  void setContentHorizontalAlignment(ContentHorizontalAlignment alignment);
  ContentVerticalAlignment contentVerticalAlignment() const { return verticalAlignment_; }
  void setContentVerticalAlignment(ContentVerticalAlignment alignment);

  // The colour controls draw their accents in (the platform's blue unless set).
  const Color& tintColor() const { return tintColor_; }
  void setTintColor(const Color& color);

  // Actions run in the order added, once per sendActions for each target whose
  // events meet the ones sent. Capture the screen weakly.
  TargetId addTarget(Action action, ControlEvent events);
  // Takes `events` off the target; a target left with none goes.
  void removeTarget(TargetId id, ControlEvent events = ControlEvent::AllEvents);
  void removeAllTargets();
  ControlEvent allControlEvents() const;
  void sendActions(ControlEvent events);

  bool isTracking() const { return tracking_; }
  // Whether the tracked finger is inside (with the slop) now or was when it lifted.
  bool isTouchInside() const { return touchInside_; }

  // Whether a gesture recogniser may take a touch that landed on this control:
  // not a single one-finger tap recogniser of another view (the control's own
  // tap wins), unless the control is disabled.
  virtual bool gestureRecognizerMayBegin(const GestureRecognizer& recognizer) const;

  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void touchesCancelled(const TouchSet& touches, const Event& event) override;

 protected:
  // Subclasses follow the tracked finger here. Returning false from begin or
  // continue stops the calls (the touch events are still sent).
  virtual bool beginTracking(const Touch& touch, const Event& event);
  virtual bool continueTracking(const Touch& touch, const Event& event);
  virtual void endTracking(const Touch& touch, const Event& event);
  virtual void cancelTracking(const Event& event);
  // After enabled, selected, highlighted or the alignments change.
  virtual void stateDidChange() {}
  bool isInsideForTracking(Point point) const;

 private:
  struct Target {
    TargetId id;
    Action action;
    ControlEvent events;
  };
  const Touch* trackedTouch(const TouchSet& touches) const;
  std::shared_ptr<Responder> keepAlive() { return Responder::weak_from_this().lock(); }
  void stopTracking();

  bool enabled_ = true;
  bool selected_ = false;
  bool highlighted_ = false;
  bool tracking_ = false;
  bool touchInside_ = false;
  bool followingTouch_ = false;
  ContentHorizontalAlignment horizontalAlignment_ = ContentHorizontalAlignment::Center;
  ContentVerticalAlignment verticalAlignment_ = ContentVerticalAlignment::Center;
  Color tintColor_ = Color::hex(0x007AFF);
  std::weak_ptr<Touch> touch_;
  std::vector<Target> targets_;
  TargetId nextTargetId_ = 1;
};

}  // namespace ui
