#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

// A guide of several pictures the user swipes through, one page each, on the
// key window. Only the last picture takes a tap: it closes the guide and
// records the answer guides as seen. Main thread only.
class ScrollPromptView : public ui::View {
  UI_CLASS(ScrollPromptView, View)

 public:
  // A paging scroll view of the overlay's frame, without bouncing.
  explicit ScrollPromptView(const ui::Rect& frame = {});

  // One page per asset name, then onto the key window; nothing for no names.
  void showPrompt(const std::vector<std::string>& names);
  // Sets hasGoodsDetailGuide and hasAnswerGuide and leaves.
  void handleTap();

  std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_.lock(); }

 private:
  std::weak_ptr<ui::ScrollView> scrollView_;
};
