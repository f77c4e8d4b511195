/*
 * Builds a series row once and refills it for each model. The constructor creates the views and
 * gives the name and the covers fixed frames; setModel() writes texts and pictures;
 * layoutSubviews() places the card and the column of counts, which depend on the row's width. The
 * tag follows the end of the name, so its place is worked out again after each change of the name.
 */
#include "features/search/series/SuitBookCell.h"

#include "app/base/BaseViewController.h"
#include "app/utils/ImageViewExtension.h"
#include "app/utils/StringExtension.h"
#include "features/search/common/CellLabel.h"
#include "platform/ui/Screen.h"
#include "services/request/TqnServerConfig.h"
#include "services/state/TqnGlobalData.h"

namespace {

const ui::Color kSuitBackground = ui::Color::rgb(247 / 255.0, 247 / 255.0, 247 / 255.0);
const ui::Color kTagRed = ui::Color::rgb(238 / 255.0, 69 / 255.0, 69 / 255.0);
const ui::Color kTitle = ui::Color::hex(0x333333);
const ui::Color kCaption = ui::Color::hex(0x999999);

constexpr double kNameX = 15;
constexpr double kNameY = 12;
constexpr double kCoverTop = 54;
constexpr double kCoverWidth = 50;
constexpr double kCoverHeight = 66;
constexpr double kCoverGap = 8;
constexpr double kNameFontSize = 14;

}  // namespace

SuitBookCell::SuitBookCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : BaseTableViewCell(style, std::move(reuseIdentifier)) {
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  setBackgroundColor(kSuitBackground);
  contentView()->setBackgroundColor(kSuitBackground);
  card_ = std::make_shared<ui::View>();
  card_->setBackgroundColor(ui::Color::white());
  contentView()->addSubview(card_);

  const double width = ui::Screen::size().width;
  suitBookName_ = label(kNameFontSize, kTitle);
  suitBookName_->setFrame({kNameX, kNameY, width - 2 * kNameX, kTagHeight});
  card_->addSubview(suitBookName_);
  // The covers step by 50 + 8 = 58 points: their left edges are 15, 73, 131 and 189, and the last
  // one ends at 239.
  for (std::size_t i = 0; i < covers_.size(); ++i) {
    auto cover = std::make_shared<ui::ImageView>(
        ui::Rect{kNameX + static_cast<double>(i) * (kCoverWidth + kCoverGap), kCoverTop, kCoverWidth, kCoverHeight});
    cover->setContentMode(ui::ContentMode::ScaleAspectFill);
    cover->setClipsToBounds(true);
    card_->addSubview(cover);
    covers_[i] = cover;
  }
  offsetNums_ = label(16, kTagRed);
  concernNums_ = label(16, kTagRed);
  booksCaption_ = label(12, kCaption);
  booksCaption_->setText("本图书");
  followersCaption_ = label(12, kCaption);
  followersCaption_->setText("人关注");
  for (const auto& l : {offsetNums_, booksCaption_, concernNums_, followersCaption_}) {
    l->setTextAlignment(ui::TextAlignment::Center);
    card_->addSubview(l);
  }

  // Made in code over the row's own parts: the name's font, white on red.
  temLabel_ = std::make_shared<ui::Label>();
  temLabel_->setText(kTagText);
  temLabel_->setTextAlignment(ui::TextAlignment::Center);
  temLabel_->setFont(suitBookName_->font());
  temLabel_->setTextColor(ui::Color::white());
  temLabel_->setBackgroundColor(kTagRed);
  temLabel_->setCornerRadius(4);
  temLabel_->setClipsToBounds(true);
  card_->addSubview(temLabel_);
  placeTag();
}

// Empty pieces keep their place, so "a||b" gives "a", "" and "b", and b stays in the third view.
// Of five names the fifth is dropped.
std::vector<std::string> SuitBookCell::coverFiles(const std::string& coverPhoto) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // `<=` lets a bar at the very end yield a last empty piece: "a|" gives "a" and "".
  while (parts.size() < 4 && start <= coverPhoto.size()) {
    const std::size_t bar = coverPhoto.find('|', start);
    const std::size_t end = bar == std::string::npos ? coverPhoto.size() : bar;
    parts.push_back(coverPhoto.substr(start, end - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  // The loop turns an empty string into one empty piece; clearing it makes "no covers" an empty
  // list.
  if (coverPhoto.empty()) parts.clear();
  return parts;
}

void SuitBookCell::setModel(std::shared_ptr<TqnSort> model) {
  model_ = std::move(model);
  const TqnSort empty;
  // A null model is read through `empty`, so one path fills and clears the row. The reference
  // stays valid because both model_ and `empty` last through the call.
  const TqnSort& s = model_ ? *model_ : empty;
  suitBookName_->setText(s.hasName() ? s.getName() : "");
  // Has to follow the name's setText(), since it measures that text.
  placeTag();
  offsetNums_->setText(std::to_string(s.hasBookNum() ? s.getBookNum() : 0));
  concernNums_->setText(std::to_string(s.hasConcernNum() ? s.getConcernNum() : 0));

  const auto global = BaseViewController::globalData();
  // Without global data there is no root to build an address from, and all four views take the
  // clearing branch below.
  const std::string root = global ? global->serverConfig().urlBookPhotoThumb() : std::string();
  const auto files = s.hasCoverPhoto() ? coverFiles(s.getCoverPhoto()) : std::vector<std::string>{};
  for (std::size_t i = 0; i < covers_.size(); ++i) {
    if (i < files.size() && !files[i].empty() && global) {
      ImageViewExtension::tqn_setImageWithUrl(*covers_[i], root + files[i], "common_book_default");
    } else {
      // Nothing for this view: no picture, and no fetch of an earlier series lands here.
      ImageViewExtension::tqn_setImageWithUrl(*covers_[i], std::nullopt, nullptr);
    }
  }
  setNeedsLayout();
}

void SuitBookCell::placeTag() {
  const ui::Rect name = suitBookName_->frame();
  const double textWidth = StringMeasure::autoLine(suitBookName_->text(), ui::Font::systemFont(kNameFontSize),
                                                   {name.width(), name.height()})
                               .width;
  // On a screen 320 wide, a name of 100 puts the tag at 15 + 100 + 7 = 122, ending at 167, so it
  // stays on the line. A name of 260 would end it at 327, so it drops to y = 12 + 18 + 2 = 32 and
  // ends at 50, just above the covers at 54.
  ui::Rect tag{name.x() + textWidth + 7, name.y(), kTagWidth, kTagHeight};
  if (tag.maxX() >= ui::Screen::size().width) tag = {name.x(), name.maxY() + 2, kTagWidth, kTagHeight};
  temLabel_->setFrame(tag);
}

void SuitBookCell::layoutSubviews() {
  BaseTableViewCell::layoutSubviews();
  const double w = bounds().width();
  // The 5 points left under the card show the grey background and part one row from the next.
  card_->setFrame({0, 0, w, bounds().height() - 5});
  // The column is 60 wide and leaves 12 at the right edge. In a row 320 wide it starts at 248,
  // clear of the covers, which end at 239. A change to the cover sizes has to keep that gap on the
  // narrowest screen.
  const double column = w - 72;
  offsetNums_->setFrame({column, kCoverTop, 60, 18});
  booksCaption_->setFrame({column, kCoverTop + 18, 60, 14});
  concernNums_->setFrame({column, kCoverTop + 36, 60, 18});
  followersCaption_->setFrame({column, kCoverTop + 54, 60, 14});
}
