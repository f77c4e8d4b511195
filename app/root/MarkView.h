#pragma once

#include <memory>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/View.h"

class MarkViewDelegate {
 public:
  virtual ~MarkViewDelegate() = default;
  // The tag of the button the user chose.
  virtual void markViewBtnDidClicked(long tag) = 0;
};

// The rating prompt: a dimmed cover with a card asking for a rating and one
// button per answer, each tagged with the answer's index (kPraiseTag,
// kComplainTag, kLaterTag). A tap with a delegate set records that the user
// answered, tells the delegate the tag and removes the prompt; without a
// delegate a tap does nothing. Main thread only.
class MarkView : public ui::View {
  UI_CLASS(MarkView, View)

 public:
  static constexpr int kPraiseTag = 1;
  static constexpr int kComplainTag = 2;
  static constexpr int kLaterTag = 3;

  // The prompt as its interface file lays it out, over the whole screen.
  static std::shared_ptr<MarkView> loadFromNib();
  MarkView();

  void btnDidClicked(ui::Button& button);

  std::shared_ptr<MarkViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<MarkViewDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::vector<std::shared_ptr<ui::Button>>& buttons() const { return buttons_; }

 private:
  std::weak_ptr<MarkViewDelegate> delegate_;
  std::vector<std::shared_ptr<ui::Button>> buttons_;
};
