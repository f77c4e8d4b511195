#include "features/feedback/FeedbackCell.h"

#include "features/feedback/FeedbackScreens.h"

using FeedbackScreens::rgb;

FeedbackCell::FeedbackCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : BaseTableViewCell(style, std::move(reuseIdentifier)) {
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  setBackgroundColor(ui::Color::white());
  const auto& content = contentView();
  auto icon = std::make_shared<ui::ImageView>(ui::Rect{15, 15, 35, 35});
  icon->setClipsToBounds(true);
  icon->setCornerRadius(17.5);
  auto name = std::make_shared<ui::Label>();
  name->setFont(ui::Font::systemFont(15));
  name->setTextColor(rgb(51, 51, 51));
  auto time = std::make_shared<ui::Label>();
  time->setFont(ui::Font::systemFont(12));
  time->setTextColor(rgb(153, 153, 153));
  auto desc = std::make_shared<ui::Label>();
  desc->setFont(ui::Font::systemFont(14));
  desc->setTextColor(rgb(102, 102, 102));
  desc->setNumberOfLines(2);
  auto reply = std::make_shared<ui::Label>();
  reply->setFont(ui::Font::systemFont(13));
  reply->setTextColor(rgb(238, 69, 69));
  reply->setLineBreakMode(ui::LineBreakMode::TruncateTail);
  auto comment = std::make_shared<ui::Button>();
  comment->setImage(ui::Image::named("feedback_comment_count"));
  comment->setTitleColor(rgb(153, 153, 153));
  comment->titleLabel()->setFont(ui::Font::systemFont(12));
  comment->setTitleEdgeInsets({0, 6, 0, 0});
  comment->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Right);
  comment->setUserInteractionEnabled(false);
  line_ = std::make_shared<ui::View>();
  line_->setBackgroundColor(rgb(247, 247, 247));
  for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{icon, name, time, desc, reply, comment, line_}) {
    content->addSubview(view);
  }
  iconView_ = icon;
  nameLabel_ = name;
  timeLabel_ = time;
  descLabel_ = desc;
  redescLabel_ = reply;
  commentBtn_ = comment;
}

void FeedbackCell::setModel(std::shared_ptr<TqnAdvice> model) {
  model_ = std::move(model);
  if (!model_) return;
  const TqnAdvice& a = *model_;
  if (auto icon = iconView()) FeedbackScreens::showHead(*icon, a);
  nameLabel()->setText(FeedbackScreens::userNameOf(a));
  timeLabel()->setText(FeedbackScreens::textOf(&TqnAdvice::getTime, &TqnAdvice::hasTime, a));
  descLabel()->setText(FeedbackScreens::textOf(&TqnAdvice::getAdvice, &TqnAdvice::hasAdvice, a));
  redescLabel()->setText(std::string(kReplyFormat) +
                         FeedbackScreens::textOf(&TqnAdvice::getReply, &TqnAdvice::hasReply, a));
  commentBtn()->setTitle(std::to_string(a.hasCountNumber() ? a.getCountNumber() : 0));
  setNeedsLayout();
}

void FeedbackCell::layoutSubviews() {
  BaseTableViewCell::layoutSubviews();
  const double w = contentView()->bounds().width();
  nameLabel()->setFrame({60, 15, w - 60 - 90, 18});
  timeLabel()->setFrame({60, 35, 200, 15});
  commentBtn()->setFrame({w - 85, 15, 70, 18});
  const double textHeight = descLabel()->sizeThatFits({w - 30, 0}).height;
  descLabel()->setFrame({15, 60, w - 30, std::min(textHeight, 36.0)});
  redescLabel()->setFrame({15, 100, w - 30, 16});
  line_->setFrame({0, kCellHeight - 5, w, 5});
}
