#include "features/search/common/MyAnswerTableViewCell.h"

#include <cmath>

#include "app/base/BaseViewController.h"
#include "app/models/ZoneReadingContext.h"
#include "app/utils/ImageViewExtension.h"
#include "app/utils/Rgb.h"
#include "features/search/common/CellLabel.h"
#include "platform/ui/Screen.h"
#include "services/request/TqnServerConfig.h"
#include "services/state/TqnGlobalData.h"

namespace {

constexpr double kCardHeight = MyAnswerTableViewCell::kCellHeight - 5;
constexpr double kBookTop = 36;
constexpr double kBookHeight = kCardHeight - kBookTop - 11;

// The date part of "2015-03-01 12:00:00".
std::string dateOf(const std::string& createTime) { return createTime.substr(0, createTime.find(' ')); }

// A fitted size part, with the padding when the text takes any room.
double padded(double fitted, double padding) { return fitted > 0 ? std::ceil(fitted) + padding : 0; }

}  // namespace

MyAnswerTableViewCell::MyAnswerTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : SlideEditTableViewCell(style, std::move(reuseIdentifier)) {
  const double s = ui::Screen::size().width;
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  setBackgroundColor(rgb(247, 247, 247));
  contentView()->setBackgroundColor(rgb(247, 247, 247));

  bgView_ = std::make_shared<ui::View>(ui::Rect{0, 0, s, kCardHeight});
  bgView_->setBackgroundColor(ui::Color::white());
  contentView()->addSubview(bgView_);

  headImageView_ = std::make_shared<ui::ImageView>(ui::Rect{11, 8, 20, 20});
  headImageView_->setCornerRadius(10);
  headImageView_->setClipsToBounds(true);
  nicknameLabel_ = label(12, rgb(102, 102, 102));
  nicknameLabel_->setFrame({38, 8, 150, 20});
  timeLabel_ = label(12, rgb(211, 211, 211));
  timeLabel_->setFrame({188, 8, s - 188 - 11, 20});
  timeLabel_->setTextAlignment(ui::TextAlignment::Right);
  bookView_ = std::make_shared<ui::View>(ui::Rect{10, kBookTop, s - 20, kBookHeight});
  bookView_->setBackgroundColor(rgb(247, 247, 247));
  for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{headImageView_, nicknameLabel_, timeLabel_,
                                                                         bookView_}) {
    bgView_->addSubview(v);
  }

  coverImageView_ = std::make_shared<ui::ImageView>(ui::Rect{5, 5, 53, kBookHeight - 12});
  coverImageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
  coverImageView_->setClipsToBounds(true);
  titleLabel_ = label(14, rgb(51, 51, 51));
  titleLabel_->setFrame({69, 7, (s - 20) - 69 - 7, 0});
  titleLabel_->setNumberOfLines(2);
  subjectLabel_ = tagLabel();
  subjectLabel_->setCornerRadius(3);
  subjectLabel_->setBorderWidth(ui::Screen::pixel());
  gradeLabel_ = tagLabel();
  volumesLabel_ = tagLabel();
  downloadLabel_ = tagLabel();
  downloadLabel_->setText(kDownloadText);
  downloadLabel_->setHidden(true);
  for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{
           coverImageView_, titleLabel_, subjectLabel_, gradeLabel_, volumesLabel_, downloadLabel_}) {
    bookView_->addSubview(v);
  }

  bgView_->addSubview(makeSelectBtn(s - 10, 0, 20, kCardHeight));
}

void MyAnswerTableViewCell::setModel(std::shared_ptr<ZoneSelfAnswer> model) {
  model_ = std::move(model);
  const auto global = BaseViewController::globalData();
  if (!model_) {
    ImageViewExtension::tqn_setImageWithUrl(*headImageView_, std::nullopt, "common_head_default");
    ImageViewExtension::tqn_setImageWithUrl(*coverImageView_, std::nullopt, "common_book_white");
    for (const auto& l : {nicknameLabel_, timeLabel_, titleLabel_, subjectLabel_, gradeLabel_, volumesLabel_}) {
      l->setText("");
    }
    subjectLabel_->setTextColor(rgb(148, 148, 148));
    subjectLabel_->setBorderColor(ui::Color::clear());
    downloadLabel_->setHidden(true);
    setNeedsLayout();
    return;
  }
  ZoneSelfAnswer& a = *model_;
  std::optional<std::string> head;
  if (global && a.hasHeadPortrait()) head = global->serverConfig().urlUserHead() + a.getHeadPortrait();
  ImageViewExtension::tqn_setImageWithUrl(*headImageView_, head, "common_head_default");
  nicknameLabel_->setText(a.hasNickname() ? a.getNickname() : "");
  timeLabel_->setText(a.hasCreateTime() ? dateOf(a.getCreateTime()) : "");
  ImageViewExtension::tqn_setImageWithUrl(*coverImageView_, ZoneSelfAnswerExtension::coverImageUrl(a),
                                          "common_book_white");
  titleLabel_->setText(a.hasBookName() ? a.getBookName() : "");

  const std::int64_t subject = a.hasSubjectId() ? a.getSubjectId() : 0;
  subjectLabel_->setText(global && a.hasSubjectId() ? global->getSubjectWithId(subject) : "");
  const ui::Color colour = a.hasSubjectId() ? TqnGlobalData::getColorWithSubjectId(subject) : ui::Color::clear();
  subjectLabel_->setTextColor(colour);
  subjectLabel_->setBorderColor(colour);
  gradeLabel_->setText(global && a.hasGradeId() ? global->getGradeWithId(a.getGradeId()) : "");
  volumesLabel_->setText(global && a.hasVolumesId() ? global->getVolumesWithId(a.getVolumesId()) : "");
  const bool downloaded = ZoneSelfAnswerExtension::fromType(a) == ZoneSelfAnswerExtension::kFromMyAnswers &&
                          ZoneSelfAnswerExtension::hasDownload(a);
  downloadLabel_->setHidden(!downloaded);
  setNeedsLayout();
}

void MyAnswerTableViewCell::layoutSubviews() {
  SlideEditTableViewCell::layoutSubviews();
  contentView()->setFrame(contentFrame());
  bgView_->setFrame({0, 0, bounds().width(), kCardHeight});

  // The title keeps its place and width; its height fits its text.
  ui::Rect title = titleLabel_->frame();
  const ui::Size fitted = titleLabel_->sizeThatFits({title.width(), 1e6});
  title.size.height = titleLabel_->text().empty() ? 0 : std::ceil(fitted.height);
  titleLabel_->setFrame(title);

  const double y = title.maxY() + 10;
  auto fit = [](const ui::Label& l) { return l.text().empty() ? ui::Size{0, 0} : l.sizeThatFits({1e6, 1e6}); };
  const ui::Size subject = fit(*subjectLabel_);
  subjectLabel_->setFrame({title.x(), y, padded(subject.width, 20), padded(subject.height, 5)});
  const ui::Size grade = fit(*gradeLabel_);
  const double gradeX = subjectLabel_->frame().width() > 0 ? subjectLabel_->frame().maxX() + 15 : title.x();
  gradeLabel_->setFrame({gradeX, y, padded(grade.width, 0), padded(grade.height, 5)});
  const ui::Size volume = fit(*volumesLabel_);
  const double volumeX = gradeLabel_->frame().width() > 0 ? gradeLabel_->frame().maxX() + 15 : gradeLabel_->frame().x();
  volumesLabel_->setFrame({volumeX, y, padded(volume.width, 0), padded(volume.height, 5)});
  if (!downloadLabel_->isHidden()) {
    const ui::Size d = downloadLabel_->sizeThatFits({1e6, 1e6});
    const double w = std::ceil(d.width), h = std::ceil(d.height);
    downloadLabel_->setFrame(
        {bookView_->frame().width() - w - 9, y + (subjectLabel_->frame().height() - h) / 2, w, h});
  }
}
