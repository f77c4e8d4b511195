#include "platform/ui/ProgressView.h"

#include <algorithm>
#include <cmath>

namespace ui {

void ProgressView::setProgress(double progress, bool animated) {
  progress_ = std::isnan(progress) ? 0 : std::clamp(progress, 0.0, 1.0);
  animated_ = animated;
}

Rect ProgressView::progressRect() const {
  const Rect& b = bounds();
  return {b.x(), b.y(), b.width() * progress_, b.height()};
}

Size ProgressView::sizeThatFits(Size size) const { return {size.width, kDefaultHeight}; }

}  // namespace ui
