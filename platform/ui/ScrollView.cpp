#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Canvas.h"
#include "platform/ui/RefreshControl.h"

namespace ui {

namespace {

double clampTo(double v, double lo, double hi) { return std::max(lo, std::min(v, hi)); }

// A finger dragging past the end moves the content half as far.
double band(double v, double lo, double hi) {
  if (v < lo) return lo - (lo - v) / 2;
  if (v > hi) return hi + (v - hi) / 2;
  return v;
}

double easeOut(double t) { return 1 - (1 - t) * (1 - t) * (1 - t); }

double millis(fnd::Duration d) { return static_cast<double>(d.count()); }

fnd::TimePoint now() { return fnd::MainQueue::main()->clock().now(); }

// The refresh parts' hooks are the component's, which lets the scroll view in.
RefreshComponent& part(RefreshComponent& c) { return c; }

}  // namespace

// A finger landing on moving content stops it; that touch then only holds
// the content (lists do not take it as a tap on a row).
class ScrollView::Pan : public PanGestureRecognizer {
 protected:
  void touchesBegan(const TouchSet& touches, const Event& event) override {
    if (auto v = std::dynamic_pointer_cast<ScrollView>(view());
        v && activeTouches().size() == touches.size()) {
      v->touchStoppedMotion_ = v->motion_ == Motion::Deceleration || v->motion_ == Motion::Snap;
      if (v->touchStoppedMotion_) v->stopScrolling();
    }
    PanGestureRecognizer::touchesBegan(touches, event);
  }
};

// The scroll view's own recognisers ask it whether to begin; the two may run together.
class ScrollView::RecognizerDelegate : public GestureRecognizerDelegate {
 public:
  explicit RecognizerDelegate(ScrollView& owner) : owner_(owner) {}

  bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) override {
    if (&recognizer == owner_.pan_.get())
      return owner_.shouldBeginPan(owner_.pan_->translationInView(&owner_));
    if (&recognizer == owner_.pinch_.get()) {
      auto d = owner_.delegate();
      return owner_.maximumZoomScale_ > owner_.minimumZoomScale_ && d &&
             d->viewForZoomingInScrollView(owner_);
    }
    return true;
  }
  bool gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer& a, GestureRecognizer& b) override {
    auto own = [&](GestureRecognizer& r) { return &r == owner_.pan_.get() || &r == owner_.pinch_.get(); };
    return own(a) && own(b);
  }

 private:
  ScrollView& owner_;
};

ScrollView::ScrollView() { setUp(); }

ScrollView::ScrollView(const Rect& frame) : View(frame) { setUp(); }

ScrollView::~ScrollView() { timer_.cancel(); }

void ScrollView::setUp() {
  pan_ = std::make_shared<Pan>();
  pinch_ = std::make_shared<PinchGestureRecognizer>();
  recognizerDelegate_ = std::make_shared<RecognizerDelegate>(*this);
  pan_->setDelegate(recognizerDelegate_);
  pinch_->setDelegate(recognizerDelegate_);
  // Through the recogniser's view, so a recogniser that outlives this view does nothing.
  pan_->addTarget([](GestureRecognizer& r) {
    if (auto view = std::dynamic_pointer_cast<ScrollView>(r.view())) {
      view->handlePan(static_cast<PanGestureRecognizer&>(r));
    }
  });
  pinch_->addTarget([](GestureRecognizer& r) {
    if (auto view = std::dynamic_pointer_cast<ScrollView>(r.view())) {
      view->handlePinch(static_cast<PinchGestureRecognizer&>(r));
    }
  });
  setClipsToBounds(true);
}

// Recognisers can only join a view that a shared_ptr holds, so they are
// attached once the view is placed in a tree. The superview may still be in
// its constructor then (a page area making its pager): the scroll view itself
// is held already, and that is all the recognisers need.
void ScrollView::attachRecognizers() {
  if (pan_->view().get() != this) addGestureRecognizer(pan_);
  if (pinch_->view().get() != this) addGestureRecognizer(pinch_);
}

void ScrollView::didMoveToSuperview() {
  View::didMoveToSuperview();
  if (hasSuperview() && !weak_from_this().expired()) attachRecognizers();
}

void ScrollView::setContentSize(Size size) {
  setNeedsDisplay();
  if (size == contentSize_) return;
  contentSize_ = size;
  if (footer_) part(*footer_).scrollViewContentSizeDidChange();
  if (header_) part(*header_).scrollViewContentSizeDidChange();
}

void ScrollView::setContentOffset(Point offset) {
  if (offset == contentOffset()) return;
  Rect b = bounds();
  b.origin = offset;
  setBounds(b);
  contentOffsetDidChange();
  if (!offsetObservers_.empty()) {
    // A copy: an observer may remove itself or others while told.
    const auto observers = offsetObservers_;
    for (const auto& [token, observer] : observers) {
      const bool stillThere = std::any_of(offsetObservers_.begin(), offsetObservers_.end(),
                                          [token = token](const auto& entry) { return entry.first == token; });
      if (stillThere) (*observer)(offset);
    }
  }
  if (header_) part(*header_).scrollViewDidScroll();
  if (footer_) part(*footer_).scrollViewDidScroll();
  if (auto d = delegate()) d->scrollViewDidScroll(*this);
}

ScrollView::ObserverToken ScrollView::addOffsetObserver(OffsetObserver observer) {
  const ObserverToken token = nextObserverToken_++;
  offsetObservers_.emplace_back(token, std::make_shared<OffsetObserver>(std::move(observer)));
  return token;
}

void ScrollView::removeOffsetObserver(ObserverToken token) {
  std::erase_if(offsetObservers_, [token](const auto& entry) { return entry.first == token; });
}

void ScrollView::setContentOffset(Point offset, bool animated) {
  if (!animated) {
    stopScrolling();
    setContentOffset(offset);
    return;
  }
  if (offset == contentOffset()) return;
  startTimedMove(offset, Motion::Animation);
}

void ScrollView::setContentInset(const EdgeInsets& insets) {
  contentInset_ = insets;
  setNeedsDisplay();
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
  Point o = contentOffset();
  Size s = bounds().size;
  auto fit = [](double pos, double len, double lo, double hi) {
    if (lo < pos) return lo;
    if (hi > pos + len) return std::min(lo, hi - len);
    return pos;
  };
  Point target{fit(o.x, s.width, rect.minX(), rect.maxX()), fit(o.y, s.height, rect.minY(), rect.maxY())};
  setContentOffset(clampedOffset(target), animated);
}

Point ScrollView::minimumContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

Point ScrollView::maximumContentOffset() const {
  Point lo = minimumContentOffset();
  return {std::max(lo.x, contentSize_.width + contentInset_.right - bounds().width()),
          std::max(lo.y, contentSize_.height + contentInset_.bottom - bounds().height())};
}

Point ScrollView::clampedOffset(Point offset) const {
  Point lo = minimumContentOffset(), hi = maximumContentOffset();
  return {clampTo(offset.x, lo.x, hi.x), clampTo(offset.y, lo.y, hi.y)};
}

Point ScrollView::rubberBanded(Point offset) const {
  if (!bounces_) return clampedOffset(offset);
  Point lo = minimumContentOffset(), hi = maximumContentOffset();
  return {band(offset.x, lo.x, hi.x), band(offset.y, lo.y, hi.y)};
}

bool ScrollView::canScrollHorizontally() const {
  if (!scrollEnabled_) return false;
  if (contentSize_.width + contentInset_.left + contentInset_.right > bounds().width()) return true;
  return alwaysBounceHorizontal_ && bounces_;
}

bool ScrollView::canScrollVertically() const {
  if (!scrollEnabled_) return false;
  if (contentSize_.height + contentInset_.top + contentInset_.bottom > bounds().height()) return true;
  return alwaysBounceVertical_ && bounces_;
}

void ScrollView::setScrollEnabled(bool enabled) {
  scrollEnabled_ = enabled;
  pan_->setEnabled(enabled);
}

bool ScrollView::isTracking() const {
  auto s = pan_->state();
  return dragging_ || (s == GestureRecognizer::State::Possible && pan_->numberOfTouches() > 0);
}

// Inside another scroll view the inner one takes a drag only while it can
// still move that way, so a zoomed page scrolls to its edge and then the
// pager behind it turns the page.
bool ScrollView::shouldBeginPan(Point translation) const {
  bool h = canScrollHorizontally(), v = canScrollVertically();
  if (!h && !v) return false;
  bool nested = false;
  for (auto p = superview(); p; p = p->superview()) {
    if (p->isKindOf<ScrollView>()) {
      nested = true;
      break;
    }
  }
  if (!nested) return true;
  constexpr double kEdge = 0.5;
  Point o = contentOffset(), lo = minimumContentOffset(), hi = maximumContentOffset();
  if (std::fabs(translation.x) >= std::fabs(translation.y)) {
    if (!h) return false;
    return translation.x < 0 ? o.x < hi.x - kEdge : o.x > lo.x + kEdge;
  }
  if (!v) return false;
  return translation.y < 0 ? o.y < hi.y - kEdge : o.y > lo.y + kEdge;
}

void ScrollView::handlePan(PanGestureRecognizer& pan) {
  using State = GestureRecognizer::State;
  switch (pan.state()) {
    case State::Began: {
      stopScrolling();
      decelerating_ = false;
      dragging_ = true;
      dragStartOffset_ = contentOffset();
      if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
      [[fallthrough]];
    }
    case State::Changed: {
      if (zooming_) return;
      Point t = pan.translationInView(this);
      Point target = dragStartOffset_;
      if (canScrollHorizontally()) target.x -= t.x;
      if (canScrollVertically()) target.y -= t.y;
      setContentOffset(rubberBanded(target));
      break;
    }
    case State::Ended:
    case State::Cancelled: {
      if (!dragging_) return;
      Point v = pan.velocityInView(this);
      Point velocity{canScrollHorizontally() ? -v.x : 0, canScrollVertically() ? -v.y : 0};
      // The refresh parts hear of the release while the drag still counts,
      // so a header that begins now lets the bounce settle on its inset.
      notifyDragEnded();
      dragging_ = false;
      bool moves;
      Point target;
      if (pagingEnabled_) {
        target = pagingTarget(velocity);
        moves = target != contentOffset();
      } else {
        Point c = clampedOffset(contentOffset());
        moves = c != contentOffset() || std::hypot(velocity.x, velocity.y) > 10;
      }
      decelerating_ = moves;
      if (auto d = delegate()) d->scrollViewDidEndDragging(*this, moves);
      if (!moves || !decelerating_) return;
      if (pagingEnabled_) {
        startTimedMove(target, Motion::Snap);
      } else {
        startDeceleration(velocity);
      }
      break;
    }
    default:
      break;
  }
}

void ScrollView::notifyDragEnded() {
  if (header_) part(*header_).scrollViewDragDidEnd();
  if (footer_) part(*footer_).scrollViewDragDidEnd();
}

// Resting: the nearest page. Thrown: the next page in the throw's direction,
// never more than one page from where the drag began.
Point ScrollView::pagingTarget(Point velocity) const {
  Size page = bounds().size;
  Point lo = minimumContentOffset(), hi = maximumContentOffset();
  auto axis = [&](double offset, double start, double v, double size, double min, double max) {
    if (size <= 0) return offset;
    double pos = offset / size;
    double startPage = std::round(start / size);
    double target = std::round(pos);
    if (v > kPagingFlickVelocity) target = std::floor(pos) + 1;
    if (v < -kPagingFlickVelocity) target = std::ceil(pos) - 1;
    target = clampTo(target, startPage - 1, startPage + 1);
    return clampTo(target * size, min, max);
  };
  Point o = contentOffset();
  return {axis(o.x, dragStartOffset_.x, velocity.x, page.width, lo.x, hi.x),
          axis(o.y, dragStartOffset_.y, velocity.y, page.height, lo.y, hi.y)};
}

void ScrollView::stopScrolling() {
  timer_.cancel();
  motion_ = Motion::None;
  decelerating_ = false;
}

void ScrollView::startTimedMove(Point target, Motion motion) {
  timer_.cancel();
  motion_ = motion;
  motionFrom_ = contentOffset();
  motionTo_ = target;
  motionStart_ = lastFrame_ = now();
  decelerating_ = motion == Motion::Snap;
  timer_ = fnd::MainQueue::main()->postRepeating(kFrameInterval, [this] { frame(); });
}

void ScrollView::startDeceleration(Point velocity) {
  timer_.cancel();
  motion_ = Motion::Deceleration;
  velocity_ = velocity;
  motionStart_ = lastFrame_ = now();
  decelerating_ = true;
  timer_ = fnd::MainQueue::main()->postRepeating(kFrameInterval, [this] { frame(); });
}

void ScrollView::startZoomAnimation(double scale, Point offset) {
  timer_.cancel();
  motion_ = Motion::Zoom;
  if (auto d = delegate()) d->scrollViewWillBeginZooming(*this, d->viewForZoomingInScrollView(*this).get());
  zoomFrom_ = zoomScale_;
  zoomTo_ = scale;
  motionFrom_ = contentOffset();
  motionTo_ = offset;
  motionStart_ = lastFrame_ = now();
  timer_ = fnd::MainQueue::main()->postRepeating(kFrameInterval, [this] { frame(); });
}

void ScrollView::frame() {
  auto t = now();
  double dt = millis(t - lastFrame_);
  lastFrame_ = t;
  Motion motion = motion_;
  if (motion == Motion::None) {
    timer_.cancel();
    return;
  }
  if (motion == Motion::Deceleration) {
    Point p = contentOffset();
    Point lo = minimumContentOffset(), hi = maximumContentOffset();
    bool settled = true;
    auto step = [&](double& pos, double& v, double min, double max) {
      if (pos < min || pos > max) {
        // Out past an end: spring back to it.
        double limit = pos < min ? min : max;
        v = 0;
        pos = limit + (pos - limit) * std::exp(-dt / 60);
        if (std::fabs(pos - limit) < 0.5) {
          pos = limit;
        } else {
          settled = false;
        }
        return;
      }
      pos += v * dt / 1000;
      v *= std::pow(decelerationRate_, dt);
      if (pos < min || pos > max) {
        pos = clampTo(pos, min, max);
        v = 0;
      }
      if (std::fabs(v) > 5) settled = false;
    };
    step(p.x, velocity_.x, lo.x, hi.x);
    step(p.y, velocity_.y, lo.y, hi.y);
    setContentOffset(p);
    if (settled && motion_ == motion) finishMotion(motion);
    return;
  }
  double progress = std::min(1.0, millis(t - motionStart_) / millis(kScrollAnimationDuration));
  double e = progress >= 1 ? 1 : easeOut(progress);
  Point p = progress >= 1 ? motionTo_
                          : Point{motionFrom_.x + (motionTo_.x - motionFrom_.x) * e,
                                  motionFrom_.y + (motionTo_.y - motionFrom_.y) * e};
  if (motion == Motion::Zoom) {
    applyZoom(progress >= 1 ? zoomTo_ : zoomFrom_ + (zoomTo_ - zoomFrom_) * e, p);
  } else {
    setContentOffset(p);
  }
  if (progress >= 1 && motion_ == motion) finishMotion(motion);
}

void ScrollView::finishMotion(Motion motion) {
  timer_.cancel();
  motion_ = Motion::None;
  decelerating_ = false;
  auto d = delegate();
  if (!d) return;
  switch (motion) {
    case Motion::Animation:
      d->scrollViewDidEndScrollingAnimation(*this);
      break;
    case Motion::Deceleration:
    case Motion::Snap:
      d->scrollViewDidEndDecelerating(*this);
      break;
    case Motion::Zoom:
      d->scrollViewDidEndZooming(*this, d->viewForZoomingInScrollView(*this).get(), zoomScale_);
      break;
    case Motion::None:
      break;
  }
}

void ScrollView::applyZoom(double scale, Point offset) {
  auto d = delegate();
  auto view = d ? d->viewForZoomingInScrollView(*this) : nullptr;
  if (!view) return;
  zoomScale_ = scale;
  view->setTransform(AffineTransform::scaling(scale, scale));
  Size u = view->bounds().size;
  view->setCenter({u.width * scale / 2, u.height * scale / 2});
  setContentSize({u.width * scale, u.height * scale});
  setContentOffset(clampedOffset(offset));
  d->scrollViewDidZoom(*this);
}

void ScrollView::setZoomScale(double scale) { setZoomScale(scale, false); }

void ScrollView::setZoomScale(double scale, bool animated) {
  scale = clampTo(scale, minimumZoomScale_, std::max(minimumZoomScale_, maximumZoomScale_));
  Size s = bounds().size;
  Point o = contentOffset();
  double old = zoomScale_ > 0 ? zoomScale_ : 1;
  Point mid{(o.x + s.width / 2) / old, (o.y + s.height / 2) / old};
  Point offset{mid.x * scale - s.width / 2, mid.y * scale - s.height / 2};
  if (animated) {
    startZoomAnimation(scale, offset);
  } else {
    stopScrolling();
    applyZoom(scale, offset);
  }
}

void ScrollView::zoomToRect(const Rect& rect, bool animated) {
  Size s = bounds().size;
  Rect r = rect.standardized();
  if (r.width() <= 0 || r.height() <= 0) return;
  double scale = clampTo(std::min(s.width / r.width(), s.height / r.height()), minimumZoomScale_,
                         std::max(minimumZoomScale_, maximumZoomScale_));
  Point offset{r.midX() * scale - s.width / 2, r.midY() * scale - s.height / 2};
  if (animated) {
    startZoomAnimation(scale, offset);
  } else {
    stopScrolling();
    applyZoom(scale, offset);
  }
}

void ScrollView::handlePinch(PinchGestureRecognizer& pinch) {
  using State = GestureRecognizer::State;
  Point at = pinch.locationInView(this);
  Point o = contentOffset();
  Point onScreen{at.x - o.x, at.y - o.y};
  switch (pinch.state()) {
    case State::Began:
      stopScrolling();
      zooming_ = true;
      if (auto d = delegate())
        d->scrollViewWillBeginZooming(*this, d->viewForZoomingInScrollView(*this).get());
      pinchStartScale_ = zoomScale_;
      pinchAnchor_ = {at.x / zoomScale_, at.y / zoomScale_};
      break;
    case State::Changed: {
      double scale = clampTo(pinchStartScale_ * pinch.scale(), minimumZoomScale_,
                             std::max(minimumZoomScale_, maximumZoomScale_));
      applyZoom(scale, {pinchAnchor_.x * scale - onScreen.x, pinchAnchor_.y * scale - onScreen.y});
      break;
    }
    case State::Ended:
    case State::Cancelled: {
      zooming_ = false;
      if (auto d = delegate())
        d->scrollViewDidEndZooming(*this, d->viewForZoomingInScrollView(*this).get(), zoomScale_);
      break;
    }
    default:
      break;
  }
}

void ScrollView::setRefreshHeader(const std::shared_ptr<RefreshHeader>& header) {
  if (header_ == header) return;
  if (header_) part(*header_).detach();
  header_ = header;
  if (header_) {
    alwaysBounceVertical_ = true;
    part(*header_).attach(*this);
  }
}

void ScrollView::setRefreshFooter(const std::shared_ptr<RefreshFooter>& footer) {
  if (footer_ == footer) return;
  if (footer_) part(*footer_).detach();
  footer_ = footer;
  if (footer_) {
    alwaysBounceVertical_ = true;
    part(*footer_).attach(*this);
  }
}

void ScrollView::dataDidReload() {
  if (footer_) part(*footer_).scrollViewDataDidReload();
}

void ScrollView::drawContent(Canvas& canvas) const {
  // A thin indicator while the content moves, as a hint of where the view is.
  if (!(dragging_ || decelerating_) || !showsVerticalIndicator_) return;
  Size s = bounds().size;
  double total = contentSize_.height + contentInset_.top + contentInset_.bottom;
  if (total <= s.height || s.height <= 0) return;
  double length = std::max(36.0, s.height * s.height / total);
  double travel = s.height - length;
  double range = total - s.height;
  double pos = clampTo((contentOffset().y + contentInset_.top) / range, 0, 1) * travel;
  canvas.fillRoundedRect({contentOffset().x + s.width - 3.5, contentOffset().y + pos, 2.5, length}, 1.25,
                         Color::black().withAlpha(0.35));
}

}  // namespace ui
