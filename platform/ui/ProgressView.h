#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace ui {

// A bar filled to `progress` (0...1): the track (trackRect), then the
// part given by progressRect() over it, each in its colour, or its image
// stretched when one is set.
class ProgressView : public View {
  UI_CLASS(ProgressView, View)

 public:
  static constexpr double kDefaultHeight = 2;

  ProgressView() = default;
  explicit ProgressView(const Rect& frame) : View(frame) {}

  double progress() const { return progress_; }
  // Clamped to 0...1; a value that is not a number counts as 0. The value is
  // final at once; `animated` only concerns the drawing.
  void setProgress(double progress, bool animated = false);
  bool lastChangeAnimated() const { return animated_; }

  const Color& progressTintColor() const { return progressTint_; }
  void setProgressTintColor(const Color& color);
  const Color& trackTintColor() const { return trackTint_; }
  void setTrackTintColor(const Color& color);
  // Drawn stretched instead of the colours when set.
  const ImagePtr& progressImage() const { return progressImage_; }
  void setProgressImage(ImagePtr image);
  const ImagePtr& trackImage() const { return trackImage_; }
  void setTrackImage(ImagePtr image);

  // The filled part of the bounds, from the left.
  Rect progressRect() const;
  // The whole bar: the bounds' width, at most kDefaultHeight tall, centred.
  Rect trackRect() const;
  // Keeps the width; the platform's height.
  Size sizeThatFits(Size size) const override;
  void drawContent(Canvas& canvas) const override;

 private:
  double progress_ = 0;
  bool animated_ = false;
  Color progressTint_ = Color::hex(0x007AFF);
  Color trackTint_ = Color::hex(0xB7B7B7);
  ImagePtr progressImage_;
  ImagePtr trackImage_;
};

}  // namespace ui
