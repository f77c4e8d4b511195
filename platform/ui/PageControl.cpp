#include "platform/ui/PageControl.h"

#include <algorithm>

#include "platform/ui/Canvas.h"

namespace ui {

void PageControl::setNumberOfPages(int pages) {
  pages_ = std::max(pages, 0);
  setCurrentPage(current_);
  setNeedsDisplay();
}

void PageControl::setCurrentPage(int page) {
  current_ = pages_ == 0 ? 0 : std::clamp(page, 0, pages_ - 1);
  setNeedsDisplay();
}

void PageControl::setHidesForSinglePage(bool hides) {
  hidesForSinglePage_ = hides;
  setNeedsDisplay();
}

void PageControl::setPageIndicatorTintColor(const Color& color) {
  dotTint_ = color;
  setNeedsDisplay();
}

void PageControl::setCurrentPageIndicatorTintColor(const Color& color) {
  currentDotTint_ = color;
  setNeedsDisplay();
}

void PageControl::drawContent(Canvas& canvas) const {
  if (!showsIndicators()) return;
  for (int page = 0; page < pages_; ++page)
    canvas.fillEllipse(rectForIndicator(page), page == current_ ? currentDotTint_ : dotTint_);
}

bool PageControl::showsIndicators() const { return pages_ > 1 || (pages_ == 1 && !hidesForSinglePage_); }

Size PageControl::sizeForNumberOfPages(int pages) {
  if (pages <= 0) return {0, kHeight};
  return {pages * kDotSize + (pages - 1) * kDotSpacing, kHeight};
}

Rect PageControl::rectForIndicator(int page) const {
  Size row = sizeForNumberOfPages(pages_);
  const Rect& b = bounds();
  double x = b.midX() - row.width / 2 + page * (kDotSize + kDotSpacing);
  return {x, b.midY() - kDotSize / 2, kDotSize, kDotSize};
}

Size PageControl::sizeThatFits(Size) const { return sizeForNumberOfPages(pages_); }

void PageControl::endTracking(const Touch& touch, const Event&) {
  Point p = touch.locationInView(this);
  if (pages_ == 0 || !bounds().contains(p)) return;
  double centre = rectForIndicator(current_).midX();
  int page = current_;
  if (p.x < centre) page = std::max(current_ - 1, 0);
  if (p.x > centre) page = std::min(current_ + 1, pages_ - 1);
  if (page == current_) return;
  current_ = page;
  setNeedsDisplay();
  sendActions(ControlEvent::ValueChanged);
}

}  // namespace ui
