#include "platform/ui/PageControl.h"

#include <algorithm>

namespace ui {

void PageControl::setNumberOfPages(int pages) {
  pages_ = std::max(pages, 0);
  setCurrentPage(current_);
}

void PageControl::setCurrentPage(int page) { current_ = pages_ == 0 ? 0 : std::clamp(page, 0, pages_ - 1); }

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
  sendActions(ControlEvent::ValueChanged);
}

}  // namespace ui
