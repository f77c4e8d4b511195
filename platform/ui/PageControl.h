#pragma once

#include "platform/ui/Control.h"

namespace ui {

// A row of dots, one per page, centred in the bounds, the current one in the
// current page's tint and the others in the page tint. A tap that lifts
// inside, left of the current dot's centre, goes back a page; right of it,
// forward one; value-changed is sent when the page changed. Setting the page
// in code sends nothing.
class PageControl : public Control {
  UI_CLASS(PageControl, Control)

 public:
  static constexpr double kDotSize = 7;
  static constexpr double kDotSpacing = 9;
  static constexpr double kHeight = 37;

  using Control::Control;

  int numberOfPages() const { return pages_; }
  // Negative counts as 0; the current page is kept within the pages.
  void setNumberOfPages(int pages);
  int currentPage() const { return current_; }
  // Clamped to the pages (0 when there are none).
  void setCurrentPage(int page);
  bool hidesForSinglePage() const { return hidesForSinglePage_; }
  void setHidesForSinglePage(bool hides);
  // False when there is nothing to draw (no pages, or one with hidesForSinglePage).
  bool showsIndicators() const;

  const Color& pageIndicatorTintColor() const { return dotTint_; }
  void setPageIndicatorTintColor(const Color& color);
  const Color& currentPageIndicatorTintColor() const { return currentDotTint_; }
  void setCurrentPageIndicatorTintColor(const Color& color);

  // The dots' row for `pages` pages, at the platform's height.
  static Size sizeForNumberOfPages(int pages);
  // Dot `page`, centred as a row in the bounds.
  Rect rectForIndicator(int page) const;
  Size sizeThatFits(Size size) const override;
  void drawContent(Canvas& canvas) const override;

 protected:
  void endTracking(const Touch& touch, const Event& event) override;

 private:
  int pages_ = 0;
  int current_ = 0;
  bool hidesForSinglePage_ = false;
  Color dotTint_ = Color::white().withAlpha(0.2);
  Color currentDotTint_ = Color::white();
};

}  // namespace ui
