/*
 * Moves a comment input bar with the keyboard and passes the typed text to its screen. The
 * factories register for the keyboard notifications, set the delegate and build the dimming view;
 * setCommentView then takes the bar, looks for the input in it and becomes that input's delegate.
 * The keyboard handlers animate both views, while the send button passes a login gate and an
 * empty-text check before the screen gets the text. The screen, the host view and the input are
 * held weakly, so the methods check that they still exist.
 */
#include "app/views/RVX_CommentWidget.h"

#include <cmath>

#include "app/AppDelegate.h"
#include "app/base/BaseViewController.h"
#include "app/utils/ImageExtension.h"
#include "app/utils/StringExtension.h"
#include "app/views/ProgressHUDExtension.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBar.h"

namespace {

const ui::Color kCommentLineColor = ui::Color::rgb(200 / 255.0, 200 / 255.0, 200 / 255.0);
const ui::Color kSendColor = ui::Color::rgb(238 / 255.0, 69 / 255.0, 69 / 255.0);
// The send button's width over its height: 68 / 33 as the single-precision value it was written with.
constexpr double kSendAspect = static_cast<double>(2.060606F);

// A notification without a duration gives 0 seconds.
double keyboardDuration(const fnd::Notification& notification) {
  const double* duration = notification.value<double>(ui::kKeyboardAnimationDurationUserInfoKey);
  // Read as the single-precision number the platform hands over.
  return duration ? static_cast<double>(static_cast<float>(*duration)) : 0;
}

ui::Rect keyboardEndFrame(const fnd::Notification& notification) {
  const ui::Rect* frame = notification.value<ui::Rect>(ui::kKeyboardFrameEndUserInfoKey);
  return frame ? *frame : ui::Rect{};
}

// Keeps the height and moves only the origin: a view 50 high with its bottom at 700 gets y 650.
void setBottom(ui::View& view, double bottom) {
  ui::Rect frame = view.frame();
  frame.origin.y = bottom - frame.height();
  view.setFrame(frame);
}

}  // namespace

double RVX_CommentWidget::commentViewHeight() { return std::floor(ui::Screen::size().width * 0.15625); }

RVX_CommentWidget::RVX_CommentWidget() = default;

RVX_CommentWidget::~RVX_CommentWidget() { fnd::writeDebugLog("RVX_CommentWidget dealloc"); }

// The setup is here and not in the constructor because createBgViewWithType calls
// shared_from_this, which needs a shared owner to exist already.
std::shared_ptr<RVX_CommentWidget> RVX_CommentWidget::create(
    int bgType, bool hideWhenResign, const std::shared_ptr<BaseViewController>& delegate) {
  auto widget = std::make_shared<RVX_CommentWidget>();
  auto& center = fnd::NotificationCenter::defaultCenter();
  // A strong capture would keep the widget alive for as long as the centre keeps the observers.
  std::weak_ptr<RVX_CommentWidget> weak = widget;
  widget->willShow_ = fnd::ObserverRegistration(
      center, center.addObserver(ui::kKeyboardWillShowNotification, [weak](const fnd::Notification& note) {
        if (auto self = weak.lock()) self->keyboardFrameWillShow(note);
      }));
  widget->willHide_ = fnd::ObserverRegistration(
      center, center.addObserver(ui::kKeyboardWillHideNotification, [weak](const fnd::Notification& note) {
        if (auto self = weak.lock()) self->keyboardFrameWillHide(note);
      }));
  // Must come before createBgViewWithType, which sizes the dimming view through superView() and so
  // through the delegate.
  widget->setDelegate(delegate);
  widget->hideComentViewWhenResign_ = hideWhenResign;
  widget->createBgViewWithType(bgType);
  if (delegate) delegate->view()->addSubview(widget->bgView_);
  return widget;
}

std::shared_ptr<RVX_CommentWidget> RVX_CommentWidget::commentViewWithBgType(
    int bgType, bool hideWhenResign, const std::shared_ptr<BaseViewController>& delegate) {
  return create(bgType, hideWhenResign, delegate);
}

std::shared_ptr<RVX_CommentWidget> RVX_CommentWidget::commentViewWithPlaceHoder(
    const std::string& placeholder, int bgType, bool hideWhenResign,
    const std::shared_ptr<BaseViewController>& delegate) {
  auto widget = create(bgType, hideWhenResign, delegate);
  widget->setCommentView(widget->createCommentViewWithPlaceholder(placeholder));
  return widget;
}

std::shared_ptr<RVX_CommentWidget> RVX_CommentWidget::commentViewWithCustomView(
    const std::shared_ptr<ui::View>& view, int bgType, bool hideWhenResign,
    const std::shared_ptr<BaseViewController>& delegate) {
  auto widget = create(bgType, hideWhenResign, delegate);
  widget->setCommentView(view);
  return widget;
}

void RVX_CommentWidget::setDelegate(const std::shared_ptr<BaseViewController>& delegate) {
  delegate_ = delegate;
  // A null delegate counts as a screen with a tab bar. This overwrites an earlier
  // setBottomPadding, so a custom padding has to be set after the delegate.
  bottomPadding_ = delegate && delegate->hidesBottomBarWhenPushed() ? 0 : kTabBarHeight;
}

RVX_CommentWidgetDelegate* RVX_CommentWidget::listener() const {
  // Null both when the screen is gone and when it does not implement the delegate interface, so
  // callers need a single check. The pointer does not keep the screen alive.
  return dynamic_cast<RVX_CommentWidgetDelegate*>(delegate_.lock().get());
}

// The delegate's view is looked up once and then remembered weakly. A view given through
// setSuperView therefore wins while it lives, and the lookup runs again once the remembered view
// is gone.
std::shared_ptr<ui::View> RVX_CommentWidget::superView() {
  if (auto view = superView_.lock()) return view;
  auto screen = delegate_.lock();
  if (!screen) return nullptr;
  auto view = screen->view();
  superView_ = view;
  return view;
}

void RVX_CommentWidget::setCommentView(const std::shared_ptr<ui::View>& view) {
  // Setting the current bar again leaves it where it is on screen.
  if (commentView_ && commentView_ != view) commentView_->removeFromSuperview();
  commentView_ = view;
  if (!view) return;
  if (!textField_.lock()) {
    // Looks only at direct children and stops at the first text field or text view. An input
    // nested deeper is not found, and text() then returns an empty string.
    for (const auto& subview : view->subviews()) {
      if (auto field = std::dynamic_pointer_cast<ui::TextField>(subview)) {
        field->setDelegate(shared_from_this());
        textField_ = field;
        break;
      }
      if (auto textView = std::dynamic_pointer_cast<ui::TextView>(subview)) {
        textView->setDelegate(shared_from_this());
        textField_ = textView;
        break;
      }
    }
  }
  // A bar that shows only for typing starts hidden.
  if (hideComentViewWhenResign_) view->setHidden(true);
}

std::string RVX_CommentWidget::text() const {
  auto input = textField_.lock();
  if (auto field = std::dynamic_pointer_cast<ui::TextField>(input)) return field->text();
  if (auto textView = std::dynamic_pointer_cast<ui::TextView>(input)) return textView->text();
  return {};
}

void RVX_CommentWidget::becomeFirstResponder() {
  // The bar is shown before the input takes focus, because keyboardFrameWillShow returns early for
  // a hidden bar and would not move it.
  if (commentView_) commentView_->setHidden(false);
  if (auto input = textField_.lock()) input->becomeFirstResponder();
}

void RVX_CommentWidget::resignFirstResponder() {
  auto input = textField_.lock();
  if (input && input->isFirstResponder()) input->resignFirstResponder();
}

bool RVX_CommentWidget::isFirstResponder() const {
  auto input = textField_.lock();
  return input && input->isFirstResponder();
}

void RVX_CommentWidget::clearTextField() {
  auto input = textField_.lock();
  if (auto field = std::dynamic_pointer_cast<ui::TextField>(input)) field->setText("");
  if (auto textView = std::dynamic_pointer_cast<ui::TextView>(input)) textView->setText("");
}

bool RVX_CommentWidget::keybordShouldResponse() const {
  if (ui::Application::shared().applicationState() != ui::ApplicationState::Active) return false;
  auto screen = delegate_.lock();
  auto tabs = AppDelegate::applicationTabBarController();
  if (!screen || !tabs) return false;
  // The cast gives null when the selected tab is not a navigation controller, and the keyboard is
  // then ignored.
  auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController());
  return navigation && navigation->visibleViewController() == screen;
}

void RVX_CommentWidget::keyboardFrameWillShow(const fnd::Notification& notification) {
  if (!keybordShouldResponse() || !commentView_ || commentView_->isHidden()) return;
  const double duration = keyboardDuration(notification);
  const ui::Rect end = keyboardEndFrame(notification);
  auto host = superView();
  const double sh = host ? host->bounds().height() : 0;
  // The block captures locals by reference, so it relies on animate running it before this method
  // returns.
  ui::animate(duration, [&] {
    if (bgView_) bgView_->setAlpha(1);
    // With a translucent tab bar the position comes from the host's height: a host of 667 and a
    // keyboard of 216 put the bar's bottom at 451. Otherwise the top edge of the keyboard's frame
    // is used as it is.
    setBottom(*commentView_, ui::TabBar::appearanceTranslucent() ? sh - end.height() : end.y());
  });
  if (auto screen = listener()) screen->commentWidgetKeyBoardWillShow(end, duration);
}

void RVX_CommentWidget::keyboardFrameWillHide(const fnd::Notification& notification) {
  if (!keybordShouldResponse() || !commentView_) return;
  const double duration = keyboardDuration(notification);
  const ui::Rect end = keyboardEndFrame(notification);
  auto host = superView();
  const double sh = host ? host->bounds().height() : 0;
  // Copied so that the animation and its completion act on the same choice, even if the setting
  // changes in between.
  const bool hide = hideComentViewWhenResign_;
  ui::animate(
      duration,
      [&] {
        if (bgView_) bgView_->setAlpha(0);
        if (hide) {
          ui::Rect frame = commentView_->frame();
          // The bar's top goes to the host's bottom edge, so the whole bar slides out below it.
          frame.origin.y = sh;
          commentView_->setFrame(frame);
        } else {
          // With a translucent tab bar, a host of 667 and a padding of 49 the bottom is 618, so a
          // bar 50 high rests at y 568.
          setBottom(*commentView_, (ui::TabBar::appearanceTranslucent() ? sh : end.y()) - bottomPadding_);
        }
      },
      [bar = std::weak_ptr<ui::View>(commentView_), hide](bool) {
        // Hiding waits for the end of the slide, so the bar is seen going down. The completion
        // holds the bar weakly and copies the flag, because the method's locals are gone by the
        // time it runs after an animation.
        if (auto view = bar.lock(); view && hide) view->setHidden(true);
      });
  if (auto screen = listener()) screen->commentWidgetKeyBoardWillHideDuration(duration);
}

bool RVX_CommentWidget::passesLoginGate() const {
  auto screen = delegate_.lock();
  // A true needLogin() stops the action. Without a screen the gate lets it through, and
  // submitComment then finds no listener and sends nothing.
  return !screen || !screen->needLogin();
}

bool RVX_CommentWidget::textFieldShouldBeginEditing(ui::TextField&) { return passesLoginGate(); }

bool RVX_CommentWidget::textViewShouldBeginEditing(ui::TextView&) { return passesLoginGate(); }

bool RVX_CommentWidget::textFieldShouldReturn(ui::TextField&) {
  // The return key only closes the keyboard; it does not submit the text.
  resignFirstResponder();
  return true;
}

void RVX_CommentWidget::commentViewButtonClick() {
  // Login is checked before the text, so a user stopped by the gate does not also get the
  // empty-text message.
  if (!passesLoginGate()) return;
  if (StringExtension::isNotEmpty(text())) {
    submitComment();
  } else {
    ProgressHUDExtension::showOnlyText(kEmptyTextMessage);
  }
}

// Does no checks of its own: a direct call skips the login gate and the empty-text check of
// commentViewButtonClick.
void RVX_CommentWidget::submitComment() {
  if (auto screen = listener()) screen->commentWidgetCommentWithText(text());
}

void RVX_CommentWidget::createBgViewWithType(int bgType) {
  auto host = superView();
  bgView_ = std::make_shared<ui::View>(host ? host->bounds() : ui::Screen::bounds());
  bgView_->setBackgroundColor(bgType != 0 ? ui::Color::black().withAlpha(0.2) : ui::Color::clear());
  // Starts invisible; keyboardFrameWillShow fades it to 1 and keyboardFrameWillHide back to 0.
  // This alpha is separate from the 0.2 in the colour, which sets how dark the dimming gets.
  bgView_->setAlpha(0);
  // The widget owns this view, which owns the recogniser and its handler, so a strong capture
  // would form a cycle and neither would be freed.
  std::weak_ptr<RVX_CommentWidget> weak = shared_from_this();
  bgView_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
    if (auto self = weak.lock()) self->tapGesture();
  }));
}

std::shared_ptr<ui::View> RVX_CommentWidget::createCommentViewWithPlaceholder(
    const std::string& placeholder) {
  const double w = ui::Screen::size().width;
  const double h = commentViewHeight();
  auto host = superView();
  const ui::Size area = host ? host->bounds().size : ui::Screen::size();
  // Placed at its resting position from the start: on a 375 x 667 area h is floor(58.59) = 58, and
  // with a padding of 49 the bar gets y 560. A later padding change does not move it until the
  // keyboard next hides.
  auto bar = std::make_shared<ui::View>(ui::Rect{0, area.height - h - bottomPadding_, area.width, h});
  bar->setBackgroundColor(ui::Color::white());

  auto line = std::make_shared<ui::Label>(ui::Rect{0, 0, area.width, ui::Screen::pixel()});
  line->setBackgroundColor(kCommentLineColor);
  bar->addSubview(line);

  // The button's height is the bar's less a margin above and below. For h 50 that is 30, and the
  // width is 30 x 2.060606, about 61.8.
  const double b = (h - 2 * kMargin) * kSendAspect;
  auto send = std::make_shared<ui::Button>(ui::ButtonType::Custom,
                                           ui::Rect{area.width - b - kMargin, kMargin, b, h - 2 * kMargin});
  send->setTitle(kSendTitle);
  send->setTitleColor(ui::Color::white());
  send->titleLabel()->setFont(ui::Font::systemFont(15));
  send->setBackgroundImage(ImageExtension::imageWithColor(kSendColor));
  send->setCornerRadius(3);
  send->setClipsToBounds(true);
  // Weak for the same reason as in the dimming view: the widget comes to own the bar, and the bar
  // owns this button.
  std::weak_ptr<RVX_CommentWidget> weak = shared_from_this();
  send->addTarget(
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->commentViewButtonClick();
      },
      ui::ControlEvent::TouchUpInside);

  // The three margins are the left edge, the gap before the button and the right edge. On a 320
  // screen the field is 320 - 30 - 61.8, about 228.2 wide.
  auto field =
      std::make_shared<ui::TextField>(ui::Rect{kMargin, kMargin, w - 3 * kMargin - b, h - 2 * kMargin});
  field->setBorderStyle(ui::TextBorderStyle::RoundedRect);
  field->setFont(ui::Font::systemFont(14));
  field->setPlaceholder(placeholder);
  // An empty view 5 points wide that indents the text from the field's border. It needs the mode
  // set below to take up its space.
  field->setLeftView(std::make_shared<ui::View>(ui::Rect{0, 0, 5, h - 2 * kMargin}));
  field->setLeftViewMode(ui::TextFieldViewMode::Always);

  bar->addSubview(field);
  bar->addSubview(send);
  return bar;
}
