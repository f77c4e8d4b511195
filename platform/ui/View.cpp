#include "platform/ui/View.h"

#include <algorithm>

#include "platform/foundation/MainQueue.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"

namespace ui {
namespace {

// Views marked for layout wait here for the end of the main queue's turn.
// The observer is put on whichever queue is the main one when a view is
// marked, so a test's fresh queue gets its own.
class LayoutScheduler {
 public:
  static LayoutScheduler& instance() {
    // Never destroyed: a queue that outlives statics may still call the observer.
    static auto* scheduler = new LayoutScheduler;
    return *scheduler;
  }

  void mark(View& view) {
    auto queue = fnd::MainQueue::main();
    if (queue.get() != queue_.lock().get()) {
      if (auto old = queue_.lock()) old->removeTurnObserver(observer_);
      pending_.clear();
      wakeupPosted_ = false;
      queue_ = queue;
      observer_ = queue->addTurnObserver([this] { runPass(); });
    }
    pending_.push_back(view.weak_from_this());
    if (!wakeupPosted_) {
      // Observers run after a turn that ran something; this makes sure there is one.
      wakeupPosted_ = true;
      queue->post([] {});
    }
  }

 private:
  void runPass() {
    wakeupPosted_ = false;
    std::vector<std::weak_ptr<View>> marked;
    marked.swap(pending_);
    std::vector<std::shared_ptr<View>> roots;
    for (auto& weak : marked) {
      auto view = weak.lock();
      if (!view) continue;
      while (auto parent = view->superview()) view = parent;
      if (std::find(roots.begin(), roots.end(), view) == roots.end()) roots.push_back(view);
    }
    for (auto& root : roots) root->layoutIfNeeded();
  }

  std::weak_ptr<fnd::MainQueue> queue_;
  fnd::MainQueue::ObserverId observer_ = 0;
  std::vector<std::weak_ptr<View>> pending_;
  bool wakeupPosted_ = false;
};

std::uint64_t& generation() {
  static std::uint64_t count = 0;
  return count;
}

}  // namespace

std::uint64_t displayGeneration() { return generation(); }

void invalidateDisplay() { ++generation(); }

void View::setNeedsDisplay() const { ++generation(); }

View::View(const Rect& frame) {
  bounds_ = {0, 0, frame.width(), frame.height()};
  center_ = frame.center();
}

View::~View() {
  detail::forgetAnimations(*this);
  for (auto& sub : subviews_) sub->superview_ = nullptr;
}

Rect View::frame() const {
  Rect local{-bounds_.width() / 2, -bounds_.height() / 2, bounds_.width(), bounds_.height()};
  return transform_.apply(local).offset(center_.x, center_.y);
}

void View::setFrame(const Rect& frame) {
  if (frame == this->frame()) return;
  Rect f = frame.standardized();
  willChangeAnimatable();
  center_ = f.center();
  if (transform_.isIdentity() && f.size != bounds_.size) {
    bounds_.size = f.size;
    setNeedsLayout();
  }
}

void View::setBounds(const Rect& bounds) {
  if (bounds == bounds_) return;
  willChangeAnimatable();
  bool resized = bounds.size != bounds_.size;
  bounds_ = bounds;
  if (resized) setNeedsLayout();
}

void View::setCenter(Point center) {
  if (center == center_) return;
  willChangeAnimatable();
  center_ = center;
}

void View::setTransform(const AffineTransform& transform) {
  if (transform == transform_) return;
  willChangeAnimatable();
  transform_ = transform;
}

void View::setAlpha(double alpha) {
  alpha = std::clamp(alpha, 0.0, 1.0);
  if (alpha == alpha_) return;
  willChangeAnimatable();
  alpha_ = alpha;
}

void View::setBackgroundColor(const Color& color) {
  if (color == backgroundColor_) return;
  willChangeAnimatable();
  backgroundColor_ = color;
}

void View::willChangeAnimatable() {
  setNeedsDisplay();
  if (isAnimating()) detail::willChange(*this, {bounds_, center_, transform_, alpha_, backgroundColor_});
}

void View::setHidden(bool hidden) {
  if (hidden == hidden_) return;
  hidden_ = hidden;
  setNeedsDisplay();
}

void View::setClipsToBounds(bool clips) {
  if (clips == clipsToBounds_) return;
  clipsToBounds_ = clips;
  setNeedsDisplay();
}

void View::setCornerRadius(double radius) {
  cornerRadius_ = radius < 0 ? 0 : radius;
  setNeedsDisplay();
}

void View::setBorderWidth(double width) {
  borderWidth_ = width < 0 ? 0 : width;
  setNeedsDisplay();
}

void View::setBorderColor(const Color& color) {
  borderColor_ = color;
  setNeedsDisplay();
}

// The tree.

void View::addSubview(const std::shared_ptr<View>& view) { insertSubview(view, subviews_.size()); }

void View::insertSubview(const std::shared_ptr<View>& view, std::size_t index) {
  if (!view || view.get() == this) return;
  // Adding an ancestor would make a cycle that owns itself.
  if (isDescendantOf(*view)) return;
  if (view->superview_ == this) {
    // Moving within this view: the index counts the other subviews.
    subviews_.erase(std::find(subviews_.begin(), subviews_.end(), view));
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(std::min(index, subviews_.size())),
                     view);
    setNeedsDisplay();
    return;
  }
  view->detach();
  attach(view, index);
}

std::size_t View::indexAmongOthers(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling,
                                   bool above) const {
  std::size_t i = 0;
  for (const auto& sub : subviews_) {
    if (sub == view) continue;
    if (sub == sibling) return above ? i + 1 : i;
    ++i;
  }
  return above ? i : 0;
}

void View::insertSubviewBelow(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling) {
  if (view == sibling) return;
  insertSubview(view, indexAmongOthers(view, sibling, false));
}

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling) {
  if (view == sibling) return;
  insertSubview(view, indexAmongOthers(view, sibling, true));
}

void View::bringSubviewToFront(const std::shared_ptr<View>& view) {
  if (view && view->superview_ == this) insertSubview(view, subviews_.size());
}

void View::sendSubviewToBack(const std::shared_ptr<View>& view) {
  if (view && view->superview_ == this) insertSubview(view, 0);
}

void View::removeFromSuperview() {
  if (!superview_) return;
  auto self = shared_from_this();  // the superview may hold the last reference
  detach();
  didMoveToSuperview();
}

void View::detach() {
  View* parent = superview_;
  if (!parent) return;
  auto& siblings = parent->subviews_;
  auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& v) { return v.get() == this; });
  auto keep = *it;
  siblings.erase(it);
  superview_ = nullptr;
  parent->setNeedsLayout();
  setNeedsDisplay();
}

void View::attach(const std::shared_ptr<View>& view, std::size_t index) {
  subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(std::min(index, subviews_.size())), view);
  view->superview_ = this;
  setNeedsDisplay();
  setNeedsLayout();
  view->setNeedsLayout();
  view->didMoveToSuperview();
}

bool View::isDescendantOf(const View& view) const {
  for (const View* v = this; v; v = v->superview_) {
    if (v == &view) return true;
  }
  return false;
}

const View* View::root() const {
  const View* v = this;
  while (v->superview_) v = v->superview_;
  return v;
}

std::shared_ptr<Window> View::window() const {
  auto top = std::const_pointer_cast<View>(root()->weak_from_this().lock());
  return std::dynamic_pointer_cast<Window>(top);
}

std::shared_ptr<View> View::viewWithTag(int tag) {
  if (tag_ == tag) return shared_from_this();
  for (auto& sub : subviews_) {
    if (auto found = sub->viewWithTag(tag)) return found;
  }
  return nullptr;
}

// The responder chain.

std::shared_ptr<Responder> View::nextResponder() const {
  if (auto controller = owningController_.lock()) return controller;
  return superview();
}

bool View::endEditing(bool force) {
  auto current = Responder::currentFirstResponder();
  auto view = std::dynamic_pointer_cast<View>(current);
  if (!view || !view->isDescendantOf(*this)) return !current || !view;
  if (force) return Responder::forceResignFirstResponder();
  return current->resignFirstResponder();
}

// Conversions. A point in the bounds maps to the superview by moving the
// bounds' middle to the origin, applying the transform, then moving to center.

Point View::toSuperview(Point p) const {
  Point m = bounds_.center();
  Point t = transform_.apply(Point{p.x - m.x, p.y - m.y});
  return {t.x + center_.x, t.y + center_.y};
}

Point View::fromSuperview(Point p) const {
  Point m = bounds_.center();
  Point t = transform_.inverted().apply(Point{p.x - center_.x, p.y - center_.y});
  return {t.x + m.x, t.y + m.y};
}

Point View::convertPoint(Point point, const View* toView) const {
  if (toView == this) return point;
  // Up to the top of this tree, then down to the target.
  const View* v = this;
  while (const View* parent = v->superview_) {
    if (parent == toView) return v->toSuperview(point);
    point = v->toSuperview(point);
    v = parent;
  }
  if (!toView) return point;
  return toView->convertPointFrom(point, nullptr);
}

Point View::convertPointFrom(Point point, const View* fromView) const {
  if (fromView == this) return point;
  if (fromView) point = fromView->convertPoint(point, nullptr);
  std::vector<const View*> chain;
  for (const View* v = this; v->superview_; v = v->superview_) chain.push_back(v);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) point = (*it)->fromSuperview(point);
  return point;
}

Rect View::convertRect(const Rect& rect, const View* toView) const {
  return boundingRectOfMappedCorners(rect, [&](Point p) { return convertPoint(p, toView); });
}

Rect View::convertRectFrom(const Rect& rect, const View* fromView) const {
  return boundingRectOfMappedCorners(rect, [&](Point p) { return convertPointFrom(p, fromView); });
}

// Hit testing.

bool View::pointInside(Point point) const { return bounds_.contains(point); }

std::shared_ptr<View> View::hitTest(Point point) {
  if (hidden_ || alpha_ < 0.01 || !userInteractionEnabled_ || !pointInside(point)) return nullptr;
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    const auto& sub = *it;
    if (auto hit = sub->hitTest(sub->fromSuperview(point))) return hit;
  }
  return shared_from_this();
}

// Layout.

void View::setNeedsLayout() {
  bool wasMarked = needsLayout_;
  needsLayout_ = true;
  if (wasMarked) return;
  // A view not held by a shared_ptr (being built) is laid out when it is added.
  if (!weak_from_this().expired()) LayoutScheduler::instance().mark(*this);
}

void View::layoutIfNeeded() {
  auto self = shared_from_this_or_null();  // layoutSubviews may remove this view
  if (needsLayout_) {
    needsLayout_ = false;
    auto owner = owningController_.lock();
    auto* observer = dynamic_cast<LayoutObserver*>(owner.get());
    if (observer) observer->viewWillLayoutSubviews();
    // Layout may set what drawContent reads without asking for a redraw.
    setNeedsDisplay();
    layoutSubviews();
    if (observer) observer->viewDidLayoutSubviews();
  }
  // A copy: layout may add or remove subviews.
  auto subs = subviews_;
  for (auto& sub : subs) {
    if (sub->superview_ == this) sub->layoutIfNeeded();
  }
}

Size View::sizeThatFits(Size) const { return bounds_.size; }

void View::sizeToFit() {
  Rect f = frame();
  Size fitted = sizeThatFits(f.size);
  setFrame({f.origin, fitted});
}

}  // namespace ui
