#pragma once

#include <memory>

#include "app/base/BaseViewController.h"
#include "platform/ui/GestureRecognizer.h"

class RVX_CommentWidget;

// The base of the screens that carry a comment input bar (an advice thread,
// a composition, the article comments). The subclass makes the bar and the
// tap that closes the keyboard; sending is allowed once the view has loaded.
class EditViewController : public BaseViewController {
  UI_CLASS(EditViewController, BaseViewController)

 public:
  void viewDidLoad() override;

  const std::shared_ptr<RVX_CommentWidget>& commentWidget() const { return commentWidget_; }
  void setCommentWidget(std::shared_ptr<RVX_CommentWidget> widget) { commentWidget_ = std::move(widget); }
  const std::shared_ptr<ui::TapGestureRecognizer>& tap() const { return tap_; }
  void setTap(std::shared_ptr<ui::TapGestureRecognizer> tap) { tap_ = std::move(tap); }
  bool isCanSend() const { return isCanSend_; }
  void setIsCanSend(bool canSend) { isCanSend_ = canSend; }

 private:
  std::shared_ptr<RVX_CommentWidget> commentWidget_;
  std::shared_ptr<ui::TapGestureRecognizer> tap_;
  bool isCanSend_ = false;
};
