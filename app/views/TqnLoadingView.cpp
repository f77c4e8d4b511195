/*
 * Covers a controller's view with an animated picture in a centred box.
 * loadingViewWithViewController creates and fills the view, show attaches it and records it on the
 * controller, and dismiss undoes both. The record is what loadingViewOf reads, so it decides
 * whether show may add a view and which one needToUpdateWithViewController adjusts. The controller
 * holds the loading view strongly while the way back is weak, so the two do not keep each other
 * alive. The animation follows attachment: it starts on joining a superview and stops on leaving
 * it.
 */
#include "app/views/TqnLoadingView.h"

#include <string>
#include <vector>

#include "platform/foundation/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

namespace {

// `tqn_loadingView`: held strongly by the controller it covers.
const char kLoadingKey = 0;

}  // namespace

void TqnLoadingView::needToUpdateWithViewController(const std::shared_ptr<ui::ViewController>& controller) {
  if (!controller) return;
  auto loading = loadingViewOf(*controller);
  if (!loading) return;
  auto view = controller->view();
  // The frame takes its width from the view's bounds, so a difference means that the view was
  // resized since.
  if (loading->frame().width() != view->bounds().width()) loading->setFrame(frameWithViewController(*controller));
  // The last subview is the front one; the order is left alone when the loading view is already
  // there.
  if (view->subviews().empty() || view->subviews().back() != loading) view->bringSubviewToFront(loading);
}

std::shared_ptr<TqnLoadingView> TqnLoadingView::loadingViewWithViewController(
    const std::shared_ptr<ui::ViewController>& controller) {
  auto loading = std::make_shared<TqnLoadingView>(controller ? frameWithViewController(*controller) : ui::Rect{});
  // The box is built after construction, and the controller is stored here; a view made without
  // this factory has no controller, and its show does nothing.
  loading->build();
  loading->viewController_ = controller;
  return loading;
}

ui::Rect TqnLoadingView::frameWithViewController(ui::ViewController& controller) {
  const ui::Rect bounds = controller.view()->bounds();
  auto navigation = controller.navigationController();
  if (navigation && navigation->isNavigationBarHidden()) {
    // The bar's height is taken off the top: a 320 by 568 view gives {0, 64, 320, 504} from
    // version 7 on, and {0, 44, 320, 524} before.
    const double bar = fnd::Device::current().systemVersionNumber() >= 7 ? 64 : 44;
    return {0, bar, bounds.width(), bounds.height() - bar};
  }
  return bounds;
}

std::shared_ptr<TqnLoadingView> TqnLoadingView::loadingViewOf(const ui::ViewController& controller) {
  // The key's address identifies the record, not its value, so reading and writing must use this
  // same variable.
  return controller.associatedObject<TqnLoadingView>(&kLoadingKey);
}

TqnLoadingView::TqnLoadingView(const ui::Rect& frame) : View(frame) {}

void TqnLoadingView::build() {
  if (centerView_.lock()) return;
  auto box = std::make_shared<ui::View>(ui::Rect{0, 0, kBoxSize, kBoxSize});
  box->setBackgroundColor(ui::Color::gray(0.7, 0.4));
  box->setCornerRadius(10);
  auto picture = std::make_shared<ui::ImageView>();
  picture->setContentMode(ui::ContentMode::Center);
  box->addSubview(picture);
  addSubview(box);
  centerView_ = box;
  imageView_ = picture;
  setNeedsLayout();
}

void TqnLoadingView::layoutSubviews() {
  auto box = centerView_.lock();
  if (!box) return;
  // Centres the box on each layout: in a 320 by 504 frame its origin is (110, 202).
  box->setFrame({(bounds().width() - kBoxSize) / 2, (bounds().height() - kBoxSize) / 2, kBoxSize, kBoxSize});
  if (auto picture = imageView_.lock()) picture->setFrame(box->bounds());
}

void TqnLoadingView::didMoveToSuperview() {
  if (superview()) {
    startAnimating();
  } else {
    stopAnimating();
  }
}

void TqnLoadingView::startAnimating() {
  auto picture = imageView_.lock();
  if (!picture || picture->isAnimating()) return;
  std::vector<ui::ImagePtr> frames;
  for (int i = 1; i <= kFrameCount; ++i) {
    // Frames are looked up by the names "1" to "36", and one that is not found is skipped.
    if (auto frame = ui::Image::named(std::to_string(i))) frames.push_back(std::move(frame));
  }
  // The duration follows the number of frames found, which keeps the pace steady: 36 frames take
  // 2.34 s, 30 take 1.95 s.
  picture->setAnimationDuration(static_cast<double>(frames.size()) * kFrameSeconds);
  picture->setAnimationImages(std::move(frames));
  picture->startAnimating();
}

void TqnLoadingView::stopAnimating() {
  auto picture = imageView_.lock();
  if (picture && picture->isAnimating()) picture->stopAnimating();
}

void TqnLoadingView::show() {
  auto controller = viewController_.lock();
  // Does nothing if the controller is gone or already has a recorded loading view, even when that
  // is this one.
  if (!controller || loadingViewOf(*controller)) return;
  auto self = std::static_pointer_cast<TqnLoadingView>(shared_from_this());
  controller->view()->addSubview(self);
  controller->setAssociatedObject(&kLoadingKey, self);
}

void TqnLoadingView::dismiss() {
  const auto keep = shared_from_this();  // the record may hold the last reference
  removeFromSuperview();
  if (auto controller = viewController_.lock()) controller->setAssociatedObject(&kLoadingKey, nullptr);
}
