#include "platform/ui/ProgressView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Canvas.h"

namespace ui {

void ProgressView::setProgress(double progress, bool animated) {
  progress_ = std::isnan(progress) ? 0 : std::clamp(progress, 0.0, 1.0);
  animated_ = animated;
  setNeedsDisplay();
}

void ProgressView::setProgressTintColor(const Color& color) {
  progressTint_ = color;
  setNeedsDisplay();
}

void ProgressView::setTrackTintColor(const Color& color) {
  trackTint_ = color;
  setNeedsDisplay();
}

void ProgressView::setProgressImage(ImagePtr image) {
  progressImage_ = std::move(image);
  setNeedsDisplay();
}

void ProgressView::setTrackImage(ImagePtr image) {
  trackImage_ = std::move(image);
  setNeedsDisplay();
}

void ProgressView::drawContent(Canvas& canvas) const {
  const Rect& b = bounds();
  if (b.isEmpty()) return;
  if (trackImage_) {
    canvas.drawImage(*trackImage_, b);
  } else {
    canvas.fillRect(b, trackTint_);
  }
  const Rect filled = progressRect();
  if (filled.width() <= 0) return;
  if (progressImage_) {
    canvas.drawImage(*progressImage_, filled);
  } else {
    canvas.fillRect(filled, progressTint_);
  }
}

Rect ProgressView::progressRect() const {
  const Rect& b = bounds();
  return {b.x(), b.y(), b.width() * progress_, b.height()};
}

Size ProgressView::sizeThatFits(Size size) const { return {size.width, kDefaultHeight}; }

}  // namespace ui
