#include "app/views/PhotoBrowser.h"

#include <algorithm>

#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace {

std::shared_ptr<PhotoBrowser>& sharedBrowser() {
  static std::shared_ptr<PhotoBrowser> browser;
  return browser;
}

// Where the simple form's picture came from; one for the whole class.
ui::Rect& simpleSourceRect() {
  static ui::Rect rect;
  return rect;
}

// The picture of a source that can be shown: one with a width and a height.
ui::ImagePtr showablePicture(const ui::ImageView& source) {
  const auto& image = source.image();
  if (!image || !(image->size().width > 0) || !(image->size().height > 0)) return nullptr;
  return image;
}

}  // namespace

std::shared_ptr<PhotoBrowser> PhotoBrowser::current() { return sharedBrowser(); }

void PhotoBrowser::showImageFullScreen(const std::shared_ptr<ui::ImageView>& source) {
  if (!source || !showablePicture(*source) || !ui::Application::shared().keyWindow()) return;
  auto& browser = sharedBrowser();
  // One that is closing goes its way; the new picture gets a browser of its own.
  if (!browser || browser->closing_) browser = std::make_shared<PhotoBrowser>();
  auto keep = browser;
  keep->showImageFullScreen(*source);
}

PhotoBrowser::PhotoBrowser() {
  scrollView_ = std::make_shared<ui::ScrollView>(ui::Screen::bounds());
  scrollView_->setBackgroundColor(ui::Color::black());
  scrollView_->setMinimumZoomScale(kMinimumZoom);
  scrollView_->setMaximumZoomScale(kMaximumZoom);
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setShowsVerticalScrollIndicator(false);
  imageView_ = std::make_shared<ui::ImageView>();
  scrollView_->addSubview(imageView_);
}

void PhotoBrowser::showImageFullScreen(const ui::ImageView& source) {
  auto picture = showablePicture(source);
  auto window = ui::Application::shared().keyWindow();
  if (!picture || !window) return;
  scrollView_->setDelegate(shared_from_this());
  window->addSubview(scrollView_);

  imageView_->setContentMode(source.contentMode());
  imageView_->setClipsToBounds(source.clipsToBounds());
  originalFrameInKeyWindow_ = source.convertRect(source.bounds(), window.get());
  imageView_->setFrame(originalFrameInKeyWindow_);
  imageView_->setImage(picture);

  const ui::Size screen = ui::Screen::size();
  const ui::Size size = picture->size();
  const double fitWidth = screen.width / size.width;
  const double fitHeight = screen.height / size.height;
  widthLonger_ = fitWidth < fitHeight;
  const double k = std::min(fitWidth, fitHeight);
  const ui::Rect fitted{(screen.width - size.width * k) / 2, (screen.height - size.height * k) / 2,
                        size.width * k, size.height * k};
  ui::animate(kOpenSeconds, [&] { imageView_->setFrame(fitted); });

  if (!tapAdded_) {
    tapAdded_ = true;
    std::weak_ptr<PhotoBrowser> weak = shared_from_this();
    scrollView_->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
          if (auto browser = weak.lock()) browser->tapGesture();
        }));
  }
}

void PhotoBrowser::tapGesture() {
  if (closing_) return;
  closing_ = true;
  auto self = shared_from_this();
  scrollView_->setZoomScale(1);
  ui::animate(
      kShrinkSeconds, [&] { imageView_->setFrame(originalFrameInKeyWindow_); },
      [self](bool) {
        ui::animate(
            kFadeSeconds, [&] { self->scrollView_->setAlpha(0); },
            [self](bool) {
              self->scrollView_->removeFromSuperview();
              if (sharedBrowser() == self) sharedBrowser().reset();
            });
      });
}

std::shared_ptr<ui::View> PhotoBrowser::viewForZoomingInScrollView(ui::ScrollView&) { return imageView_; }

void PhotoBrowser::centreImage() {
  const ui::Size screen = ui::Screen::size();
  ui::Rect frame = imageView_->frame();
  if (widthLonger_) {
    frame.origin.y =
        frame.height() < screen.height ? (scrollView_->bounds().height() - frame.height()) / 2 : 0;
  } else {
    frame.origin.x = frame.width() < screen.width ? (scrollView_->bounds().width() - frame.width()) / 2 : 0;
  }
  // Moved by its centre: the zoom's scale sits in the transform.
  const ui::Rect now = imageView_->frame();
  const ui::Point centre = imageView_->center();
  imageView_->setCenter({centre.x + frame.x() - now.x(), centre.y + frame.y() - now.y()});
}

void PhotoBrowser::scrollViewDidZoom(ui::ScrollView&) { centreImage(); }

void PhotoBrowser::scrollViewDidEndZooming(ui::ScrollView&, ui::View*, double) {
  ui::animate(kCentreSeconds, [&] { centreImage(); });
}

void PhotoBrowser::showImage(const std::shared_ptr<ui::ImageView>& source) {
  auto window = ui::Application::shared().keyWindow();
  auto picture = source ? showablePicture(*source) : nullptr;
  if (!picture || !window) return;
  const ui::Size screen = ui::Screen::size();
  auto backdrop = std::make_shared<ui::View>(ui::Rect{0, 0, screen.width, screen.height});
  backdrop->setBackgroundColor(ui::Color::black());
  backdrop->setAlpha(0);
  window->addSubview(backdrop);

  simpleSourceRect() = source->convertRect(source->bounds(), window.get());
  auto shown = std::make_shared<ui::ImageView>(simpleSourceRect());
  shown->setImage(picture);
  shown->setTag(kSimpleImageTag);
  backdrop->addSubview(shown);

  const double height = picture->size().height * screen.width / picture->size().width;
  ui::animate(kOpenSeconds, [&] {
    shown->setFrame({0, (screen.height - height) / 2, screen.width, height});
    backdrop->setAlpha(1);
  });
  backdrop->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
      [](ui::GestureRecognizer& tap) { PhotoBrowser::dismiss(tap); }));
}

void PhotoBrowser::dismiss(ui::GestureRecognizer& recognizer) {
  auto backdrop = recognizer.view();
  if (!backdrop) return;
  auto shown = backdrop->viewWithTag(kSimpleImageTag);
  ui::animate(
      kOpenSeconds,
      [&] {
        if (shown) shown->setFrame(simpleSourceRect());
        backdrop->setAlpha(0);
      },
      [backdrop](bool) { backdrop->removeFromSuperview(); });
}
