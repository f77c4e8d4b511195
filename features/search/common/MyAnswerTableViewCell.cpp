#include "features/search/common/MyAnswerTableViewCell.h"

#include "app/base/BaseViewController.h"
#include "app/utils/ImageViewExtension.h"
#include "services/request/TqnServerConfig.h"
#include "services/state/TqnGlobalData.h"

namespace {

const ui::Color kBackground = ui::Color::rgb(247 / 255.0, 247 / 255.0, 247 / 255.0);
const ui::Color kTextGrey = ui::Color::hex(0x999999);
const ui::Color kTitle = ui::Color::hex(0x333333);
const ui::Color kRed = ui::Color::rgb(238 / 255.0, 69 / 255.0, 69 / 255.0);

std::shared_ptr<ui::Label> label(double size, const ui::Color& colour) {
  auto l = std::make_shared<ui::Label>();
  l->setFont(ui::Font::systemFont(size));
  l->setTextColor(colour);
  return l;
}

// The date part of "2015-03-01 12:00:00".
std::string dateOf(const std::string& createTime) { return createTime.substr(0, createTime.find(' ')); }

}  // namespace

MyAnswerTableViewCell::MyAnswerTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : BaseTableViewCell(style, std::move(reuseIdentifier)) {
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  setBackgroundColor(kBackground);
  contentView()->setBackgroundColor(kBackground);
  card_ = std::make_shared<ui::View>();
  card_->setBackgroundColor(ui::Color::white());
  contentView()->addSubview(card_);

  headView_ = std::make_shared<ui::ImageView>(ui::Rect{10, 8, 26, 26});
  headView_->setCornerRadius(13);
  headView_->setClipsToBounds(true);
  nicknameLabel_ = label(13, ui::Color::hex(0x666666));
  dateLabel_ = label(12, kTextGrey);
  dateLabel_->setTextAlignment(ui::TextAlignment::Right);
  coverView_ = std::make_shared<ui::ImageView>(ui::Rect{10, 42, 60, 78});
  coverView_->setContentMode(ui::ContentMode::ScaleAspectFill);
  coverView_->setClipsToBounds(true);
  nameLabel_ = label(15, kTitle);
  nameLabel_->setNumberOfLines(2);
  collectLabel_ = label(12, kRed);
  collectLabel_->setText(kCollectedText);
  collectLabel_->setHidden(true);
  for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{headView_, nicknameLabel_, dateLabel_,
                                                                         coverView_, nameLabel_, collectLabel_}) {
    card_->addSubview(v);
  }
}

std::optional<std::string> MyAnswerTableViewCell::coverImageUrl(const ZoneSelfAnswer& answer,
                                                                const TqnServerConfig& config) {
  if (!answer.hasCoverPhotoThumb()) return std::nullopt;
  const bool own = answer.hasAnswerType() && answer.getAnswerType() == 0;
  return (own ? config.urlZoneAnswerCoverThumb() : config.urlBookPhotoThumb()) + answer.getCoverPhotoThumb();
}

void MyAnswerTableViewCell::setModel(std::shared_ptr<ZoneSelfAnswer> model) {
  model_ = std::move(model);
  const ZoneSelfAnswer empty;
  const ZoneSelfAnswer& a = model_ ? *model_ : empty;
  nicknameLabel_->setText(a.hasNickname() ? a.getNickname() : "");
  dateLabel_->setText(a.hasCreateTime() ? dateOf(a.getCreateTime()) : "");
  nameLabel_->setText(a.hasBookName() ? a.getBookName() : "");
  collectLabel_->setHidden(!(a.hasReprintFlag() && a.getReprintFlag()));

  const auto global = BaseViewController::globalData();
  std::optional<std::string> head, cover;
  if (global && a.hasHeadPortrait()) head = global->serverConfig().urlUserHead() + a.getHeadPortrait();
  if (global) cover = coverImageUrl(a, global->serverConfig());
  ImageViewExtension::tqn_setImageWithUrl(*headView_, head, "common_head_default");
  ImageViewExtension::tqn_setImageWithUrl(*coverView_, cover, "common_book_default");
  setNeedsLayout();
}

void MyAnswerTableViewCell::layoutSubviews() {
  BaseTableViewCell::layoutSubviews();
  const double w = bounds().width();
  const double h = bounds().height();
  card_->setFrame({0, 0, w, h - 5});
  nicknameLabel_->setFrame({44, 8, w - 150, 26});
  dateLabel_->setFrame({w - 110, 8, 100, 26});
  nameLabel_->setFrame({80, 44, w - 90, 40});
  collectLabel_->setFrame({80, 98, w - 90, 18});
}
