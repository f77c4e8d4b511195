#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace ui {
class ViewController;
}

// The application's own modal alert: a dimmed cover with a white box of a
// title, a message and one or two buttons. Each button runs its block and
// closes the alert; nothing else closes it. It may be shown again after it
// closed. Main thread only.
class TqnAlertView : public ui::View {
  UI_CLASS(TqnAlertView, View)

 public:
  using Block = std::function<void()>;

  // A new alert, not yet shown; no left title makes the one-button form.
  static std::shared_ptr<TqnAlertView> alertViewWithTitle(const std::optional<std::string>& title,
                                                          const std::optional<std::string>& contentText,
                                                          const std::optional<std::string>& leftButtonTitle,
                                                          const std::optional<std::string>& rightButtonTitle);

  // As large as the main screen, measured at the time it is built.
  TqnAlertView();

  // Builds every part, measured on the main screen's width.
  void setupWithTitle(const std::optional<std::string>& title, const std::optional<std::string>& contentText,
                      const std::optional<std::string>& leftButtonTitle,
                      const std::optional<std::string>& rightButtonTitle);

  // On the key window (nothing without one), or over the given view.
  void show();
  void showInView(const std::shared_ptr<ui::View>& view);

  void leftBtnClicked(ui::Control* sender);
  void rightBtnClicked(ui::Control* sender);
  // Runs the dismiss block, then leaves the screen.
  void dismissAlert();

  // The key window's root followed down its presentations to the last one.
  static std::shared_ptr<ui::ViewController> appRootViewController();

  const Block& leftBlock() const { return leftBlock_; }
  void setLeftBlock(Block block) { leftBlock_ = std::move(block); }
  const Block& rightBlock() const { return rightBlock_; }
  void setRightBlock(Block block) { rightBlock_ = std::move(block); }
  const Block& dismissBlock() const { return dismissBlock_; }
  void setDismissBlock(Block block) { dismissBlock_ = std::move(block); }
  const std::shared_ptr<ui::Label>& alertTitleLabel() const { return alertTitleLabel_; }
  // Null in the one-button form.
  const std::shared_ptr<ui::Button>& leftBtn() const { return leftBtn_; }
  const std::shared_ptr<ui::Button>& rightBtn() const { return rightBtn_; }
  const std::shared_ptr<ui::View>& alertView() const { return alertView_; }
  const std::shared_ptr<ui::Label>& alertContentLabel() const { return alertContentLabel_; }

 protected:
  void didMoveToSuperview() override;

 private:
  Block leftBlock_;
  Block rightBlock_;
  Block dismissBlock_;
  std::shared_ptr<ui::Label> alertTitleLabel_;
  std::shared_ptr<ui::Button> leftBtn_;
  std::shared_ptr<ui::Button> rightBtn_;
  std::shared_ptr<ui::View> alertView_;
  std::shared_ptr<ui::Label> alertContentLabel_;
};
