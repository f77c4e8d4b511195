/*
 * Builds a dimmed cover with a centred white box and runs the caller's blocks when its buttons are
 * tapped. alertViewWithTitle creates the alert and setupWithTitle measures and adds its parts;
 * show or showInView then attaches it, and didMoveToSuperview fits it to the new parent. A button
 * runs its own block first and then dismissAlert, which runs the dismiss block and removes the
 * cover. The alert must be held by a shared pointer before it is shown or closed, as those steps
 * take a shared reference to it.
 */
#include "app/views/TqnAlertView.h"

#include "app/utils/ImageExtension.h"
#include "app/utils/ViewExtension.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

const ui::Color kAlertTitleColor = ui::Color::hex(0x384047);
const ui::Color kContentColor = ui::Color::hex(0x7F7F7F);
const ui::Color kAlertRed = ui::Color::hex(0xEE4545);
// The platform's light grey.
const ui::Color kLightGray = ui::Color::gray(2.0 / 3.0);

constexpr double kBoxHeight = 180;
constexpr double kButtonsY = 120;
constexpr double kButtonHeight = 40;
// Used when there is no left button; with two buttons the width comes from the screen.
constexpr double kSingleButtonWidth = 260;

std::shared_ptr<ui::Button> makeButton(const ui::Rect& frame, const std::optional<std::string>& title) {
  auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom, frame);
  button->titleLabel()->setFont(ui::Font::systemFont(16));
  button->setTitle(title);
  button->setCornerRadius(5);
  button->setClipsToBounds(true);
  return button;
}

}  // namespace

std::shared_ptr<TqnAlertView> TqnAlertView::alertViewWithTitle(const std::optional<std::string>& title,
                                                               const std::optional<std::string>& contentText,
                                                               const std::optional<std::string>& leftButtonTitle,
                                                               const std::optional<std::string>& rightButtonTitle) {
  auto alert = std::make_shared<TqnAlertView>();
  alert->setupWithTitle(title, contentText, leftButtonTitle, rightButtonTitle);
  return alert;
}

TqnAlertView::TqnAlertView() : View(ui::Screen::bounds()) {}

void TqnAlertView::setupWithTitle(const std::optional<std::string>& title,
                                  const std::optional<std::string>& contentText,
                                  const std::optional<std::string>& leftButtonTitle,
                                  const std::optional<std::string>& rightButtonTitle) {
  // Setup may run again: the old box leaves with its labels and buttons. The left button is reset
  // by hand because it is assigned only when there is a left title, and a stale one would make
  // leftBtn() non-null in the one-button form. The blocks already set are kept.
  if (alertView_) alertView_->removeFromSuperview();
  leftBtn_.reset();
  const double width = ui::Screen::size().width;
  const double boxWidth = width - 40;
  setFrame(ui::Screen::bounds());
  setBackgroundColor(ui::Color::gray(0, 0.5));

  alertView_ = std::make_shared<ui::View>(ui::Rect{0, 0, boxWidth, kBoxHeight});
  alertView_->setBackgroundColor(ui::Color::white());
  alertView_->setCornerRadius(5);
  alertView_->setClipsToBounds(true);
  alertView_->setCenter(center());
  addSubview(alertView_);

  alertTitleLabel_ = std::make_shared<ui::Label>(ui::Rect{0, 15, boxWidth, 40});
  alertTitleLabel_->setFont(ui::Font::systemFont(18));
  alertTitleLabel_->setTextColor(kAlertTitleColor);
  alertTitleLabel_->setTextAlignment(ui::TextAlignment::Center);
  alertTitleLabel_->setText(title.value_or(""));
  alertView_->addSubview(alertTitleLabel_);

  // The message and the two buttons share one margin, so the pair is centred in the box.
  const double margin = (boxWidth - 0.64 * width - 35) / 2;
  // An empty title counts as none. The message then starts at 15 and is 100 high, not at 55 and 60
  // high; both end at 115, just above the buttons at 120.
  const bool hasTitle = title && !title->empty();
  const double top = hasTitle ? 55 : 15;
  const double height = hasTitle ? 60 : 100;
  alertContentLabel_ = std::make_shared<ui::Label>(ui::Rect{margin, top, boxWidth - 2 * margin, height});
  alertContentLabel_->setFont(ui::Font::systemFont(14));
  alertContentLabel_->setTextColor(kContentColor);
  alertContentLabel_->setTextAlignment(ui::TextAlignment::Center);
  alertContentLabel_->setNumberOfLines(0);
  alertContentLabel_->setText(contentText.value_or(""));
  alertView_->addSubview(alertContentLabel_);

  // On a screen 375 wide the box is 335, a button 120 and the margin (335 - 240 - 35) / 2 = 30.
  // The left button spans 30 to 150 and the right one 185 to 305, which leaves 30 on the right as
  // well.
  const double buttonWidth = 0.32 * width;
  // The one-button frame, centred: x is (335 - 260) / 2 = 37.5 on that screen. It is replaced
  // below when a left button exists.
  ui::Rect rightFrame{(boxWidth - kSingleButtonWidth) / 2, kButtonsY, kSingleButtonWidth, kButtonHeight};
  // Only a missing title drops the button; an empty string still gives the two-button form.
  if (leftButtonTitle) {
    leftBtn_ = makeButton({margin, kButtonsY, buttonWidth, kButtonHeight}, leftButtonTitle);
    leftBtn_->setTitleColor(kLightGray);
    leftBtn_->setBackgroundImage(ImageExtension::imageWithColor(ui::Color::white()));
    leftBtn_->setBorderWidth(ui::Screen::pixel());
    leftBtn_->setBorderColor(kLightGray);
    // The alert is looked up from the sender, so the button's action does not hold the alert that
    // owns the button.
    leftBtn_->addTarget(
        [](ui::Control& sender) {
          if (auto alert = ViewExtension::ancestorOfKind<TqnAlertView>(sender)) alert->leftBtnClicked(&sender);
        },
        ui::ControlEvent::TouchUpInside);
    alertView_->addSubview(leftBtn_);
    rightFrame = {leftBtn_->frame().maxX() + 35, kButtonsY, buttonWidth, kButtonHeight};
  }
  rightBtn_ = makeButton(rightFrame, rightButtonTitle);
  rightBtn_->setTitleColor(ui::Color::white());
  rightBtn_->setBackgroundImage(ImageExtension::imageWithColor(kAlertRed));
  rightBtn_->addTarget(
      [](ui::Control& sender) {
        if (auto alert = ViewExtension::ancestorOfKind<TqnAlertView>(sender)) alert->rightBtnClicked(&sender);
      },
      ui::ControlEvent::TouchUpInside);
  alertView_->addSubview(rightBtn_);
}

// Setup measured the screen, but the parent may have another size, so the cover takes the parent's
// bounds and the box is centred again. The box keeps the width it was built with. On removal there
// is no parent and nothing changes.
void TqnAlertView::didMoveToSuperview() {
  auto parent = superview();
  if (!parent) return;
  setFrame(parent->bounds());
  if (alertView_) alertView_->setCenter({bounds().width() / 2, bounds().height() / 2});
}

void TqnAlertView::show() {
  if (auto window = ui::Application::shared().keyWindow()) showInView(window);
}

void TqnAlertView::showInView(const std::shared_ptr<ui::View>& view) {
  if (view) view->addSubview(shared_from_this());
}

void TqnAlertView::leftBtnClicked(ui::Control*) {
  auto keep = shared_from_this();  // the blocks may drop the last other reference
  // The block runs while the alert is still attached, and the dismiss block follows it; an unset
  // block is skipped and the alert closes all the same.
  if (leftBlock_) leftBlock_();
  dismissAlert();
}

void TqnAlertView::rightBtnClicked(ui::Control*) {
  // Held for the same reason as in leftBtnClicked: the block may release the caller's reference,
  // and dismissAlert still has to run.
  auto keep = shared_from_this();
  if (rightBlock_) rightBlock_();
  dismissAlert();
}

void TqnAlertView::dismissAlert() {
  // Also needed when called directly: the dismiss block or the removal may release the last other
  // reference.
  auto keep = shared_from_this();
  if (dismissBlock_) dismissBlock_();
  // Nothing moves: the alert is gone at once, the block only times the end.
  ui::animate(0.3, [&] { removeFromSuperview(); }, [](bool) {});
}

std::shared_ptr<ui::ViewController> TqnAlertView::appRootViewController() {
  auto& application = ui::Application::shared();
  auto controller = application.rootViewController();
  // Follows the chain to the controller that presents nothing further. With a root A that presents
  // B, which presents C, the result is C; without a root it is null.
  while (controller && controller->presentedViewController()) {
    auto next = controller->presentedViewController();
    // A controller that reports itself as presented would keep the loop going for ever.
    if (next == controller) break;
    controller = next;
  }
  return controller;
}
