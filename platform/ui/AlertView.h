#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace ui {

class Window;

// The system's plain alert: a dimmed cover over the key window with a box of
// a title, a message and buttons. A tap on a button tells the handler its
// index and closes the alert. Buttons are numbered in the order given, the
// cancel button first when there is one. Two buttons sit side by side (cancel
// on the left); one or more than two are stacked, cancel at the bottom.
class AlertView : public View {
  UI_CLASS(AlertView, View)

 public:
  static constexpr double kBoxWidth = 270;
  static constexpr double kButtonHeight = 44;

  // `initWithTitle:message:delegate:cancelButtonTitle:otherButtonTitles:`;
  // an empty cancel title means no cancel button.
  static std::shared_ptr<AlertView> create(const std::string& title, const std::string& message,
                                           const std::string& cancelButtonTitle,
                                           const std::vector<std::string>& otherButtonTitles = {});

  AlertView();

  const std::string& title() const { return title_; }
  const std::string& message() const { return message_; }
  int addButtonWithTitle(const std::string& title);
  int numberOfButtons() const { return static_cast<int>(buttonTitles_.size()); }
  // Empty for an index out of range.
  std::string buttonTitleAtIndex(int index) const;
  // -1 without a cancel button.
  int cancelButtonIndex() const { return cancelIndex_; }

  // `alertView:clickedButtonAtIndex:`, run before the alert closes.
  void setClickedButtonHandler(std::function<void(AlertView&, int buttonIndex)> handler) {
    clicked_ = std::move(handler);
  }
  // Runs once the alert has left the screen, however it closed.
  void setDidDismissHandler(std::function<void(AlertView&, int buttonIndex)> handler) {
    dismissed_ = std::move(handler);
  }

  // Over the application's key window (nothing happens without one).
  void show();
  void showInWindow(const std::shared_ptr<Window>& window);
  bool isVisible() const { return superview() != nullptr; }
  // Closes without telling the click handler.
  void dismissWithClickedButtonIndex(int index, bool animated);
  // What a tap on the button does.
  void clickButtonAtIndex(int index);

  const std::shared_ptr<View>& box() const { return box_; }
  const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<Label>& messageLabel() const { return messageLabel_; }
  // In index order.
  const std::vector<std::shared_ptr<Control>>& buttons() const { return buttons_; }

  // "确定": the one-button alert the view utilities show on the main queue.
  static void showMessage(const std::string& title, const std::string& message);

  void layoutSubviews() override;

 private:
  void rebuildButtons();
  void ensureBuilt();

  std::string title_;
  std::string message_;
  std::vector<std::string> buttonTitles_;
  int cancelIndex_ = -1;
  std::function<void(AlertView&, int)> clicked_;
  std::function<void(AlertView&, int)> dismissed_;
  std::shared_ptr<View> box_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<Label> messageLabel_;
  std::vector<std::shared_ptr<Control>> buttons_;
};

}  // namespace ui
