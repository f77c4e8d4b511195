#include "platform/ui/Animation.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <numbers>
#include <unordered_map>

#include "platform/foundation/MainQueue.h"
#include "platform/ui/View.h"

namespace ui {
namespace {

struct OpenBlock {
  Animation record;
  std::vector<const View*> seen;
};

// Blocks run on the main thread only, so plain statics do.
std::vector<OpenBlock>& openBlocks() {
  static std::vector<OpenBlock> blocks;
  return blocks;
}

AnimationObserver& observer() {
  static AnimationObserver current;
  return current;
}

// ---- What the renderer draws in between

enum class Property { Bounds, Center, Transform, Alpha, Background };
constexpr Property kProperties[] = {Property::Bounds, Property::Center, Property::Transform, Property::Alpha,
                                    Property::Background};

// One value of one view on its way from `from` to the view's model value.
struct Track {
  Property property;
  ViewState from;  // only `property` of it counts
  fnd::TimePoint begin;
  fnd::Duration duration;
  AnimationOptions options;
  fnd::TimePoint made;  // when the block closed
  std::optional<std::array<Point, 2>> centerControls;  // a curved path of the centre
  double springDamping = 0;
  double springVelocity = 0;

  double eased(double f) const {
    if (springDamping > 0) {
      return springCurveValue(springDamping, springVelocity, std::chrono::duration<double>(duration).count(), f);
    }
    return animationCurveValue(options, f);
  }

  // A time before the track was made is another clock's (a fresh one in the old one's place).
  bool endedAt(fnd::TimePoint now) const { return now >= begin + duration || now < made; }
};

// By view; a view's destructor takes its entry out, so the keys never dangle.
// Never destroyed: views held by statics die after it would. Guarded by
// tracksMutex(): the last reference to a view may go on another thread.
std::unordered_map<const View*, std::vector<Track>>& tracks() {
  static auto* all = new std::unordered_map<const View*, std::vector<Track>>;
  return *all;
}

std::mutex& tracksMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

ViewState modelState(const View& view) {
  return {view.bounds(), view.center(), view.transform(), view.alpha(), view.backgroundColor()};
}

bool differs(const ViewState& a, const ViewState& b, Property p) {
  switch (p) {
    case Property::Bounds:
      return a.bounds != b.bounds;
    case Property::Center:
      return a.center != b.center;
    case Property::Transform:
      return a.transform != b.transform;
    case Property::Alpha:
      return a.alpha != b.alpha;
    case Property::Background:
      return a.backgroundColor != b.backgroundColor;
  }
  return false;
}

double mix(double a, double b, double f) { return a + (b - a) * f; }

// Turning, scaling and moving each go their own way, so a quarter turn stays
// the same size half way instead of shrinking through a blend of matrices.
AffineTransform mix(const AffineTransform& a, const AffineTransform& b, double f) {
  struct Parts {
    double angle, sx, sy, shear, tx, ty;
  };
  auto split = [](const AffineTransform& t, Parts& out) {
    const double sx = std::hypot(t.a, t.b);
    if (sx == 0) return false;
    const double angle = std::atan2(t.b, t.a);
    const double cs = std::cos(angle), sn = std::sin(angle);
    out = {angle, sx, -t.c * sn + t.d * cs, t.c * cs + t.d * sn, t.tx, t.ty};
    return true;
  };
  Parts pa{}, pb{};
  if (!split(a, pa) || !split(b, pb)) {
    return {mix(a.a, b.a, f), mix(a.b, b.b, f),   mix(a.c, b.c, f),
            mix(a.d, b.d, f), mix(a.tx, b.tx, f), mix(a.ty, b.ty, f)};
  }
  double turn = pb.angle - pa.angle;
  if (turn > std::numbers::pi) turn -= 2 * std::numbers::pi;
  if (turn < -std::numbers::pi) turn += 2 * std::numbers::pi;
  const double angle = pa.angle + turn * f;
  const double sx = mix(pa.sx, pb.sx, f), sy = mix(pa.sy, pb.sy, f), shear = mix(pa.shear, pb.shear, f);
  const double cs = std::cos(angle), sn = std::sin(angle);
  return {sx * cs,
          sx * sn,
          shear * cs - sy * sn,
          shear * sn + sy * cs,
          mix(pa.tx, pb.tx, f),
          mix(pa.ty, pb.ty, f)};
}

// `state` holds the value the track runs to; it gets the value at eased fraction `f`.
void apply(const Track& track, double f, ViewState& state) {
  const ViewState& from = track.from;
  switch (track.property) {
    case Property::Bounds:
      state.bounds = {mix(from.bounds.x(), state.bounds.x(), f), mix(from.bounds.y(), state.bounds.y(), f),
                      mix(from.bounds.width(), state.bounds.width(), f),
                      mix(from.bounds.height(), state.bounds.height(), f)};
      break;
    case Property::Center:
      if (track.centerControls) {
        const auto& [c1, c2] = *track.centerControls;
        const double r = 1 - f;
        auto cubic = [&](double p0, double p1, double p2, double p3) {
          return r * r * r * p0 + 3 * r * r * f * p1 + 3 * r * f * f * p2 + f * f * f * p3;
        };
        state.center = {cubic(from.center.x, c1.x, c2.x, state.center.x),
                        cubic(from.center.y, c1.y, c2.y, state.center.y)};
      } else {
        state.center = {mix(from.center.x, state.center.x, f), mix(from.center.y, state.center.y, f)};
      }
      break;
    case Property::Transform:
      state.transform = mix(from.transform, state.transform, f);
      break;
    case Property::Alpha:
      state.alpha = mix(from.alpha, state.alpha, f);
      break;
    case Property::Background: {
      const Color& a = from.backgroundColor;
      Color& b = state.backgroundColor;
      b = {mix(a.red, b.red, f), mix(a.green, b.green, f), mix(a.blue, b.blue, f), mix(a.alpha, b.alpha, f)};
      break;
    }
  }
}

// The running tracks laid over `state` (the values they run to).
void applyRunning(const std::vector<Track>& list, fnd::TimePoint now, ViewState& state) {
  for (const Track& track : list) {
    if (track.endedAt(now)) continue;
    double f = 0;
    if (now >= track.begin && track.duration.count() > 0) {
      f = static_cast<double>((now - track.begin).count()) / static_cast<double>(track.duration.count());
    }
    apply(track, track.eased(std::clamp(f, 0.0, 1.0)), state);
  }
}

// The clock the tracks' times are on.
const fnd::Clock*& tracksClock() {
  static const fnd::Clock* clock = nullptr;
  return clock;
}

// Called as a block closes: its changes start running from what showed just before.
void startTracks(const Animation& record, const fnd::Clock& clock) {
  detail::animationsOnClock(clock);
  if ((record.delay + record.duration).count() <= 0) return;
  const fnd::TimePoint now = clock.now();
  // Held until the lock is let go: a last reference dropped under it would
  // run the view's destructor, which takes the lock too.
  std::vector<std::shared_ptr<View>> views;
  views.reserve(record.changes.size());
  for (const AnimatedChange& change : record.changes) views.push_back(change.view.lock());
  std::lock_guard lock(tracksMutex());
  auto& all = tracks();
  for (std::size_t i = 0; i < record.changes.size(); ++i) {
    const AnimatedChange& change = record.changes[i];
    const auto& view = views[i];
    if (!view) continue;  // a view still being built is not on screen
    const ViewState model = modelState(*view);
    auto& list = all[view.get()];
    std::erase_if(list, [now](const Track& t) { return t.endedAt(now); });
    // A value caught mid-way goes on from where it has got to.
    ViewState shown = change.from;
    applyRunning(list, now, shown);
    for (Property p : kProperties) {
      if (!differs(change.from, model, p)) continue;
      std::erase_if(list, [p](const Track& t) { return t.property == p; });
      list.push_back({p, shown, record.start + record.delay, record.duration, record.options, now,
                      p == Property::Center ? change.centerControls : std::nullopt, record.springDamping,
                      record.springVelocity});
    }
    if (list.empty()) all.erase(view.get());
  }
}

fnd::Duration toDuration(double seconds) {
  if (!(seconds > 0)) return fnd::Duration{0};  // also catches NaN
  return fnd::Duration{static_cast<fnd::Duration::rep>(std::llround(seconds * 1000))};
}

}  // namespace

void animate(double duration, const std::function<void()>& changes, AnimationCompletion completion) {
  animate(duration, 0, AnimationOptions::None, changes, std::move(completion));
}

void animate(double duration, double delay, AnimationOptions options, const std::function<void()>& changes,
             AnimationCompletion completion) {
  animateWithSpring(duration, delay, 0, 0, options, changes, std::move(completion));
}

void animateWithSpring(double duration, double delay, double damping, double velocity, AnimationOptions options,
                       const std::function<void()>& changes, AnimationCompletion completion) {
  auto queue = fnd::MainQueue::main();
  OpenBlock block;
  block.record.duration = toDuration(duration);
  block.record.delay = toDuration(delay);
  block.record.options = options;
  block.record.springDamping = std::isfinite(damping) && damping > 0 ? std::min(damping, 1.0) : 0;
  block.record.springVelocity = std::isfinite(velocity) ? velocity : 0;
  block.record.start = queue->clock().now();
  auto& blocks = openBlocks();
  blocks.push_back(std::move(block));
  // The block closes even when the changes throw, so later changes are not taken for animated ones.
  struct Close {
    std::vector<OpenBlock>& blocks;
    ~Close() { blocks.pop_back(); }
  };
  Animation finished;
  {
    Close close{blocks};
    if (changes) changes();
    finished = std::move(blocks.back().record);
  }
  if (!finished.changes.empty()) startTracks(finished, queue->clock());
  if (!finished.changes.empty() && observer()) observer()(finished);
  if (completion) {
    queue->postAfter(finished.delay + finished.duration,
                     [completion = std::move(completion)] { completion(true); });
  }
}

void moveCenterAlongCurve(View& view, Point control1, Point control2, Point end) {
  view.setCenter(end);
  auto& blocks = openBlocks();
  if (blocks.empty()) return;
  for (AnimatedChange& change : blocks.back().record.changes) {
    if (change.view.lock().get() == &view) change.centerControls = std::array<Point, 2>{control1, control2};
  }
}

AnimationObserver setAnimationObserver(AnimationObserver next) {
  AnimationObserver previous = std::move(observer());
  observer() = std::move(next);
  return previous;
}

bool isAnimating() { return !openBlocks().empty(); }

ViewState presentationState(const View& view, fnd::TimePoint now) {
  ViewState state = modelState(view);
  std::lock_guard lock(tracksMutex());
  auto& all = tracks();
  if (all.empty()) return state;
  if (auto it = all.find(&view); it != all.end()) applyRunning(it->second, now, state);
  return state;
}

bool hasRunningAnimations(fnd::TimePoint now) {
  std::lock_guard lock(tracksMutex());
  auto& all = tracks();
  for (auto it = all.begin(); it != all.end();) {
    std::erase_if(it->second, [now](const Track& t) { return t.endedAt(now); });
    it = it->second.empty() ? all.erase(it) : std::next(it);
  }
  return !all.empty();
}

double animationCurveValue(AnimationOptions options, double t) {
  t = std::clamp(t, 0.0, 1.0);
  // The platform's cubic curves through (0, 0), (x1, y1), (x2, y2), (1, 1).
  double x1 = 0.42, y1 = 0, x2 = 0.58, y2 = 1;
  switch ((static_cast<unsigned>(options) >> 16) & 0xF) {
    case 1:  // ease in
      x2 = 1;
      break;
    case 2:  // ease out
      x1 = 0;
      break;
    case 3:
      return t;
    default:
      break;
  }
  auto bezier = [](double p1, double p2, double s) {
    const double r = 1 - s;
    return 3 * r * r * s * p1 + 3 * r * s * s * p2 + s * s * s;
  };
  // x grows with s on these curves: halve the interval to find the s that gives x = t.
  double lo = 0, hi = 1;
  for (int i = 0; i < 40; ++i) {
    const double mid = (lo + hi) / 2;
    (bezier(x1, x2, mid) < t ? lo : hi) = mid;
  }
  return bezier(y1, y2, (lo + hi) / 2);
}

double springCurveValue(double damping, double velocity, double duration, double t) {
  if (!(t < 1)) return 1;
  if (!(t > 0) || !(duration > 0)) return 0;
  // A damped spring from 0 to 1, stiff enough to come within a thousandth of
  // its place by the end of the block.
  const double zeta = std::clamp(damping, 0.01, 1.0);
  const double omega = std::log(1000.0) / (zeta * duration);
  const double seconds = t * duration;
  const double decay = std::exp(-zeta * omega * seconds);
  if (zeta >= 1) return 1 - decay * (1 + (omega - velocity) * seconds);
  const double wd = omega * std::sqrt(1 - zeta * zeta);
  return 1 - decay * (std::cos(wd * seconds) + (zeta * omega - velocity) / wd * std::sin(wd * seconds));
}

namespace detail {

void animationsOnClock(const fnd::Clock& clock) {
  // Times on another clock (a test's queue that has gone) mean nothing on this one.
  std::lock_guard lock(tracksMutex());
  if (tracksClock() == &clock) return;
  tracks().clear();
  tracksClock() = &clock;
}

void forgetAnimations(const View& view) {
  std::lock_guard lock(tracksMutex());
  auto& all = tracks();
  if (!all.empty()) all.erase(&view);
}

void willChange(View& view, const ViewState& from) {
  auto& blocks = openBlocks();
  if (blocks.empty()) return;
  OpenBlock& block = blocks.back();
  for (const View* v : block.seen) {
    if (v == &view) return;  // the first value in the block is where it starts
  }
  block.seen.push_back(&view);
  block.record.changes.push_back({view.weak_from_this(), from, std::nullopt});
}

}  // namespace detail
}  // namespace ui
