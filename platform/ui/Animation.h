#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/ui/Geometry.h"

namespace ui {

class View;

// Same bit layout as the platform's options, so values written in screens carry over.
enum class AnimationOptions : unsigned {
  None = 0,
  AllowUserInteraction = 1u << 1,
  BeginFromCurrentState = 1u << 2,
  CurveEaseInOut = 0,
  CurveEaseIn = 1u << 16,
  CurveEaseOut = 2u << 16,
  CurveLinear = 3u << 16,
};
constexpr AnimationOptions operator|(AnimationOptions a, AnimationOptions b) {
  return static_cast<AnimationOptions>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool hasOption(AnimationOptions set, AnimationOptions option) {
  return (static_cast<unsigned>(set) & static_cast<unsigned>(option)) == static_cast<unsigned>(option);
}

// The animatable values of a view at one moment.
struct ViewState {
  Rect bounds;
  Point center;
  AffineTransform transform;
  double alpha = 1;
  Color backgroundColor;
};

// One view changed inside a block: where it started. Where it ends is the
// view's own (model) values. The centre runs on a straight line, or along the
// cubic curve through `centerControls` when the block moved it on one.
struct AnimatedChange {
  std::weak_ptr<View> view;
  ViewState from;
  std::optional<std::array<Point, 2>> centerControls;
};

// What one animation block did, for whoever draws in between.
struct Animation {
  fnd::Duration duration{0};
  fnd::Duration delay{0};
  AnimationOptions options = AnimationOptions::None;
  // A spring in place of the curve when the damping ratio is above 0.
  double springDamping = 0;
  double springVelocity = 0;
  fnd::TimePoint start;
  std::vector<AnimatedChange> changes;
};

using AnimationCompletion = std::function<void(bool finished)>;

// Runs `changes` at once, so every value set there reads its final value right
// away; `completion` runs on the main queue `delay + duration` (seconds) after
// now on its clock, never inside this call. Blocks nest: a change belongs to
// the innermost block and each block completes after its own time.
void animate(double duration, const std::function<void()>& changes, AnimationCompletion completion = {});
void animate(double duration, double delay, AnimationOptions options, const std::function<void()>& changes,
             AnimationCompletion completion = {});

// Inside an animation block: the view's centre goes to `end` along the cubic
// curve from where it is through `control1` and `control2` (a key-frame path
// of its position), at the block's pace and curve. Outside a block it is set at once.
void moveCenterAlongCurve(View& view, Point control1, Point control2, Point end);

// The same with a spring in place of the options' curve: `damping` the
// damping ratio (0 < damping <= 1; below 1 it overshoots and swings back),
// `velocity` the starting speed in whole distances a second. It settles at
// its place when the duration ends.
void animateWithSpring(double duration, double delay, double damping, double velocity, AnimationOptions options,
                       const std::function<void()>& changes, AnimationCompletion completion = {});

// Told of every block that changed something, when the block ends; the
// renderer can interpolate from these. Returns the previous observer.
using AnimationObserver = std::function<void(const Animation&)>;
AnimationObserver setAnimationObserver(AnimationObserver observer);

// Whether a block is open: changes made now are animated.
bool isAnimating();

// What the renderer draws. Each value a block changed runs from where it was
// (or from where a running animation of it has got to) to the view's model
// value, over the block's delay and duration on the main queue's clock, with
// the block's curve; values set outside a block show at once.
//
// The view's values as they show at `now`: the model values with each
// running animation's in-between value in place.
ViewState presentationState(const View& view, fnd::TimePoint now);
// Whether some view has a value still running at `now`, so a window on screen
// keeps drawing frames. Forgets the animations that have ended.
bool hasRunningAnimations(fnd::TimePoint now);
// The eased fraction for a linear one `t` (0...1) under the options' curve.
double animationCurveValue(AnimationOptions options, double t);
// The spring's fraction at linear time `t` (0...1) of a `duration`-second
// block; 1 from t = 1 on.
double springCurveValue(double damping, double velocity, double duration, double t);

namespace detail {
// Views call this before an animatable value changes.
void willChange(View& view, const ViewState& from);
// A view going away takes its running animations with it.
void forgetAnimations(const View& view);
// The clock animations run on from now: one that differs from the last ends every animation.
void animationsOnClock(const fnd::Clock& clock);
}  // namespace detail

}  // namespace ui
