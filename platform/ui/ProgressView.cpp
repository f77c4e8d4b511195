/*
 * Setters store a value and ask for a redraw, and all geometry is derived at draw time.
 * drawContent lays the track down first and the filled part over it, and progressRect() is cut
 * from trackRect(), so both share one origin and height.
 */
#include "platform/ui/ProgressView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Canvas.h"

namespace ui {

void ProgressView::setProgress(double progress, bool animated) {
  // NaN is tested first because std::clamp would hand it back unchanged, and the width of
  // progressRect() would then be NaN too.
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
  const Rect track = trackRect();
  if (trackImage_) {
    canvas.drawImage(*trackImage_, track);
  } else {
    canvas.fillRect(track, trackTint_);
  }
  const Rect filled = progressRect();
  if (filled.width() <= 0) return;
  if (progressImage_) {
    canvas.drawImage(*progressImage_, filled);
  } else {
    canvas.fillRect(filled, progressTint_);
  }
}

// The bar keeps the platform's height, centred in a taller frame (a
// thicker bar comes from a transform, as on the phone).
Rect ProgressView::trackRect() const {
  const Rect& b = bounds();
  // A frame 10 tall gives a bar 2 high starting 4 below its top; one only 1 tall is filled
  // completely.
  const double h = std::min(b.height(), kDefaultHeight);
  return {b.x(), b.y() + (b.height() - h) / 2, b.width(), h};
}

Rect ProgressView::progressRect() const {
  const Rect t = trackRect();
  return {t.x(), t.y(), t.width() * progress_, t.height()};
}

Size ProgressView::sizeThatFits(Size size) const { return {size.width, kDefaultHeight}; }

}  // namespace ui
