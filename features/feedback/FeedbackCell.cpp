/*
 * Draws one feedback entry as a row of fixed height. The constructor makes the views once,
 * setModel refills them each time the row gets an entry, and layoutSubviews places them from the
 * current width and text.
 */
#include "features/feedback/FeedbackCell.h"

#include "features/feedback/FeedbackScreens.h"

using FeedbackScreens::rgb;

FeedbackCell::FeedbackCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : BaseTableViewCell(style, std::move(reuseIdentifier)) {
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  setBackgroundColor(ui::Color::white());
  auto desc = std::make_shared<ui::Label>();
  desc->setFont(ui::Font::systemFont(14));
  desc->setTextColor(rgb(102, 102, 102));
  desc->setNumberOfLines(2);
  auto reply = std::make_shared<ui::Label>();
  reply->setFont(ui::Font::systemFont(13));
  reply->setTextColor(rgb(238, 69, 69));
  reply->setLineBreakMode(ui::LineBreakMode::TruncateTail);
  auto comment = makeCountButton();
  comment->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Right);
  // The entry views must exist before setModel or layoutSubviews runs, since both use them without
  // testing.
  addEntryViews(*contentView(), desc, reply, comment);
  commentBtn_ = comment;
  line_ = std::make_shared<ui::View>();
  line_->setBackgroundColor(rgb(247, 247, 247));
  contentView()->addSubview(line_);
}

void FeedbackCell::setModel(std::shared_ptr<TqnAdvice> model) {
  model_ = std::move(model);
  // A null model is stored, but the labels keep their previous texts.
  if (!model_) return;
  showEntry(*model_, *commentBtn());
  // The height of the feedback label depends on its text, so a new entry needs a new layout.
  setNeedsLayout();
}

void FeedbackCell::layoutSubviews() {
  BaseTableViewCell::layoutSubviews();
  const double w = contentView()->bounds().width();
  // With a width of 320 the name is 170 wide and ends at 230, just before the count, which starts
  // at 235.
  nameLabel()->setFrame({60, 15, w - 60 - 90, 18});
  timeLabel()->setFrame({60, 35, 200, 15});
  commentBtn()->setFrame({w - 85, 15, 70, 18});
  const double textHeight = descLabel()->sizeThatFits({w - 30, 0}).height;
  // A short text keeps its own height. A long one stops at 36, so it ends at 96 at the latest,
  // above the answer at 100.
  descLabel()->setFrame({15, 60, w - 30, std::min(textHeight, 36.0)});
  redescLabel()->setFrame({15, 100, w - 30, 16});
  // A 5 point strip from 124 to 129 that separates this row from the next.
  line_->setFrame({0, kCellHeight - 5, w, 5});
}
