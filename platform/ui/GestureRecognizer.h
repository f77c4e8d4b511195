#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/MainQueue.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Touch.h"

// Gesture recognisers: objects attached to a view that turn the touches of
// that view and its subviews into taps, presses, drags, pinches and swipes.
//
// The window hands every touch to the recognisers of the touched view and of
// its ancestors before the view itself sees it. A recogniser that takes the
// gesture (begins, or recognises a one-shot gesture) fails the others that
// share its touches, unless a delegate lets both run at once, and with
// `cancelsTouchesInView` the touched view gets touchesCancelled for them.
// A tap recogniser on an ancestor of a control does not take a single tap
// that lands on the control: the control's own action wins.
namespace ui {

class View;
class Window;
class GestureRecognizer;

namespace detail {
class TouchRouter;
}

// All optional; a delegate is held weakly (it is usually the view or screen
// that owns the recogniser).
class GestureRecognizerDelegate {
 public:
  virtual ~GestureRecognizerDelegate() = default;
  // Asked once per touch, before the recogniser sees it; the touched view is `touch.view()`.
  virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, const Touch&) { return true; }
  // Asked when the recogniser is about to leave the possible state; false fails it.
  virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
  // Either recogniser's delegate saying yes lets the two run together.
  virtual bool gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer&,
                                                              GestureRecognizer& /*other*/) {
    return false;
  }
};

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
 public:
  // One-shot gestures (tap, swipe) go from possible to recognized (= ended)
  // or failed; continuous ones (press, pan, pinch) go through began and
  // changed to ended or cancelled. Back to possible once it has decided and
  // the touches it was given have all lifted.
  enum class State { Possible, Began, Changed, Ended, Cancelled, Failed, Recognized = Ended };
  // Receives the recogniser at began, changed, recognized/ended and cancelled.
  using Action = std::function<void(GestureRecognizer&)>;
  using ActionId = std::uint64_t;

  GestureRecognizer() = default;
  explicit GestureRecognizer(Action action);
  virtual ~GestureRecognizer();
  GestureRecognizer(const GestureRecognizer&) = delete;
  GestureRecognizer& operator=(const GestureRecognizer&) = delete;

  // Actions run in the order added. An action that captures the view or the
  // screen holding this recogniser should capture it weakly.
  ActionId addTarget(Action action);
  void removeTarget(ActionId id);
  void removeAllTargets();

  State state() const { return state_; }
  // The view it is attached to (View::addGestureRecognizer).
  std::shared_ptr<View> view() const { return view_.lock(); }

  // A disabled recogniser receives no touches; disabling one in the middle of
  // a gesture cancels (or fails) it.
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<GestureRecognizerDelegate>& delegate) { delegate_ = delegate; }
  // Once recognised, the touched view gets touchesCancelled for this
  // recogniser's touches and hears no more of them. Default true.
  bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
  void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }
  // The touched view hears of a touch's end only once every recogniser that
  // might still take it has decided (so a view is not told "ended" and then
  // "cancelled"). Default true.
  bool delaysTouchesEnded() const { return delaysTouchesEnded_; }
  void setDelaysTouchesEnded(bool delays) { delaysTouchesEnded_ = delays; }

  // This recogniser waits for `other` to fail before it leaves the possible
  // state, and fails if `other` takes the gesture (a single tap waiting for a
  // double tap). Held weakly.
  void requireToFail(const std::shared_ptr<GestureRecognizer>& other);

  // The centroid of the touches, in `view`'s coordinates (null: the window's);
  // after the last touch lifted, where they were then.
  Point locationInView(const View* view) const;
  Point locationInView(const std::shared_ptr<View>& view) const { return locationInView(view.get()); }
  std::size_t numberOfTouches() const { return touches_.size(); }
  Point locationOfTouch(std::size_t index, const View* view) const;

 protected:
  // Subclasses follow the touches here and move through the states with
  // setState. The touches given are the ones that changed; activeTouches()
  // already holds the new ones (began) and no longer holds the lifted ones
  // (ended, cancelled). The default touchesCancelled cancels or fails.
  virtual void touchesBegan(const TouchSet& touches, const Event& event);
  virtual void touchesMoved(const TouchSet& touches, const Event& event);
  virtual void touchesEnded(const TouchSet& touches, const Event& event);
  virtual void touchesCancelled(const TouchSet& touches, const Event& event);
  // Back to the possible state: drop counters, cancel timers.
  virtual void reset() {}
  // True while the recogniser is possible with no finger down but still
  // expecting one (between the taps of a double tap). Once its fingers are
  // up, a recogniser that is possible and not waiting is failed for it.
  virtual bool awaitsMoreTouches() const { return false; }

  // Asks for a new state. Leaving the possible state may be refused (the
  // delegate, a control under the touch, another recogniser) or held back
  // (requireToFail), in which case the state stays possible or becomes failed.
  void setState(State state);
  // The touch is not given to this recogniser again.
  void ignoreTouch(const std::shared_ptr<Touch>& touch);
  const TouchSet& activeTouches() const { return touches_; }
  // Of activeTouches(), in window coordinates.
  Point centroidInWindow() const;
  // A window-space vector (a translation, a velocity) in `view`'s coordinates.
  Point vectorInView(Point windowVector, const View* view) const;
  Point windowVectorFromView(Point viewVector, const View* view) const;
  std::shared_ptr<Window> window() const { return window_.lock(); }
  static fnd::TimePoint now();
  // A one-shot timer on the main queue that dies with this recogniser.
  fnd::TimerHandle after(fnd::Duration delay, std::function<void(GestureRecognizer&)> task);

 private:
  friend class View;
  friend class detail::TouchRouter;

  void fireActions();
  // Keeps activeTouches() and the last location up to date around the subclass's hook.
  void receive(TouchPhase phase, const TouchSet& touches, const Event& event);
  bool isIgnoring(const Touch* touch) const;
  bool hasSeen(const Touch* touch) const;
  bool waitsFor(const GestureRecognizer& other) const;
  // Used when no window is routing (a recogniser set up by hand).
  void applyState(State state);

  State state_ = State::Possible;
  std::optional<State> pending_;  // a begin held back by requireToFail
  bool enabled_ = true;
  bool cancelsTouchesInView_ = true;
  bool delaysTouchesEnded_ = true;
  std::weak_ptr<View> view_;
  std::weak_ptr<GestureRecognizerDelegate> delegate_;
  std::weak_ptr<detail::TouchRouter> router_;
  std::weak_ptr<Window> window_;
  std::vector<std::weak_ptr<GestureRecognizer>> required_;
  std::vector<std::pair<ActionId, Action>> actions_;
  ActionId nextActionId_ = 1;
  TouchSet touches_;  // down now
  TouchSet seen_;     // every touch given since the last reset
  std::vector<const Touch*> ignored_;
  Point lastCentroid_;
};

// One or more taps of one or more fingers. Fails when a finger moves more than
// kAllowableMovement, when more fingers come down than required, or when the
// next tap does not start within kMaximumTapInterval, kMaximumTapDistance from the first.
class TapGestureRecognizer : public GestureRecognizer {
 public:
  static constexpr double kAllowableMovement = 10;
  static constexpr fnd::Duration kMaximumTapInterval{350};
  static constexpr double kMaximumTapDistance = 45;

  using GestureRecognizer::GestureRecognizer;

  int numberOfTapsRequired() const { return tapsRequired_; }
  void setNumberOfTapsRequired(int taps) { tapsRequired_ = taps < 1 ? 1 : taps; }
  int numberOfTouchesRequired() const { return touchesRequired_; }
  void setNumberOfTouchesRequired(int touches) { touchesRequired_ = touches < 1 ? 1 : touches; }

 protected:
  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void reset() override;
  bool awaitsMoreTouches() const override { return nextTapTimer_.active(); }

 private:
  int tapsRequired_ = 1;
  int touchesRequired_ = 1;
  int tapsDone_ = 0;
  std::size_t mostTouches_ = 0;
  Point firstTapLocation_;
  fnd::TimerHandle nextTapTimer_;
};

// A finger held still for minimumPressDuration (on the main queue's clock);
// then changed as it moves and ended when it lifts.
class LongPressGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;

  fnd::Duration minimumPressDuration() const { return minimumPressDuration_; }
  void setMinimumPressDuration(fnd::Duration duration) { minimumPressDuration_ = duration; }
  int numberOfTouchesRequired() const { return touchesRequired_; }
  void setNumberOfTouchesRequired(int touches) { touchesRequired_ = touches < 1 ? 1 : touches; }
  // How far the finger may wander before the press begins.
  double allowableMovement() const { return allowableMovement_; }
  void setAllowableMovement(double points) { allowableMovement_ = points; }

 protected:
  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void reset() override;

 private:
  fnd::Duration minimumPressDuration_{500};
  int touchesRequired_ = 1;
  double allowableMovement_ = 10;
  fnd::TimerHandle timer_;
};

// A drag. Begins once the fingers' centroid has moved kHysteresis points;
// the translation counts from where the fingers went down (or from the last
// setTranslation), so a drag from x 10 to x 110 has translation (100, 0).
// Fingers beyond maximumNumberOfTouches are ignored.
class PanGestureRecognizer : public GestureRecognizer {
 public:
  static constexpr double kHysteresis = 10;

  using GestureRecognizer::GestureRecognizer;

  int minimumNumberOfTouches() const { return minTouches_; }
  void setMinimumNumberOfTouches(int touches) { minTouches_ = touches < 1 ? 1 : touches; }
  int maximumNumberOfTouches() const { return maxTouches_; }
  void setMaximumNumberOfTouches(int touches) { maxTouches_ = touches < 1 ? 1 : touches; }

  // In `view`'s coordinates (null: the window's).
  Point translationInView(const View* view) const;
  Point translationInView(const std::shared_ptr<View>& view) const { return translationInView(view.get()); }
  void setTranslation(Point translation, const View* view);
  void setTranslation(Point translation, const std::shared_ptr<View>& view) {
    setTranslation(translation, view.get());
  }
  // Points per second; zero when the fingers rested before lifting.
  Point velocityInView(const View* view) const;
  Point velocityInView(const std::shared_ptr<View>& view) const { return velocityInView(view.get()); }

 protected:
  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void reset() override;

 private:
  void followTouchSetChange();

  int minTouches_ = 1;
  int maxTouches_ = std::numeric_limits<int>::max();
  Point reference_;  // the centroid at translation zero, window coordinates
  Point start_;
  Point followed_;  // the centroid last seen
  Point velocity_;
  fnd::TimePoint lastMoveTime_{};
  fnd::TimePoint sampleTime_{};
  fnd::TimePoint previousSampleTime_{};
  Point sample_;
  Point previousSample_;
};

// Two fingers moving apart or together. scale is the distance between them
// over the distance when the second went down (or at the last setScale).
class PinchGestureRecognizer : public GestureRecognizer {
 public:
  static constexpr double kHysteresis = 8;

  using GestureRecognizer::GestureRecognizer;

  double scale() const { return scale_; }
  void setScale(double scale);
  // Scale per second.
  double velocity() const { return velocity_; }

 protected:
  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void reset() override;

 private:
  double distance() const;

  double initialDistance_ = 0;
  double baseDistance_ = 0;
  double scale_ = 1;
  double velocity_ = 0;
  fnd::TimePoint sampleTime_{};
  double sampleScale_ = 1;
};

enum class SwipeDirection : unsigned { Right = 1 << 0, Left = 1 << 1, Up = 1 << 2, Down = 1 << 3 };
constexpr SwipeDirection operator|(SwipeDirection a, SwipeDirection b) {
  return static_cast<SwipeDirection>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool hasDirection(SwipeDirection mask, SwipeDirection d) {
  return (static_cast<unsigned>(mask) & static_cast<unsigned>(d)) != 0;
}

// A quick straight stroke in one of the allowed directions: at least
// kMinimumDistance along it, at most half that much across it, within
// kMaximumDuration of touching down. Recognised as soon as it qualifies.
class SwipeGestureRecognizer : public GestureRecognizer {
 public:
  static constexpr double kMinimumDistance = 50;
  static constexpr fnd::Duration kMaximumDuration{500};

  using GestureRecognizer::GestureRecognizer;

  SwipeDirection direction() const { return direction_; }
  void setDirection(SwipeDirection mask) { direction_ = mask; }
  int numberOfTouchesRequired() const { return touchesRequired_; }
  void setNumberOfTouchesRequired(int touches) { touchesRequired_ = touches < 1 ? 1 : touches; }

 protected:
  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void reset() override;

 private:
  SwipeDirection direction_ = SwipeDirection::Right;
  int touchesRequired_ = 1;
  Point start_;
  fnd::TimerHandle timer_;
};

}  // namespace ui
