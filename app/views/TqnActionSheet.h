#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

class TqnActionSheet;

class TqnActionSheetDelegate {
 public:
  virtual ~TqnActionSheetDelegate() = default;
  // `actionSheet:clickedButtonAtIndex:`: a choice's index (0 ... n - 1), or n for the cancel button.
  virtual void actionSheet(TqnActionSheet& actionSheet, long clickedButtonAtIndex) = 0;
};

// The application's action sheet: a light-grey panel that slides up from
// the bottom of a view over a dimmed backdrop, with an optional title, a
// white button per choice and an optional red cancel button. A button closes
// the sheet and then tells the delegate its index; a tap anywhere else closes
// it without a word. Shown once. Main thread only.
class TqnActionSheet : public ui::View {
  UI_CLASS(TqnActionSheet, View)

 public:
  static constexpr double kInset = 16;
  static constexpr double kRowHeight = 40;
  static constexpr double kShowSeconds = 0.3;
  static constexpr double kHideSeconds = 0.25;
  static constexpr double kBackdropAlpha = 0.2;

  // `initWithTitle:delegate:cancelButtonTitle:otherButtonTitles:`.
  TqnActionSheet(const std::optional<std::string>& title, std::weak_ptr<TqnActionSheetDelegate> delegate,
                 const std::optional<std::string>& cancelButtonTitle,
                 const std::vector<std::string>& otherButtonTitles);

  void layoutSubviews() override;

  // Closes the keyboard, covers the view and slides the panel up.
  void showInView(const std::shared_ptr<ui::View>& view);
  // Slides the panel out and fades the backdrop, then leaves the view.
  void dismiss();

  std::shared_ptr<TqnActionSheetDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<TqnActionSheetDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<ui::View> bgView() const { return bgView_.lock(); }
  std::shared_ptr<ui::View> actionSheetView() const { return actionSheetView_.lock(); }
  // Null without a cancel title (a title).
  std::shared_ptr<ui::Button> cancelBtn() const { return cancelBtn_.lock(); }
  std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_.lock(); }
  const std::vector<std::shared_ptr<ui::Button>>& otherBtns() const { return otherBtns_; }
  const ui::Rect& oldFrame() const { return oldFrame_; }

 protected:
  // Adds the tap that closes the sheet.
  void didMoveToSuperview() override;

 private:
  std::shared_ptr<ui::Button> createBtnWithTitle(const std::string& title, int tag);
  std::shared_ptr<ui::Button> createCancelBtnWithTitle(const std::string& title, int tag);
  void btnDidClicked(ui::Control& sender);

  std::weak_ptr<TqnActionSheetDelegate> delegate_;
  std::weak_ptr<ui::View> bgView_;
  std::weak_ptr<ui::View> actionSheetView_;
  std::weak_ptr<ui::Button> cancelBtn_;
  std::weak_ptr<ui::Label> titleLabel_;
  std::vector<std::shared_ptr<ui::Button>> otherBtns_;
  ui::Rect oldFrame_;
};
