#include "features/search/recommend/AnswerRecommendCell.h"

#include "app/base/BaseViewController.h"
#include "app/models/ZoneReadingContext.h"
#include "app/utils/ImageViewExtension.h"
#include "features/search/common/CellLabel.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "services/request/TqnServerConfig.h"
#include "services/state/TqnGlobalData.h"

namespace {

const ui::Color kRecommendBackground = ui::Color::rgb(247 / 255.0, 247 / 255.0, 247 / 255.0);

ui::Size textSize(const ui::Label& l) { return l.text().empty() ? ui::Size{0, 0} : l.sizeThatFits({1e6, 1e6}); }

}  // namespace

AnswerRecommendCell::AnswerRecommendCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : BaseTableViewCell(style, std::move(reuseIdentifier)) {
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  setBackgroundColor(kRecommendBackground);
  contentView()->setBackgroundColor(kRecommendBackground);
  const double screenWidth = ui::Screen::size().width;
  bgView_ = std::make_shared<ui::View>(ui::Rect{0, 0, screenWidth, 130});
  bgView_->setBackgroundColor(ui::Color::white());
  contentView()->addSubview(bgView_);

  headImageView_ = std::make_shared<ui::ImageView>(ui::Rect{11, 8, 20, 20});
  headImageView_->setCornerRadius(10);
  headImageView_->setClipsToBounds(true);
  nicknameLabel_ = label(12, ui::Color::rgb(102 / 255.0, 102 / 255.0, 102 / 255.0));
  nicknameLabel_->setFrame({38, 8, 150, 20});
  timeLabel_ = label(12, ui::Color::rgb(211 / 255.0, 211 / 255.0, 211 / 255.0));
  timeLabel_->setTextAlignment(ui::TextAlignment::Right);
  timeLabel_->setFrame({188, 8, screenWidth - 199, 20});
  bookView_ = std::make_shared<ui::View>(ui::Rect{10, 36, screenWidth - 20, 83});
  bookView_->setBackgroundColor(kRecommendBackground);
  for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{headImageView_, nicknameLabel_, timeLabel_,
                                                                         bookView_}) {
    bgView_->addSubview(v);
  }

  const double bookWidth = bookView_->bounds().width();
  coverImageView_ = std::make_shared<ui::ImageView>(ui::Rect{5, 5, 53, 71});
  coverImageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
  coverImageView_->setClipsToBounds(true);
  titleLabel_ = label(14, ui::Color::rgb(51 / 255.0, 51 / 255.0, 51 / 255.0));
  titleLabel_->setNumberOfLines(2);
  titleLabel_->setFrame({69, 7, bookWidth - 76, 0});
  subjectLabel_ = tagLabel();
  subjectLabel_->setCornerRadius(3);
  subjectLabel_->setBorderWidth(ui::Screen::pixel());
  gradeLabel_ = tagLabel();
  volumesLabel_ = tagLabel();
  selectBtn_ = std::make_shared<ui::Button>(ui::ButtonType::Custom, ui::Rect{bookWidth - 38, 0, 38, 38});
  selectBtn_->setImage(ui::Image::named("zone_editing_normal"));
  selectBtn_->setImage(ui::Image::named("zone_editing_selected"), ui::ControlState::Selected);
  for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{
           coverImageView_, titleLabel_, subjectLabel_, gradeLabel_, volumesLabel_, selectBtn_}) {
    bookView_->addSubview(v);
  }
}

void AnswerRecommendCell::setModel(std::shared_ptr<ZoneSelfAnswer> model) {
  // Here, not in the constructor: only a made cell can be held weakly.
  if (!targetAdded_) {
    targetAdded_ = true;
    std::weak_ptr<ui::View> weak = weak_from_this();
    selectBtn_->addTarget(
        [weak](ui::Control&) {
          if (auto self = std::static_pointer_cast<AnswerRecommendCell>(weak.lock())) self->selectBtnClick();
        },
        ui::ControlEvent::TouchUpInside);
  }
  model_ = std::move(model);
  const ZoneSelfAnswer empty;
  const ZoneSelfAnswer& a = model_ ? *model_ : empty;
  const auto global = BaseViewController::globalData();
  std::optional<std::string> head;
  if (global && a.hasHeadPortrait()) head = global->serverConfig().urlUserHead() + a.getHeadPortrait();
  ImageViewExtension::tqn_setImageWithUrl(*headImageView_, head, "common_head_default");
  nicknameLabel_->setText(a.hasNickname() ? a.getNickname() : "");
  const std::string created = a.hasCreateTime() ? a.getCreateTime() : "";
  timeLabel_->setText(created.substr(0, created.find(' ')));
  ImageViewExtension::tqn_setImageWithUrl(*coverImageView_, ZoneSelfAnswerExtension::coverImageUrl(a),
                                          "common_book_white");
  titleLabel_->setText(a.hasBookName() ? a.getBookName() : "");
  // A recommendation without an id of the lists shows no tag for it.
  subjectLabel_->setText(global && a.hasSubjectId() ? global->getSubjectWithId(a.getSubjectId()) : "");
  gradeLabel_->setText(global && a.hasGradeId() ? global->getGradeWithId(a.getGradeId()) : "");
  volumesLabel_->setText(global && a.hasVolumesId() ? global->getVolumesWithId(a.getVolumesId()) : "");
  const ui::Color subjectColour = TqnGlobalData::getColorWithSubjectId(a.hasSubjectId() ? a.getSubjectId() : 0);
  subjectLabel_->setTextColor(subjectColour);
  subjectLabel_->setBorderColor(subjectColour);
  selectBtn_->setSelected(model_ && ZoneSelfAnswerExtension::recommendSelected(*model_));
  setNeedsLayout();
}

void AnswerRecommendCell::layoutSubviews() {
  contentView()->setFrame(bounds());
  ui::Rect bg = bgView_->frame();
  bgView_->setFrame({bg.x(), bg.y(), bounds().width(), bg.height()});
  const ui::Rect title = titleLabel_->frame();
  titleLabel_->setFrame({title.x(), title.y(), title.width(), titleLabel_->sizeThatFits({title.width(), 1e6}).height});
  const double top = titleLabel_->frame().maxY() + 10;
  const ui::Size subject = textSize(*subjectLabel_);
  if (subject.width > 0) {
    subjectLabel_->setFrame({title.x(), top, subject.width + 20, subject.height + 5});
  } else {
    subjectLabel_->setFrame({title.x(), top, 0, 0});
  }
  const double gradeX = subjectLabel_->frame().width() > 0 ? subjectLabel_->frame().maxX() + 15 : title.x();
  const ui::Size grade = textSize(*gradeLabel_);
  gradeLabel_->setFrame({gradeX, top, grade.width, grade.height + 5});
  const ui::Size volumes = textSize(*volumesLabel_);
  volumesLabel_->setFrame({gradeLabel_->frame().maxX() + 15, top, volumes.width, volumes.height + 5});
  ui::Rect check = selectBtn_->frame();
  selectBtn_->setFrame({check.x(), titleLabel_->frame().maxY() + 2, check.width(), check.height()});
}

void AnswerRecommendCell::selectBtnClick() {
  selectBtn_->setSelected(!selectBtn_->isSelected());
  if (model_) ZoneSelfAnswerExtension::setRecommendSelected(*model_, selectBtn_->isSelected());
  if (auto delegate = delegate_.lock()) delegate->cellDidSelectBtnClick(*this);
}
