/*
 * Builds two input bars: one holds a field and two counting buttons in a light or dark style, the
 * other a text view and a send button. In both cases the factory makes the object first and then
 * calls build(), which adds the children. The view tree owns those children and the members are
 * weak, so later code locks each one and skips it when it is gone. Positions are worked out in
 * layoutSubviews() from the current bounds, while colours and counts arrive through setType() and
 * setModel().
 */
#include "features/community/RelaxCommentView.h"

#include "app/utils/Rgb.h"
#include "features/community/RelaxArticleFields.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"

namespace {

// The insets keep the image out of the bottom 12 points and the title out of the top 20, so icon
// and count take different heights of the button.
std::shared_ptr<RVX_Button> countButton() {
  auto button = std::make_shared<RVX_Button>();
  button->setImageEdgeInsets({0, 0, 12, 0});
  button->setTitleEdgeInsets({20, 0, 0, 0});
  button->titleLabel()->setFont(ui::Font::systemFont(11));
  return button;
}

struct Style {
  ui::Color background;
  ui::Color separator;
  const char* fieldImage;
  // Empty means that setType() leaves the field's text colour as it is.
  std::optional<ui::Color> fieldText;
  const char* zanImage;
  const char* commentImage;
  ui::Color placeholder;
  ui::Color title;
};

Style styleOf(unsigned type) {
  // A value other than kDark gets the light style, unknown ones included.
  if (type == RelaxCommentView::kDark) {
    return {ui::Color::black(), ui::Color::black(), "relax_commentbg_b", ui::Color::white(), "relax_zan_w",
            "relax_comment_w", rgb(113, 113, 113), ui::Color::white()};
  }
  return {rgb(247, 247, 247), rgb(188, 188, 188), "relax_commentbg_w", std::nullopt, "relax_zan_g",
          "relax_comment_b", rgb(167, 167, 167), rgb(38, 38, 38)};
}

}  // namespace

std::shared_ptr<RelaxCommentView> RelaxCommentView::commentViewWithFrame(const ui::Rect& frame, unsigned type) {
  auto view = std::make_shared<RelaxCommentView>(frame, type);
  // build() has to come before setType(), which paints just the children that exist at that
  // moment.
  view->build();
  view->setType(type);
  return view;
}

RelaxCommentView::RelaxCommentView(const ui::Rect& frame, unsigned type) : ui::View(frame), type_(type) {}

void RelaxCommentView::build() {
  auto line = std::make_shared<ui::View>();
  addSubview(line);
  lineView_ = line;

  auto comment = countButton();
  // Stands until setModel() puts in the article's own count.
  comment->setTitle(std::string("233"));
  addSubview(comment);
  commentBtn_ = comment;

  auto zan = countButton();
  // Style has no entry for the selected look: it is the same in light and dark, so it is set once
  // here.
  zan->setImage(ui::Image::named("relax_zan_r"), ui::ControlState::Selected);
  zan->setTitleColor(rgb(230, 45, 54), ui::ControlState::Selected);
  addSubview(zan);
  zanBtn_ = zan;

  auto field = std::make_shared<ui::TextField>();
  field->setFont(ui::Font::systemFont(15));
  // The empty view, 15 points wide, indents the text from the field's left edge.
  field->setLeftView(std::make_shared<ui::View>(ui::Rect{0, 0, 15, 15}));
  field->setLeftViewMode(ui::TextFieldViewMode::Always);
  field->setReturnKeyType(ui::ReturnKeyType::Done);
  addSubview(field);
  textField_ = field;
}

void RelaxCommentView::layoutSubviews() {
  ui::View::layoutSubviews();
  const double w = bounds().width();
  const double h = bounds().height();
  // In a bar of 375 by 49, y is 8.5, the field runs from 8 to 271, the praise button from 279 to
  // 327 and the comment button from 327 to 375. The 112 is two buttons of 48 plus 8 on each side
  // of the field.
  const double y = (h - 32) / 2;
  if (auto line = lineView()) line->setFrame({0, 0, w, ui::Screen::pixel()});
  if (auto comment = commentBtn()) comment->setFrame({w - 48, y, 48, 32});
  if (auto zan = zanBtn()) zan->setFrame({w - 48 - 48, y, 48, 32});
  if (auto field = textField()) field->setFrame({8, y, w - 112, 32});
}

void RelaxCommentView::setType(unsigned type) {
  type_ = type;
  const Style style = styleOf(type);
  setBackgroundColor(style.background);
  if (auto line = lineView()) line->setBackgroundColor(style.separator);
  if (auto field = textField()) {
    field->setBackground(ui::Image::named(style.fieldImage));
    if (style.fieldText) field->setTextColor(*style.fieldText);
    field->setPlaceholder(kPlaceholder);
    field->setPlaceholderColor(style.placeholder);
  }
  if (auto zan = zanBtn()) {
    zan->setImage(ui::Image::named(style.zanImage));
    zan->setTitleColor(style.title);
  }
  if (auto comment = commentBtn()) {
    comment->setImage(ui::Image::named(style.commentImage));
    comment->setTitleColor(style.title);
  }
  setNeedsLayout();
}

void RelaxCommentView::setModel(std::shared_ptr<RelaxArticleBase> model) {
  model_ = std::move(model);
  // A null article leaves the last counts on screen.
  if (!model_) return;
  if (auto zan = zanBtn()) {
    zan->setTitle(std::to_string(RelaxArticleFields::praiseNum(*model_)));
    // Without a praise type the button keeps its state; a value other than 1 deselects it.
    if (model_->hasPraiseType()) zan->setSelected(model_->getPraiseType() == 1);
  }
  if (auto comment = commentBtn()) comment->setTitle(std::to_string(RelaxArticleFields::commentNum(*model_)));
}

RelaxReplyView::RelaxReplyView(const ui::Rect& frame) : ui::View(frame) {
  setBackgroundColor(rgb(247, 247, 247));
}

void RelaxReplyView::build() {
  auto send = std::make_shared<ui::Button>();
  send->setTitle(std::string(kSendTitle));
  send->titleLabel()->setFont(ui::Font::systemFont(16));
  send->setBackgroundImage(ui::Image::withColor(rgb(238, 69, 69)));
  send->setCornerRadius(3);
  // Clipping makes the background image follow the rounded corners.
  send->setClipsToBounds(true);
  addSubview(send);
  sendBtn_ = send;

  auto text = std::make_shared<RVX_TextView>();
  text->setCornerRadius(5);
  text->setLimitNum(kLimit);
  text->setBorderWidth(ui::Screen::pixel());
  text->setBorderColor(rgb(193, 193, 193));
  text->setFont(ui::Font::systemFont(15));
  text->setTextContainerInset({10, 10, 10, 10});
  if (auto placeholder = text->placeHolderLabel()) {
    placeholder->setText(kPlaceholder);
    placeholder->setTextColor(rgb(167, 167, 167));
  }
  addSubview(text);
  textView_ = text;
}

std::shared_ptr<RelaxReplyView> RelaxReplyView::replyViewWithFrame(const ui::Rect& frame) {
  auto view = std::make_shared<RelaxReplyView>(frame);
  view->build();
  return view;
}

void RelaxReplyView::layoutSubviews() {
  ui::View::layoutSubviews();
  const double w = bounds().width();
  const double h = bounds().height();
  // At 375 by 106 the button covers x 300 to 365 and y 66 to 96, and the text view x 10 to 290 and
  // y 10 to 96, so both end 10 above the bottom edge.
  if (auto send = sendBtn()) send->setFrame({w - 75, h - 40, 65, 30});
  if (auto text = textView()) text->setFrame({10, 10, w - 95, h - 20});
}
