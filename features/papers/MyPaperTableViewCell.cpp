/*
 * Builds the paper row once with fixed positions and refills it for each paper. The constructor
 * places the views, setModel writes the texts and the head image and asks for a layout, and
 * layoutSubviews then fits the background and the title's height.
 */
#include "features/papers/MyPaperTableViewCell.h"

#include "app/base/BaseViewController.h"
#include "app/utils/ImageViewExtension.h"
#include "app/utils/Rgb.h"
#include "platform/ui/Screen.h"
#include "services/request/TqnServerConfig.h"
#include "services/state/TqnGlobalData.h"

namespace {

std::shared_ptr<ui::Label> grayLabel(const ui::Rect& frame) {
  auto label = std::make_shared<ui::Label>(frame);
  label->setFont(ui::Font::systemFont(12));
  label->setTextColor(rgb(189, 189, 189));
  return label;
}

}  // namespace

MyPaperTableViewCell::MyPaperTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : SlideEditTableViewCell(style, std::move(reuseIdentifier)) {
  const double W = ui::Screen::size().width;
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  setBackgroundColor(rgb(247, 247, 247));
  contentView()->setBackgroundColor(rgb(247, 247, 247));

  // The 5 points left free at the top show the gray behind and part the rows: the white area is 95
  // of the 100 points high.
  bgView_ = std::make_shared<ui::View>(ui::Rect{0, 5, W, kCellHeight - 5});
  bgView_->setBackgroundColor(ui::Color::white());
  contentView()->addSubview(bgView_);

  titleLabel_ = std::make_shared<ui::Label>(ui::Rect{10, 15, W - 20, 40});
  titleLabel_->setFont(ui::Font::systemFont(14));
  titleLabel_->setTextColor(rgb(51, 51, 51));
  titleLabel_->setNumberOfLines(2);
  bgView_->addSubview(titleLabel_);

  // Bottom row: 95 - 20 - 16 = 59, just below the title area, which ends at 15 + 40 = 55.
  const double rowY = bgView_->frame().height() - 20 - 16;
  headImageView_ = std::make_shared<ui::ImageView>(ui::Rect{10, rowY, 20, 20});
  // Half of the 20 point side, which makes the head round; it needs the clipping set next to cut
  // the image.
  headImageView_->setCornerRadius(10);
  headImageView_->setClipsToBounds(true);
  bgView_->addSubview(headImageView_);
  nicknameLabel_ = grayLabel({headImageView_->frame().maxX() + 9, rowY, 150, 20});
  bgView_->addSubview(nicknameLabel_);
  const double timeX = nicknameLabel_->frame().maxX();
  // Takes what the nickname leaves: the head ends at 30, the nickname spans 39 to 189, so at a
  // width of 320 the time gets 121 points and ends 10 before the edge.
  timeLabel_ = grayLabel({timeX, rowY, W - 10 - timeX, 20});
  timeLabel_->setTextAlignment(ui::TextAlignment::Right);
  bgView_->addSubview(timeLabel_);

  contentView()->addSubview(makeSelectBtn(titleLabel_->frame().maxX(), bgView_->frame().y(), 20, kCellHeight - 5));
}

std::string MyPaperTableViewCell::dateOf(const std::string& createTime) {
  // Without a blank, find gives npos and substr returns the whole text.
  return createTime.substr(0, createTime.find(' '));
}

void MyPaperTableViewCell::setModel(std::shared_ptr<ZoneSelfPaper> model) {
  model_ = std::move(model);
  const auto global = BaseViewController::globalData();
  // Each view is written even if its value is missing, because a reused cell would otherwise keep
  // the last paper's text.
  titleLabel_->setText(model_ && model_->hasPaperName() ? model_->getPaperName() : "");
  std::optional<std::string> head;
  if (model_ && global && model_->hasHeadPortrait()) head = global->serverConfig().urlUserHead() + model_->getHeadPortrait();
  ImageViewExtension::tqn_setImageWithUrl(*headImageView_, head, kHeadPlaceholder);
  nicknameLabel_->setText(model_ && model_->hasNickname() ? model_->getNickname() : "");
  timeLabel_->setText(model_ && model_->hasCreateTime() ? dateOf(model_->getCreateTime()) : "");
  // The title's height depends on the new text, so a layout must follow.
  setNeedsLayout();
}

void MyPaperTableViewCell::layoutSubviews() {
  SlideEditTableViewCell::layoutSubviews();
  contentView()->setFrame(contentFrame());
  ui::Rect bg = bgView_->frame();
  bg.size.width = bounds().width();
  bgView_->setFrame(bg);
  // The name's height follows its text (two lines at most); x, y and width stay.
  ui::Rect title = titleLabel_->frame();
  title.size.height = titleLabel_->sizeThatFits({title.width(), 1e6}).height;
  titleLabel_->setFrame(title);
}
