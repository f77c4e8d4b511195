#pragma once

#include <memory>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"

// Shows the picture of a tapped image view full screen on black, growing
// out of where it sits on screen and shrinking back into it when a tap
// closes it. Two forms: a zoomable one (1x to 3x, kept centred while
// zooming) and a simple one fitted to the screen's width. An image view
// without a picture, or with one of no size, opens nothing. Main thread only.
class PhotoBrowser : public ui::ScrollViewDelegate, public std::enable_shared_from_this<PhotoBrowser> {
 public:
  static constexpr double kOpenSeconds = 0.3;
  static constexpr double kShrinkSeconds = 0.4;
  static constexpr double kFadeSeconds = 0.3;
  static constexpr double kCentreSeconds = 0.2;
  static constexpr double kMinimumZoom = 1;
  static constexpr double kMaximumZoom = 3;
  // The picture of the simple form, inside its backdrop.
  static constexpr int kSimpleImageTag = 88;

  // The zoomable form, on the one shared browser (made when there is none).
  static void showImageFullScreen(const std::shared_ptr<ui::ImageView>& source);
  // The simple form: a backdrop of its own on the key window.
  static void showImage(const std::shared_ptr<ui::ImageView>& source);
  // Closes the simple form whose backdrop the recogniser sits on.
  static void dismiss(ui::GestureRecognizer& recognizer);
  // The shared browser while the zoomable form is open or closing.
  static std::shared_ptr<PhotoBrowser> current();

  // A black full-screen scroll view (zoom 1 to 3, no indicators) holding the image view.
  PhotoBrowser();

  void showImageFullScreen(const ui::ImageView& source);
  // Back to 1x, shrinks into the source's place, fades, and lets the browser go.
  void tapGesture();

  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
  const ui::Rect& originalFrameInKeyWindow() const { return originalFrameInKeyWindow_; }
  // The picture is relatively wider than the screen: it is centred up and down.
  bool widthLonger() const { return widthLonger_; }

  std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView& scrollView) override;
  void scrollViewDidZoom(ui::ScrollView& scrollView) override;
  void scrollViewDidEndZooming(ui::ScrollView& scrollView, ui::View* view, double scale) override;

 private:
  void centreImage();

  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::ImageView> imageView_;
  ui::Rect originalFrameInKeyWindow_;
  bool widthLonger_ = false;
  bool closing_ = false;
  bool tapAdded_ = false;
};
