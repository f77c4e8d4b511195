/*
 * Lets the user move, zoom and quarter-turn a photo under a fixed frame, then cuts out the framed
 * part. Loading resets the turn, builds the views and fits the photo, in that order, because
 * fitting works on the views just built; the image must be set before that. The angle picks the
 * zoom limits, and the zoom is remembered as a multiple of the smallest one, noted when a pinch
 * ends and reused after a turn. Confirming converts the frame into the picture's coordinates and
 * passes the cut picture to the owner's block.
 */
#include "features/schools/SchoolPhotoCropViewController.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/photo/ImageCropRoutines.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"

namespace {

std::shared_ptr<SchoolPhotoCropViewController> lockCrop(const std::weak_ptr<ui::ViewController>& weak) {
  return std::static_pointer_cast<SchoolPhotoCropViewController>(weak.lock());
}

}  // namespace

void SchoolPhotoCropViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, true);
  ui::Application::shared().setStatusBarHidden(true);
}

void SchoolPhotoCropViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  // The status bar belongs to the whole app, so without this it would stay hidden on the next
  // screen.
  ui::Application::shared().setStatusBarHidden(false, ui::StatusBarAnimation::Fade);
}

void SchoolPhotoCropViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  angle_ = 0;
  currentZoomScaleScale_ = 1.0;
  // setupUI appends four covers and setCropBoxFrame places the first four, so leftovers from an
  // earlier load would be placed instead of the new ones.
  coverViews_.clear();
  setupUI();
  layoutInitialImage();
}

void SchoolPhotoCropViewController::setupUI() {
  auto root = view();
  root->setBackgroundColor(ui::Color::white());
  const double W = root->frame().width();
  const double H = root->frame().height();
  auto scroll = std::make_shared<ui::ScrollView>(ui::Rect{0, 0, W, H - 49});
  scroll->setBackgroundColor(ui::Color::white());
  scroll->setDelegate(std::dynamic_pointer_cast<ui::ScrollViewDelegate>(shared_from_this()));
  scroll->setBouncesZoom(false);
  scroll->setShowsHorizontalScrollIndicator(false);
  scroll->setShowsVerticalScrollIndicator(false);
  root->addSubview(scroll);
  scrollView_ = scroll;
  auto container = std::make_shared<ui::View>();
  container->setUserInteractionEnabled(false);
  auto picture = std::make_shared<ui::ImageView>(image_);
  container->setFrame(picture->frame());
  container->addSubview(picture);
  scroll->addSubview(container);
  containerView_ = container;
  imageView_ = picture;

  // The covers lie above the photo but ignore touches, so a drag that begins on a dark area still
  // reaches the scroll view. The buttons are added later and stay on top.
  for (int i = 0; i < 4; ++i) {
    auto cover = std::make_shared<ui::View>();
    cover->setBackgroundColor(ui::Color::rgb(0, 0, 0, 0.6));
    cover->setUserInteractionEnabled(false);
    root->addSubview(cover);
    coverViews_.push_back(cover);
  }
  // Touches inside the frame move and zoom the photo.
  auto overlay = std::make_shared<ui::CropOverlayView>();
  overlay->setUserInteractionEnabled(false);
  root->addSubview(overlay);
  cropView_ = overlay;

  // The buttons live inside this screen's view, so handlers holding the screen strongly would keep
  // it from being freed.
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  auto button = [&](const ui::Rect& frame, const char* normal, const char* highlighted, bool background,
                    void (SchoolPhotoCropViewController::*action)()) {
    auto b = std::make_shared<ui::Button>(ui::ButtonType::Custom, frame);
    if (background) {
      b->setBackgroundImage(ui::Image::named(normal));
      b->setBackgroundImage(ui::Image::named(highlighted), ui::ControlState::Highlighted);
    } else {
      b->setImage(ui::Image::named(normal));
      b->setImage(ui::Image::named(highlighted), ui::ControlState::Highlighted);
    }
    b->addTarget(
        [weak, action](ui::Control&) {
          if (auto s = lockCrop(weak)) ((*s).*action)();
        },
        ui::ControlEvent::TouchUpInside);
    root->addSubview(b);
    return b;
  };
  auto close = button({17, H - 50, 33, 33}, "wrongcamera_close_b", "wrongcamera_close_w", false,
                      &SchoolPhotoCropViewController::backBtnClick);
  auto confirm = button({(W - 62) / 2, H - 66, 62, 62}, "wrongcamera_choice_p", "wrongcamera_choice_r", true,
                        &SchoolPhotoCropViewController::searchBtnClick);
  auto rotate = button({W - 50, H - 50, 33, 33}, "wrongcamera_rotate_b", "wrongcamera_rotate_w", false,
                       &SchoolPhotoCropViewController::rotateBtnClick);
  // The pictures lie turned a quarter counterclockwise.
  for (const auto& b : {close, confirm, rotate}) b->setTransform(ui::AffineTransform::rotation(-std::numbers::pi / 2));
  closeBtn_ = close;
  confirmBtn_ = confirm;
  rotateBtn_ = rotate;
}

void SchoolPhotoCropViewController::layoutInitialImage() {
  auto scroll = scrollView();
  auto picture = imageView();
  auto container = containerView();
  if (!scroll || !picture || !container) return;
  const double W = view()->bounds().width();
  const double w = W - 12;
  // The width leaves 6 on each side and the height follows from 616 : 844. A view 375 wide gives
  // 363 by 497 (497.36 rounded down).
  const double h = std::floor(w * 844 / 616);
  setCropBoxFrame({6, (scroll->View::frame().height() - h) / 2, w, h});

  const double sw = scroll->bounds().width(), sh = scroll->bounds().height();
  // At least 1, so a picture without size cannot cause a division by zero below.
  const double iw = std::max(1.0, picture->bounds().width()), ih = std::max(1.0, picture->bounds().height());
  // The photo always covers the whole width and the whole frame.
  baseMinZoomScale_ = std::max(sw / iw, h / ih);
  baseMaxZoomScale_ = std::max(sw / iw, sh / ih);
  if (baseMaxZoomScale_ < 3 * baseMinZoomScale_) baseMaxZoomScale_ = 3 * baseMinZoomScale_;
  baseZoomSize_ = {iw * baseMinZoomScale_, ih * baseMinZoomScale_};
  // After a quarter turn width and height swap roles: the same photo gets max(0.417, 0.414) =
  // 0.417 here.
  rotatedBaseMinZoomScale_ = std::max(sw / ih, h / iw);
  rotatedBaseMaxZoomScale_ = std::max(sw / ih, sh / iw);
  if (rotatedBaseMaxZoomScale_ < 3 * rotatedBaseMinZoomScale_) rotatedBaseMaxZoomScale_ = 3 * rotatedBaseMinZoomScale_;

  scroll->setContentSize(container->bounds().size);
  scroll->setMinimumZoomScale(baseMinZoomScale_);
  scroll->setMaximumZoomScale(baseMaxZoomScale_);
  scroll->setZoomScale(baseMinZoomScale_);
  // Centres the photo. In the example the zoomed height is 497, so y is -60.5, which matches the
  // top inset of 60.5 set next.
  scroll->setContentOffset({-(sw - baseZoomSize_.width) / 2, -(sh - baseZoomSize_.height) / 2});
  updateScrollViewContentInset();
}

void SchoolPhotoCropViewController::updateScrollViewContentInset() {
  auto scroll = scrollView();
  if (!scroll) return;
  const auto offset = scroll->contentOffset();
  const double vertical = (scroll->bounds().height() - cropBoxFrame_.height()) / 2;
  const double horizontal = (scroll->bounds().width() - cropBoxFrame_.width()) / 2;
  // The insets equal the gap between scroll view and frame, so a photo edge can rest on the
  // frame's edge but not inside it. The offset is put back afterwards because changing the insets
  // may move it.
  scroll->setContentInset({vertical, horizontal, vertical, horizontal});
  scroll->setContentOffset(offset);
}

void SchoolPhotoCropViewController::setCropBoxFrame(const ui::Rect& r) {
  cropBoxFrame_ = r;
  if (auto overlay = cropView()) overlay->setFrame(r);
  if (coverViews_.size() < 4) return;
  const double W = view()->frame().width();
  const double H = view()->frame().height();
  // Top, left, right, bottom: the pieces meet without overlapping, since two translucent layers
  // would show darker.
  coverViews_[0]->setFrame({0, 0, W, r.y()});
  coverViews_[1]->setFrame({0, r.y(), r.x(), r.height()});
  coverViews_[2]->setFrame({r.maxX(), r.y(), W - r.maxX(), r.height()});
  coverViews_[3]->setFrame({0, r.maxY(), W, H - r.maxY()});
}

ui::Size SchoolPhotoCropViewController::imageSize() const {
  auto picture = imageView();
  if (!picture) return {};
  const auto size = picture->bounds().size;
  return isOrginDirection() ? size : ui::Size{size.height, size.width};
}

double SchoolPhotoCropViewController::radians() const {
  switch (angle_) {
    case 90: return std::numbers::pi / 2;
    case 180: return std::numbers::pi;
    case 270: return 3 * std::numbers::pi / 2;
    default: return 0;
  }
}

ui::Rect SchoolPhotoCropViewController::imageViewConvertFrameToView() const {
  auto picture = imageView();
  auto root = viewIfLoaded();
  return picture && root ? picture->convertRect(picture->bounds(), root.get()) : ui::Rect{};
}

// The conversion undoes scrolling, zoom and turn, so the result is in the unturned picture's own
// coordinates; that is why searchBtnClick passes the angle separately.
ui::Rect SchoolPhotoCropViewController::cropViewConvertFrameToImageView() const {
  auto overlay = cropView();
  auto picture = imageView();
  if (!overlay || !picture) return {};
  return overlay->convertRect(overlay->bounds(), picture.get());
}

void SchoolPhotoCropViewController::backBtnClick() {
  if (presentingViewController()) {
    dismissViewControllerAnimated(true);
  } else if (auto navigation = navigationController()) {
    navigation->popViewControllerAnimated(true);
  }
}

void SchoolPhotoCropViewController::searchBtnClick() {
  if (!image_) return;
  auto picture = ImageCropRoutines::imageWithCropFrame(*image_, cropViewConvertFrameToImageView(), angle_);
  // If the cut yields nothing, the block is not called and the screen stays as it is.
  if (cropFinishBlock_ && picture) cropFinishBlock_(picture, *this);
}

void SchoolPhotoCropViewController::rotateBtnClick() {
  auto scroll = scrollView();
  auto container = containerView();
  auto picture = imageView();
  if (!scroll || !container || !picture) return;
  angle_ = (angle_ + 90) % 360;
  const double turn = radians();
  // Must come after the angle change, as minZoomScale reads the angle. In the example a zoom of
  // 1.104 is twice 0.552 and becomes twice 0.417, about 0.833.
  const double zoom = minZoomScale() * currentZoomScaleScale_;
  scroll->setMinimumZoomScale(minZoomScale());
  scroll->setMaximumZoomScale(maxZoomScale());
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  // The block captures locals by reference, so it must run before ui::animate returns.
  ui::animate(0.4, [&] {
    scroll->setZoomScale(zoom);
    const auto size = imageSize();
    container->setBounds({0, 0, size.width, size.height});
    auto frame = container->frame();
    // Changing the bounds or turning the picture keeps the centre in place and so shifts the
    // corner; each frame is moved back to the origin, where the scroll view's content begins. A
    // 1200 by 900 picture turned about its centre would otherwise start at (150, -150).
    container->setFrame({0, 0, frame.width(), frame.height()});
    picture->setTransform(ui::AffineTransform::rotation(-turn));
    auto imageFrame = picture->frame();
    picture->setFrame({0, 0, imageFrame.width(), imageFrame.height()});
    scroll->setContentSize(container->frame().size);
    updateScrollViewContentInset();
    // No re-centring, but the turned photo stays within its scroll range, so
    // it still covers the frame.
    const auto low = scroll->minimumContentOffset();
    const auto high = scroll->maximumContentOffset();
    const auto offset = scroll->contentOffset();
    // std::clamp needs its upper bound not below the lower one, so high is raised to low where the
    // range is empty.
    scroll->setContentOffset({std::clamp(offset.x, low.x, std::max(low.x, high.x)),
                              std::clamp(offset.y, low.y, std::max(low.y, high.y))});
  });
}

void SchoolPhotoCropViewController::scrollViewDidEndZooming(ui::ScrollView&, ui::View* zoomed, double scale) {
  // Uses the limit of the current direction, so the ratio means the same before and after a turn;
  // the zero test guards the division.
  if (zoomed == containerView().get() && minZoomScale() > 0) currentZoomScaleScale_ = scale / minZoomScale();
}
