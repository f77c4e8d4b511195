#pragma once

#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/MainQueue.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace ui {

// Same order as the platform's values.
enum class ContentMode {
  ScaleToFill,
  ScaleAspectFit,
  ScaleAspectFill,
  Redraw,  // drawn as ScaleToFill
  Center,
  Top,
  Bottom,
  Left,
  Right,
  TopLeft,
  TopRight,
  BottomLeft,
  BottomRight,
};

// Where content of `contentSize` is drawn inside `bounds` in `mode`. It may
// reach outside the bounds (aspect fill, or a centred picture larger than the
// view); the view clips only when clipsToBounds is set.
Rect contentRect(ContentMode mode, Size contentSize, const Rect& bounds);

// Shows an image, its highlighted image while highlighted, or a cycle of frames.
// Interaction is off, as on the platform.
class ImageView : public View {
  UI_CLASS(ImageView, View)

 public:
  ImageView();
  explicit ImageView(const Rect& frame);
  // Sized to the image, at the origin.
  explicit ImageView(ImagePtr image, ImagePtr highlightedImage = nullptr);
  ~ImageView() override;

  const ImagePtr& image() const { return image_; }
  void setImage(ImagePtr image) {
    image_ = std::move(image);
    setNeedsDisplay();
  }
  const ImagePtr& highlightedImage() const { return highlightedImage_; }
  void setHighlightedImage(ImagePtr image) {
    highlightedImage_ = std::move(image);
    setNeedsDisplay();
  }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    setNeedsDisplay();
  }
  ContentMode contentMode() const { return contentMode_; }
  void setContentMode(ContentMode mode) {
    contentMode_ = mode;
    setNeedsDisplay();
  }

  // Frame animation on the main queue's clock. While it runs, a timer ticks
  // once a frame so the queue turns and whoever draws redraws.
  const std::vector<ImagePtr>& animationImages() const { return animationImages_; }
  // Setting the frames stops a running cycle.
  void setAnimationImages(std::vector<ImagePtr> images);
  // Seconds for one cycle; 0 means 1/30 s a frame.
  double animationDuration() const { return animationDuration_; }
  void setAnimationDuration(double seconds) { animationDuration_ = seconds < 0 ? 0 : seconds; }
  // 0 repeats until stopped.
  int animationRepeatCount() const { return animationRepeatCount_; }
  void setAnimationRepeatCount(int count) { animationRepeatCount_ = count < 0 ? 0 : count; }
  // Without frames this does nothing.
  void startAnimating();
  void stopAnimating();
  // False once a counted cycle has run out.
  bool isAnimating() const;
  // The frame showing now (the image itself when not animating).
  ImagePtr displayedImage() const;

  // The image's size; the given size without an image.
  Size sizeThatFits(Size size) const override;
  void drawContent(Canvas& canvas) const override;

 private:
  double cycleSeconds() const;
  double elapsedSeconds() const;

  ImagePtr image_;
  ImagePtr highlightedImage_;
  bool highlighted_ = false;
  ContentMode contentMode_ = ContentMode::ScaleToFill;
  std::vector<ImagePtr> animationImages_;
  double animationDuration_ = 0;
  int animationRepeatCount_ = 0;
  bool animating_ = false;
  // Taken at the start: changes made while running apply from the next start.
  fnd::TimePoint animationStart_;
  double runCycle_ = 0;
  int runRepeatCount_ = 0;
  fnd::TimerHandle frameTick_;
  fnd::TimerHandle animationEnd_;
};

}  // namespace ui
