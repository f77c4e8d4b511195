#pragma once

#include <memory>

#include "models/community/RelaxArticles.h"
#include "platform/ui/Geometry.h"

// The frames and the row height of one article in the community lists,
// computed once from the screen width and the article's fields when the
// model is set; every list, height query and reused cell then reads them, so
// scrolling measures no text. A frame no rule sets stays empty and hides its
// view. Main thread only (it measures text).
class RelaxLayout {
 public:
  static std::shared_ptr<RelaxLayout> layoutWithModel(const std::shared_ptr<RelaxArticleBase>& model);

  // Computes every frame and the height at once.
  void setModel(const std::shared_ptr<RelaxArticleBase>& model);
  std::shared_ptr<RelaxArticleBase> model() const { return model_.lock(); }

  const ui::Rect& lbelFrame() const { return lbelFrame_; }
  const ui::Rect& imgFrame() const { return imgFrame_; }
  const ui::Rect& imgOther1Frame() const { return imgOther1Frame_; }
  const ui::Rect& imgOther2Frame() const { return imgOther2Frame_; }
  const ui::Rect& zanFrame() const { return zanFrame_; }
  const ui::Rect& commentFrame() const { return commentFrame_; }
  const ui::Rect& timeFrame() const { return timeFrame_; }
  const ui::Rect& topImageFrame() const { return topImageFrame_; }
  const ui::Rect& choiceImageFrame() const { return choiceImageFrame_; }
  const ui::Rect& themeImageFrame() const { return themeImageFrame_; }
  const ui::Rect& themeNumLabelFrame() const { return themeNumLabelFrame_; }
  double cellHeight() const { return cellHeight_; }
  // The height of the title beside the side picture (one or two lines), so
  // that the side-picture row fits its title without measuring on reuse.
  double sideTitleHeight() const { return sideTitleHeight_; }

  // The side and three-picture size on a screen of width `width`: w × h
  // with h = floor(w × 42/65) at single precision.
  static ui::Size sidePictureSize(double width);
  static ui::Size widePictureSize(double width);

  static constexpr const char* kPraiseFormat = "赞";
  static constexpr const char* kCommentFormat = "评论";

 private:
  std::weak_ptr<RelaxArticleBase> model_;
  ui::Rect lbelFrame_, imgFrame_, imgOther1Frame_, imgOther2Frame_, zanFrame_, commentFrame_, timeFrame_,
      topImageFrame_, choiceImageFrame_, themeImageFrame_, themeNumLabelFrame_;
  double cellHeight_ = 0;
  double sideTitleHeight_ = 0;
};

// The texts the rows show, shared by the layout and the cells.
namespace RelaxRowText {
std::string praise(const RelaxArticleBase& article);   // "%lld赞"; empty for an advert row
std::string comment(const RelaxArticleBase& article);  // "%lld评论"; empty for an advert row
// A non-empty "photo_thumbnail".
bool hasPicture(const RelaxArticleBase& article);
// The numbers the rows read; 0 when absent.
inline int layoutType(const RelaxArticleBase& a) { return a.hasLayoutType() ? a.getLayoutType() : 0; }
inline int type(const RelaxArticleBase& a) { return a.hasType() ? a.getType() : 0; }
inline int topType(const RelaxArticleBase& a) { return a.hasTopType() ? a.getTopType() : 0; }
inline int selected(const RelaxArticleBase& a) { return a.hasSelected() ? a.getSelected() : 0; }
}  // namespace RelaxRowText
