#pragma once

#include <memory>

#include "app/views/RVX_Button.h"
#include "app/views/RVX_TextView.h"
#include "models/community/RelaxArticles.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

// The bar at the bottom of an article's detail and comments screens: a field
// inviting a comment, the praise button over the article's praise count and
// the comment button over its comment count. Style 0 is light (text
// articles, comment screens), 1 dark (picture articles). The field never
// edits: the screen opens the reply input instead. Main thread only.
class RelaxCommentView : public ui::View {
  UI_CLASS(RelaxCommentView, View)

 public:
  static constexpr const char* kPlaceholder = "写评论...";
  static constexpr unsigned kLight = 0;
  static constexpr unsigned kDark = 1;

  // The bar's own height.
  static double commentViewHeight() { return 49; }
  static std::shared_ptr<RelaxCommentView> commentViewWithFrame(const ui::Rect& frame, unsigned type);

  RelaxCommentView(const ui::Rect& frame, unsigned type);

  void layoutSubviews() override;
  void setType(unsigned type);
  unsigned type() const { return type_; }
  // Shows the article's counts; `praise_type` 1 selects the praise button.
  void setModel(std::shared_ptr<RelaxArticleBase> model);
  const std::shared_ptr<RelaxArticleBase>& model() const { return model_; }

  std::shared_ptr<RVX_Button> commentBtn() const { return commentBtn_.lock(); }
  std::shared_ptr<RVX_Button> zanBtn() const { return zanBtn_.lock(); }
  std::shared_ptr<ui::TextField> textField() const { return textField_.lock(); }
  std::shared_ptr<ui::View> lineView() const { return lineView_.lock(); }
  void setLineView(const std::shared_ptr<ui::View>& line) { lineView_ = line; }

 private:
  void build();

  std::shared_ptr<RelaxArticleBase> model_;
  unsigned type_ = kLight;
  std::weak_ptr<RVX_Button> commentBtn_;
  std::weak_ptr<RVX_Button> zanBtn_;
  std::weak_ptr<ui::TextField> textField_;
  std::weak_ptr<ui::View> lineView_;
};

// The larger input the comment widget shows above the keyboard: a text view
// of at most 100 characters and the send button. Main thread only.
class RelaxReplyView : public ui::View {
  UI_CLASS(RelaxReplyView, View)

 public:
  static constexpr const char* kSendTitle = "发送";
  static constexpr const char* kPlaceholder = "写评论...";
  static constexpr long kLimit = 100;

  static double replyViewHeight() { return 106; }
  static std::shared_ptr<RelaxReplyView> replyViewWithFrame(const ui::Rect& frame);

  explicit RelaxReplyView(const ui::Rect& frame);

  void layoutSubviews() override;
  std::shared_ptr<ui::Button> sendBtn() const { return sendBtn_.lock(); }
  std::shared_ptr<RVX_TextView> textView() const { return textView_.lock(); }

 private:
  void build();

  std::weak_ptr<ui::Button> sendBtn_;
  std::weak_ptr<RVX_TextView> textView_;
};
