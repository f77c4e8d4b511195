#include "platform/ui/AlertView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace ui {
namespace {

constexpr double kPadding = 16;
const Color kButtonTitleColor = Color::hex(0x007AFF);
const Color kSeparatorColor = Color::gray(0.8);

}  // namespace

std::shared_ptr<AlertView> AlertView::create(const std::string& title, const std::string& message,
                                             const std::string& cancelButtonTitle,
                                             const std::vector<std::string>& otherButtonTitles) {
  auto alert = std::make_shared<AlertView>();
  alert->ensureBuilt();
  alert->title_ = title;
  alert->message_ = message;
  alert->titleLabel_->setText(title);
  alert->messageLabel_->setText(message);
  if (!cancelButtonTitle.empty()) alert->cancelIndex_ = alert->addButtonWithTitle(cancelButtonTitle);
  for (const auto& other : otherButtonTitles) alert->addButtonWithTitle(other);
  return alert;
}

AlertView::AlertView()
    : box_(std::make_shared<View>()),
      titleLabel_(std::make_shared<Label>()),
      messageLabel_(std::make_shared<Label>()) {
  setBackgroundColor(Color::black().withAlpha(0.4));
  box_->setBackgroundColor(Color::gray(0.97));
  box_->setCornerRadius(12);
  box_->setClipsToBounds(true);
  titleLabel_->setFont(Font::boldSystemFont(17));
  titleLabel_->setTextAlignment(TextAlignment::Center);
  titleLabel_->setNumberOfLines(0);
  messageLabel_->setFont(Font::systemFont(13));
  messageLabel_->setTextAlignment(TextAlignment::Center);
  messageLabel_->setNumberOfLines(0);
  box_->addSubview(titleLabel_);
  box_->addSubview(messageLabel_);
}

void AlertView::ensureBuilt() {
  // Not in the constructor: adding a subview needs this view's shared_ptr.
  if (box_->superview().get() != this) addSubview(box_);
}

int AlertView::addButtonWithTitle(const std::string& title) {
  buttonTitles_.push_back(title);
  rebuildButtons();
  return numberOfButtons() - 1;
}

std::string AlertView::buttonTitleAtIndex(int index) const {
  if (index < 0 || index >= numberOfButtons()) return {};
  return buttonTitles_[static_cast<std::size_t>(index)];
}

void AlertView::rebuildButtons() {
  for (auto& button : buttons_) button->removeFromSuperview();
  buttons_.clear();
  for (std::size_t i = 0; i < buttonTitles_.size(); ++i) {
    auto button = std::make_shared<Control>();
    auto label = std::make_shared<Label>();
    label->setText(buttonTitles_[i]);
    label->setTextAlignment(TextAlignment::Center);
    label->setTextColor(kButtonTitleColor);
    bool cancel = static_cast<int>(i) == cancelIndex_;
    label->setFont(cancel ? Font::boldSystemFont(17) : Font::systemFont(17));
    button->addSubview(label);
    button->setBorderWidth(0.5);
    button->setBorderColor(kSeparatorColor);
    int index = static_cast<int>(i);
    button->addTarget(
        [weak = std::weak_ptr<View>(weak_from_this()), index](Control&) {
          if (auto self = weak.lock()) std::static_pointer_cast<AlertView>(self)->clickButtonAtIndex(index);
        },
        ControlEvent::TouchUpInside);
    box_->addSubview(button);
    buttons_.push_back(button);
  }
  setNeedsLayout();
}

void AlertView::layoutSubviews() {
  Rect full = bounds();
  double inner = kBoxWidth - 2 * kPadding;
  double y = kPadding + 4;
  auto place = [&](const std::shared_ptr<Label>& label) {
    if (label->text().empty()) {
      label->setFrame({kPadding, y, inner, 0});
      return;
    }
    Size fitted = label->sizeThatFits({inner, 10000});
    label->setFrame({kPadding, y, inner, std::ceil(fitted.height)});
    y += std::ceil(fitted.height) + 4;
  };
  place(titleLabel_);
  place(messageLabel_);
  y += kPadding - 4;

  // Cancel on the left when two sit side by side, at the bottom when stacked.
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < buttons_.size(); ++i) order.push_back(i);
  bool sideBySide = buttons_.size() == 2;
  if (cancelIndex_ >= 0 && !sideBySide) {
    std::rotate(order.begin(), order.begin() + 1, order.end());
  }
  for (std::size_t k = 0; k < order.size(); ++k) {
    auto& button = buttons_[order[k]];
    Rect frame = sideBySide ? Rect{kBoxWidth / 2 * static_cast<double>(k), y, kBoxWidth / 2, kButtonHeight}
                            : Rect{0, y + kButtonHeight * static_cast<double>(k), kBoxWidth, kButtonHeight};
    button->setFrame(frame);
    for (auto& sub : button->subviews()) sub->setFrame(button->bounds());
  }
  double rows = sideBySide ? 1 : static_cast<double>(buttons_.size());
  double height = y + rows * kButtonHeight;
  box_->setFrame({std::round((full.width() - kBoxWidth) / 2), std::round((full.height() - height) / 2),
                  kBoxWidth, height});
}

void AlertView::show() {
  auto window = Application::shared().keyWindow();
  if (!window) {
    fnd::writeLog("ui: alert not shown: there is no key window");
    return;
  }
  showInWindow(window);
}

void AlertView::showInWindow(const std::shared_ptr<Window>& window) {
  if (!window) return;
  ensureBuilt();
  setFrame(window->bounds());
  window->addSubview(shared_from_this());
  layoutIfNeeded();
}

void AlertView::dismissWithClickedButtonIndex(int index, bool) {
  if (!isVisible()) return;
  auto self = shared_from_this();
  removeFromSuperview();
  if (dismissed_) dismissed_(*this, index);
}

void AlertView::clickButtonAtIndex(int index) {
  if (!isVisible() || index < 0 || index >= numberOfButtons()) return;
  auto self = shared_from_this();
  if (clicked_) clicked_(*this, index);
  dismissWithClickedButtonIndex(index, true);
}

void AlertView::showMessage(const std::string& title, const std::string& message) {
  fnd::postToMain([title, message] { AlertView::create(title, message, "确定")->show(); });
}

}  // namespace ui
