#include "platform/ui/DrawerController.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Animation.h"
#include "platform/ui/GestureRecognizer.h"

namespace ui {
namespace {

std::shared_ptr<DrawerInterceptor>& installedInterceptor() {
  static std::shared_ptr<DrawerInterceptor> interceptor;
  return interceptor;
}

// Lets the recognisers begin only for what the masks allow now.
class DrawerGestureDelegate : public GestureRecognizerDelegate {
 public:
  explicit DrawerGestureDelegate(std::weak_ptr<DrawerController> drawer) : drawer_(std::move(drawer)) {}

  bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) override {
    auto drawer = drawer_.lock();
    auto view = drawer ? drawer->viewIfLoaded() : nullptr;
    if (!view) return false;
    if (&recognizer == drawer->tapGestureRecognizer().get()) {
      return drawer->closesOnTap(recognizer.locationInView(view));
    }
    auto& pan = static_cast<PanGestureRecognizer&>(recognizer);
    Point moved = pan.translationInView(view);
    // Mostly sideways drags only: vertical ones belong to the lists inside.
    if (std::abs(moved.x) <= std::abs(moved.y)) return false;
    Point now = pan.locationInView(view);
    return drawer->shouldBeginPan({now.x - moved.x, now.y - moved.y});
  }

 private:
  std::weak_ptr<DrawerController> drawer_;
};

}  // namespace

void DrawerInterceptor::panGestureCallback(DrawerController&, const DrawerPan&,
                                           const std::function<void()>& proceed) {
  proceed();
}

void DrawerInterceptor::setOpenSide(DrawerController&, DrawerSide, const std::function<void()>& proceed) {
  proceed();
}

std::shared_ptr<View> DrawerCenterContainerView::hitTest(Point point) {
  auto drawer = drawer_.lock();
  if (drawer && drawer->visibleLeftDrawerWidth() > 0) {
    // Open (or moving): the centre's content takes no touches.
    if (isHidden() || !isUserInteractionEnabled() || !pointInside(point)) return nullptr;
    return shared_from_this();
  }
  return View::hitTest(point);
}

DrawerController::DrawerController() = default;
DrawerController::~DrawerController() = default;

std::shared_ptr<DrawerController> DrawerController::create(const std::shared_ptr<ViewController>& center,
                                                           const std::shared_ptr<ViewController>& left) {
  auto drawer = std::make_shared<DrawerController>();
  drawer->setCenterViewController(center);
  drawer->setLeftDrawerViewController(left);
  return drawer;
}

std::shared_ptr<DrawerInterceptor> DrawerController::setInterceptor(
    std::shared_ptr<DrawerInterceptor> interceptor) {
  auto previous = std::move(installedInterceptor());
  installedInterceptor() = std::move(interceptor);
  return previous;
}

DrawerController::VisualStateBlock DrawerController::parallaxVisualState(double factor) {
  return [factor](DrawerController& drawer, DrawerSide side, double percentVisible) {
    if (side != DrawerSide::Left || !drawer.leftContainer_ || factor <= 0) return;
    double hidden = drawer.maximumLeftDrawerWidth() / factor * (1 - std::clamp(percentVisible, 0.0, 1.0));
    drawer.leftContainer_->setTransform(AffineTransform::translation(-hidden, 0));
  };
}

void DrawerController::loadView() {
  ViewController::loadView();
  auto container = viewIfLoaded();
  leftContainer_ = std::make_shared<View>();
  centerContainer_ = std::make_shared<DrawerCenterContainerView>(
      std::static_pointer_cast<DrawerController>(shared_from_this()));
  container->addSubview(leftContainer_);
  container->addSubview(centerContainer_);
  if (center_) centerContainer_->addSubview(center_->view());
  layoutContainers();
  installGestures();
}

void DrawerController::installGestures() {
  auto self = std::static_pointer_cast<DrawerController>(shared_from_this());
  gestureDelegate_ = std::make_shared<DrawerGestureDelegate>(self);
  std::weak_ptr<DrawerController> weak = self;
  pan_ = std::make_shared<PanGestureRecognizer>([weak](GestureRecognizer& recognizer) {
    if (auto drawer = weak.lock()) drawer->panAction(recognizer);
  });
  pan_->setDelegate(gestureDelegate_);
  viewIfLoaded()->addGestureRecognizer(pan_);
  tap_ = std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer& recognizer) {
    auto drawer = weak.lock();
    if (drawer && recognizer.state() == GestureRecognizer::State::Recognized) {
      drawer->handleTap(recognizer.locationInView(drawer->viewIfLoaded()));
    }
  });
  tap_->setDelegate(gestureDelegate_);
  tap_->setEnabled(visibleWidth_ > 0);
  centerContainer_->addGestureRecognizer(tap_);
}

void DrawerController::panAction(GestureRecognizer& recognizer) {
  auto& pan = static_cast<PanGestureRecognizer&>(recognizer);
  auto view = viewIfLoaded();
  DrawerPan step;
  Point moved = pan.translationInView(view);
  Point now = pan.locationInView(view);
  step.translationX = moved.x;
  step.location = now;
  switch (pan.state()) {
    case GestureRecognizer::State::Began:
      step.phase = DrawerPan::Phase::Began;
      step.location = {now.x - moved.x, now.y - moved.y};
      break;
    case GestureRecognizer::State::Changed:
      step.phase = DrawerPan::Phase::Changed;
      break;
    case GestureRecognizer::State::Ended:
      step.phase = DrawerPan::Phase::Ended;
      step.velocityX = pan.velocityInView(view).x;
      break;
    case GestureRecognizer::State::Cancelled:
      step.phase = DrawerPan::Phase::Cancelled;
      break;
    default:
      return;
  }
  panGestureCallback(step);
}

void DrawerController::layoutContainers() {
  auto container = viewIfLoaded();
  if (!container) return;
  Rect full = container->bounds();
  leftContainer_->setFrame({full.x(), full.y(), maximumLeftDrawerWidth_, full.height()});
  centerContainer_->setFrame(full.offset(visibleWidth_, 0));
  if (auto leftView = left_ ? left_->viewIfLoaded() : nullptr;
      leftView && leftView->superview() == leftContainer_) {
    leftView->setFrame(leftContainer_->bounds());
  }
  if (auto centerView = center_ ? center_->viewIfLoaded() : nullptr) {
    if (centerView->superview() == centerContainer_) centerView->setFrame(centerContainer_->bounds());
  }
}

void DrawerController::viewWillLayoutSubviews() {
  if (!animating_ && !panning_) layoutContainers();
}

void DrawerController::setMaximumLeftDrawerWidth(double width) {
  maximumLeftDrawerWidth_ = std::max(0.0, width);
  if (openSide_ == DrawerSide::Left) visibleWidth_ = maximumLeftDrawerWidth_;
  layoutContainers();
}

void DrawerController::setCenterViewController(const std::shared_ptr<ViewController>& center) {
  if (center == center_) return;
  auto self = shared_from_this();
  bool onScreen = isViewVisible() && centerContainer_;
  auto old = center_;
  if (old) {
    if (onScreen) old->beginAppearanceTransition(false, false);
    old->willMoveToParentViewController(nullptr);
    if (auto v = old->viewIfLoaded(); v && v->superview() == centerContainer_) v->removeFromSuperview();
    if (onScreen) old->endAppearanceTransition();
    old->removeFromParentViewController();
  }
  center_ = center;
  if (!center) return;
  addChildViewController(center);
  if (centerContainer_) {
    centerContainer_->addSubview(center->view());
    layoutContainers();
  }
  if (onScreen) {
    center->beginAppearanceTransition(true, false);
    center->endAppearanceTransition();
  }
  center->didMoveToParentViewController(self);
}

void DrawerController::setLeftDrawerViewController(const std::shared_ptr<ViewController>& left) {
  if (left == left_) return;
  auto self = shared_from_this();
  bool wasShown = leftShown();
  bool onScreen = isViewVisible();
  auto old = left_;
  if (old) {
    if (wasShown && onScreen) old->beginAppearanceTransition(false, false);
    old->willMoveToParentViewController(nullptr);
    if (auto v = old->viewIfLoaded(); v && v->superview() == leftContainer_) v->removeFromSuperview();
    if (wasShown && onScreen) old->endAppearanceTransition();
    old->removeFromParentViewController();
  }
  left_ = left;
  if (!left) {
    if (visibleWidth_ > 0) {
      // Nothing left to show: the centre goes back.
      moveTo(0);
      changeOpenSide(DrawerSide::None);
    }
    return;
  }
  addChildViewController(left);
  if (wasShown && leftContainer_) {
    leftContainer_->addSubview(left->view());
    layoutContainers();
    if (onScreen) {
      left->beginAppearanceTransition(true, false);
      left->endAppearanceTransition();
    }
  }
  left->didMoveToParentViewController(self);
}

bool DrawerController::leftShown() const {
  auto leftView = left_ ? left_->viewIfLoaded() : nullptr;
  return leftView && leftContainer_ && leftView->superview() == leftContainer_;
}

void DrawerController::prepareLeft(bool animated) {
  if (!left_ || !viewIfLoaded()) return;
  if (!leftShown()) {
    leftContainer_->addSubview(left_->view());
    left_->view()->setFrame(leftContainer_->bounds());
  }
  if (isViewVisible()) left_->beginAppearanceTransition(true, animated);
}

void DrawerController::moveTo(double visibleWidth) {
  visibleWidth_ = std::clamp(visibleWidth, 0.0, maximumLeftDrawerWidth_);
  if (!centerContainer_) return;
  Rect full = viewIfLoaded()->bounds();
  centerContainer_->setFrame(full.offset(visibleWidth_, 0));
  if (tap_) tap_->setEnabled(visibleWidth_ > 0);
  if (visualState_ && maximumLeftDrawerWidth_ > 0) {
    visualState_(*this, DrawerSide::Left, visibleWidth_ / maximumLeftDrawerWidth_);
  }
}

void DrawerController::changeOpenSide(DrawerSide side) {
  auto self = shared_from_this();
  if (auto interceptor = installedInterceptor()) {
    interceptor->setOpenSide(*this, side, [&] { applyOpenSide(side); });
  } else {
    applyOpenSide(side);
  }
}

void DrawerController::animateTo(double target, bool animated, Completion completion) {
  auto self = shared_from_this();
  view();
  bool opening = target > 0;
  double distance = std::abs(target - visibleWidth_);
  std::uint64_t id = ++moveId_;
  auto finish = [weak = std::weak_ptr<ViewController>(self), id, opening,
                 completion = std::move(completion)](bool finished) {
    auto strong = weak.lock();
    if (!strong) return;
    auto& drawer = static_cast<DrawerController&>(*strong);
    if (drawer.moveId_ != id) return;
    drawer.animating_ = false;
    if (!opening) {
      if (auto leftView = drawer.left_ ? drawer.left_->viewIfLoaded() : nullptr;
          leftView && leftView->superview() == drawer.leftContainer_) {
        leftView->removeFromSuperview();
      }
    }
    drawer.changeOpenSide(opening ? DrawerSide::Left : DrawerSide::None);
    if (drawer.left_) drawer.left_->endAppearanceTransition();
    if (completion) completion(finished);
  };
  if (!animated) {
    moveTo(target);
    finish(true);
    return;
  }
  animating_ = true;
  double duration = std::max(distance / kAnimationVelocity, kMinimumAnimationDuration);
  animate(
      duration, [&] { moveTo(target); }, finish);
}

void DrawerController::openDrawerSide(DrawerSide side, bool animated, Completion completion) {
  if (side != DrawerSide::Left || !left_ || animating_) {
    if (completion) completion(false);
    return;
  }
  view();
  prepareLeft(animated);
  animateTo(maximumLeftDrawerWidth_, animated, std::move(completion));
}

void DrawerController::closeDrawerAnimated(bool animated, Completion completion) {
  if (animating_) {
    if (completion) completion(false);
    return;
  }
  if (left_ && isViewVisible()) left_->beginAppearanceTransition(false, animated);
  animateTo(0, animated, std::move(completion));
}

void DrawerController::toggleDrawerSide(DrawerSide side, bool animated, Completion completion) {
  if (openSide_ == DrawerSide::None) {
    openDrawerSide(side, animated, std::move(completion));
  } else {
    closeDrawerAnimated(animated, std::move(completion));
  }
}

bool DrawerController::shouldBeginPan(Point location) const {
  if (animating_ || !left_) return false;
  auto container = viewIfLoaded();
  if (!container || !container->bounds().contains(location)) return false;
  bool onCenter = location.x >= visibleWidth_;
  bool inBar = location.y < kNavigationBarHeight;
  bool nearEdge = onCenter && location.x - visibleWidth_ < kBezelRange;
  if (openSide_ == DrawerSide::None) {
    return (openMask_ & OpenDrawerGesture::PanningCenterView) ||
           (inBar && (openMask_ & OpenDrawerGesture::PanningNavigationBar)) ||
           (nearEdge && (openMask_ & OpenDrawerGesture::BezelPanningCenterView));
  }
  if (!onCenter) return closeMask_ & CloseDrawerGesture::PanningDrawerView;
  return (closeMask_ & CloseDrawerGesture::PanningCenterView) ||
         (inBar && (closeMask_ & CloseDrawerGesture::PanningNavigationBar)) ||
         (nearEdge && (closeMask_ & CloseDrawerGesture::BezelPanningCenterView));
}

bool DrawerController::closesOnTap(Point location) const {
  if (openSide_ == DrawerSide::None || animating_ || location.x < visibleWidth_) return false;
  bool inBar = location.y < kNavigationBarHeight;
  return (closeMask_ & CloseDrawerGesture::TapCenterView) ||
         (inBar && (closeMask_ & CloseDrawerGesture::TapNavigationBar));
}

void DrawerController::handleTap(Point location) {
  if (closesOnTap(location)) closeDrawerAnimated(true);
}

void DrawerController::panGestureCallback(const DrawerPan& pan) {
  auto self = shared_from_this();
  if (auto interceptor = installedInterceptor()) {
    interceptor->panGestureCallback(*this, pan, [&] { handlePan(pan); });
  } else {
    handlePan(pan);
  }
}

void DrawerController::handlePan(const DrawerPan& pan) {
  switch (pan.phase) {
    case DrawerPan::Phase::Began:
      if (!shouldBeginPan(pan.location)) return;
      panning_ = true;
      panStartWidth_ = visibleWidth_;
      return;
    case DrawerPan::Phase::Changed: {
      if (!panning_) return;
      double target = std::clamp(panStartWidth_ + pan.translationX, 0.0, maximumLeftDrawerWidth_);
      if (target > 0 && visibleWidth_ == 0) prepareLeft(false);
      moveTo(target);
      return;
    }
    case DrawerPan::Phase::Ended:
    case DrawerPan::Phase::Cancelled: {
      if (!panning_) return;
      panning_ = false;
      bool open;
      if (pan.phase == DrawerPan::Phase::Cancelled) {
        open = openSide_ == DrawerSide::Left;
      } else if (pan.velocityX > kFlickVelocity) {
        open = true;
      } else if (pan.velocityX < -kFlickVelocity) {
        open = false;
      } else {
        open = visibleWidth_ > maximumLeftDrawerWidth_ / 2;
      }
      if (open) {
        prepareLeft(true);
        animateTo(maximumLeftDrawerWidth_, true, {});
      } else {
        if (left_ && isViewVisible()) left_->beginAppearanceTransition(false, true);
        animateTo(0, true, {});
      }
      return;
    }
  }
}

std::vector<std::shared_ptr<ViewController>> DrawerController::childrenForAppearance() const {
  std::vector<std::shared_ptr<ViewController>> shown;
  if (center_) shown.push_back(center_);
  if (leftShown()) shown.push_back(left_);
  return shown;
}

}  // namespace ui
