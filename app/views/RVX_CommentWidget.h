#pragma once

#include <memory>
#include <string>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

class BaseViewController;

// What the screen of a comment bar hears; all optional.
class RVX_CommentWidgetDelegate {
 public:
  virtual ~RVX_CommentWidgetDelegate() = default;
  // The user sends a text (it has more than white space).
  virtual void commentWidgetCommentWithText(const std::string& text) { (void)text; }
  // The keyboard's end frame (window coordinates) and its animation time in seconds.
  virtual void commentWidgetKeyBoardWillShow(const ui::Rect& endFrame, double duration) {
    (void)endFrame;
    (void)duration;
  }
  virtual void commentWidgetKeyBoardWillHideDuration(double duration) { (void)duration; }
};

// Runs the comment or feedback input bar at the bottom of a screen: a white
// bar with a text field and a red "发送" button (or a bar the screen builds),
// which rides up with the keyboard, dims the screen behind it while typing,
// closes the keyboard on a tap outside, asks for a signed-in user before
// typing or sending, and hands the typed text to its screen.
//
// The widget is not a view: it owns the bar and the dimming view and moves
// them; the screen adds commentView() to its own view. It follows keyboard
// notifications only while its screen is the one the user sees (the visible
// screen of the selected tab) and the application is active.
//
// The delegate screen is a BaseViewController; when it also derives from
// RVX_CommentWidgetDelegate it hears the widget's news. Main thread only.
class RVX_CommentWidget : public ui::TextFieldDelegate,
                          public ui::TextViewDelegate,
                          public std::enable_shared_from_this<RVX_CommentWidget> {
 public:
  static constexpr double kTabBarHeight = 49;
  static constexpr double kMargin = 10;
  static constexpr const char* kSendTitle = "发送";
  static constexpr const char* kEmptyTextMessage = "请输入文字";

  // floor(screen width x 0.15625): 50 on a 320 screen.
  static double commentViewHeight();

  // A widget with its dimming view on the screen's view, and no bar yet.
  // Background type 0: the dimming view is clear (it still takes the closing tap).
  static std::shared_ptr<RVX_CommentWidget> commentViewWithBgType(
      int bgType, bool hideWhenResign, const std::shared_ptr<BaseViewController>& delegate);
  // The same with the standard bar.
  static std::shared_ptr<RVX_CommentWidget> commentViewWithPlaceHoder(
      const std::string& placeholder, int bgType, bool hideWhenResign,
      const std::shared_ptr<BaseViewController>& delegate);
  // The same with the screen's own bar; its first text field or text view is the input.
  static std::shared_ptr<RVX_CommentWidget> commentViewWithCustomView(
      const std::shared_ptr<ui::View>& view, int bgType, bool hideWhenResign,
      const std::shared_ptr<BaseViewController>& delegate);

  RVX_CommentWidget();
  ~RVX_CommentWidget() override;

  // Shows the bar and opens the keyboard on its input.
  void becomeFirstResponder();
  void resignFirstResponder();
  bool isFirstResponder() const;
  // The screen calls it after a successful send; sending does not.
  void clearTextField();

  void keyboardFrameWillShow(const fnd::Notification& notification);
  void keyboardFrameWillHide(const fnd::Notification& notification);
  // Whether keyboard news are for this bar now.
  bool keybordShouldResponse() const;
  // The dimming view's tap.
  void tapGesture() { resignFirstResponder(); }
  // The send button.
  void commentViewButtonClick();
  void submitComment();

  std::shared_ptr<BaseViewController> delegate() const { return delegate_.lock(); }
  // Also decides where the bar rests: on the bottom for a screen that hides
  // the tab bar, else 49 points above it.
  void setDelegate(const std::shared_ptr<BaseViewController>& delegate);
  const std::shared_ptr<ui::View>& commentView() const { return commentView_; }
  // Takes the previous bar off the screen. The bar is not added anywhere.
  void setCommentView(const std::shared_ptr<ui::View>& view);
  // The bar's text field or text view.
  std::shared_ptr<ui::View> textField() const { return textField_.lock(); }
  // The view the bar moves in: the delegate screen's view unless set.
  std::shared_ptr<ui::View> superView();
  void setSuperView(const std::shared_ptr<ui::View>& view) { superView_ = view; }
  double bottomPadding() const { return bottomPadding_; }
  void setBottomPadding(double padding) { bottomPadding_ = padding; }
  const std::shared_ptr<ui::View>& bgView() const { return bgView_; }
  // The bar shows only while typing.
  bool hideComentViewWhenResign() const { return hideComentViewWhenResign_; }
  void setHideComentViewWhenResign(bool hide) { hideComentViewWhenResign_ = hide; }
  std::string text() const;

  // The input's questions.
  bool textFieldShouldBeginEditing(ui::TextField& field) override;
  bool textFieldShouldReturn(ui::TextField& field) override;
  bool textViewShouldBeginEditing(ui::TextView& view) override;

  void createBgViewWithType(int bgType);
  std::shared_ptr<ui::View> createCommentViewWithPlaceholder(const std::string& placeholder);

 private:
  static std::shared_ptr<RVX_CommentWidget> create(int bgType, bool hideWhenResign,
                                                   const std::shared_ptr<BaseViewController>& delegate);
  RVX_CommentWidgetDelegate* listener() const;
  // Editing may start unless the screen's login gate stops it.
  bool passesLoginGate() const;

  std::shared_ptr<ui::View> commentView_;
  std::weak_ptr<BaseViewController> delegate_;
  std::weak_ptr<ui::View> textField_;
  std::weak_ptr<ui::View> superView_;
  double bottomPadding_ = kTabBarHeight;
  std::shared_ptr<ui::View> bgView_;
  bool hideComentViewWhenResign_ = false;
  fnd::ObserverRegistration willShow_;
  fnd::ObserverRegistration willHide_;
};
