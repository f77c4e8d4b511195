/*
 * Builds the reader's drop-down panel, with an orientation switch and up to three action rows over
 * a background image, and fits it to the answer or paper it is given. setModel() finds the kind of
 * model, and the type derived from it decides the titles, the hidden rows and the panel's height;
 * layoutSubviews() then places whatever is still visible. Taps and orientation changes all leave
 * through send() to the delegate, and the panel makes no request itself. Row height is fixed once,
 * in the constructor, from the size of the background image.
 */
#include "features/reader/RVX_SettingView.h"

#include <cmath>

#include "app/base/BaseViewController.h"
#include "app/models/ZoneReadingContext.h"
#include "app/utils/ImageExtension.h"
#include "app/utils/ViewExtension.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "services/storage/TqnAppData.h"

namespace {

ui::Size backgroundSize() {
  const auto image = ui::Image::named(RVX_SettingView::kBackground);
  return image ? image->size() : ui::Size{};
}

std::shared_ptr<ui::View> separator() {
  auto line = std::make_shared<ui::View>();
  line->setBackgroundColor(ui::Color::hex(0xDFE0E1));
  return line;
}

}  // namespace

RVX_SettingView::RVX_SettingView(const ui::Rect& frame) : ui::View(frame) {
  // The image decides the size: only the origin of the passed frame is kept.
  const ui::Size size = backgroundSize();
  setFrame({frame.x(), frame.y(), size.width, size.height});
  // The full panel is a top margin, three rows and two one-pixel lines. Rounding down keeps rows
  // at whole points: 130 points left for the rows give 43 each, with 1 point over.
  rowHeight_ = std::floor((size.height - kTopMargin - 2 * ui::Screen::pixel()) / 3);

  bgView_ = std::make_shared<ui::ImageView>(ImageExtension::resizedImageWithName(kBackground));
  addSubview(bgView_);

  deviceOrientationControl_ = std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"横屏", "竖屏"});
  deviceOrientationControl_->setTintColor(ui::Color::hex(0x1F1F1F));
  const auto data = BaseViewController::appData();
  // Segment 0 is landscape and 1 portrait; without app data the switch starts at portrait.
  deviceOrientationControl_->setSelectedSegmentIndex(data && data->readerLandscape() ? 0 : 1);
  deviceOrientationControl_->addTarget(
      [](ui::Control& sender) {
        if (auto panel = ViewExtension::ancestorOfKind<RVX_SettingView>(sender)) panel->deviceOrientationControlChange();
      },
      ui::ControlEvent::ValueChanged);
  addSubview(deviceOrientationControl_);

  reportBtn_ = createButtonWithTitle("举报", std::nullopt, kReport);
  addBtn_ = createButtonWithTitle("添加", std::nullopt, kAddPages);
  showFriendBtn_ = createButtonWithTitle("公开", std::string("私密"), kPublic);
  addSubview(reportBtn_);
  addSubview(addBtn_);
  addSubview(showFriendBtn_);
  line1_ = separator();
  line2_ = separator();
  addSubview(line1_);
  addSubview(line2_);
}

// `type` is stored in the tap action and is what send() receives. A button without a selected
// title keeps its normal one in both states. The titles given here are replaced once a model sets
// the answer or paper type.
std::shared_ptr<ui::Button> RVX_SettingView::createButtonWithTitle(const std::string& title,
                                                                  const std::optional<std::string>& selectedTitle,
                                                                  unsigned type) {
  auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom);
  button->titleLabel()->setFont(ui::Font::systemFont(13));
  button->setTitle(title);
  button->setTitleColor(ui::Color::hex(0x262626));
  if (selectedTitle) button->setTitle(selectedTitle, ui::ControlState::Selected);
  // The action finds the panel through the button, so it never holds it.
  button->addTarget(
      [type](ui::Control& sender) {
        if (auto panel = ViewExtension::ancestorOfKind<RVX_SettingView>(sender)) panel->send(type);
      },
      ui::ControlEvent::TouchUpInside);
  return button;
}

void RVX_SettingView::send(unsigned type) {
  auto d = settingDelegate();
  if (!d) return;
  if (type == kPublic) {
    // The button doesn't change on the tap itself but when the delegate runs this block, so it
    // keeps its old title if the action is never completed. The block may outlast the panel, hence
    // the weak reference.
    d->setttingView(*this, kPublic, [weak = std::weak_ptr<ui::Button>(showFriendBtn_)] {
      if (auto button = weak.lock()) button->setSelected(!button->isSelected());
    });
  } else {
    // The other actions pass an empty function, so a delegate must test it before calling it.
    d->setttingView(*this, type, {});
  }
}

void RVX_SettingView::deviceOrientationControlChange() {
  const bool landscape = deviceOrientationControl_->selectedSegmentIndex() == 0;
  // Stored first: whoever hears of it reads the new mode.
  if (auto data = BaseViewController::appData()) data->setReaderLandscape(landscape);
  send(landscape ? kLandscape : kPortrait);
}

// Layout is requested explicitly because the visible rows can change while the height doesn't: an
// answer of type 2 and one that shows the report row are equally tall.
void RVX_SettingView::setHeight(double height) {
  ui::Rect f = frame();
  f.size.height = height;
  setFrame(f);
  setNeedsLayout();
}

void RVX_SettingView::layoutSubviews() {
  const ui::Rect b = bounds();
  if (b.isEmpty()) return;
  const double w = b.width(), r = rowHeight_, p = ui::Screen::pixel();
  bgView_->setFrame({0, 0, w, b.height()});
  if (!deviceOrientationControl_->isHidden()) {
    deviceOrientationControl_->setFrame({15, (r - 20) / 2 + kTopMargin, w - 30, 20});
  }
  // Top of the first row after the switch, or of the first row of all when the switch is hidden.
  // With a row of 40, a margin of 10 and a pixel of 0.5 that is 50.5 or 10. The report and add
  // buttons can share this place because the type setters never show both.
  const double y1 = deviceOrientationControl_->isHidden() ? kTopMargin : r + kTopMargin + p;
  if (!reportBtn_->isHidden()) reportBtn_->setFrame({0, y1, w, r});
  if (!addBtn_->isHidden()) addBtn_->setFrame({0, y1, w, r});
  if (!showFriendBtn_->isHidden()) {
    // Takes the add button's place when that is hidden, otherwise the row below it: with the
    // numbers above, 50.5 + 40 + 0.5 = 91. The add button's frame must therefore be set first.
    const double y = addBtn_->isHidden() ? y1 : addBtn_->frame().maxY() + p;
    showFriendBtn_->setFrame({0, y, w, r});
  }
  if (!line1_->isHidden()) line1_->setFrame({15, r + kTopMargin, w - 30, p});
  if (!line2_->isHidden()) line2_->setFrame({15, 2 * r + kTopMargin + p, w - 30, p});
}

// A null model, or one that is neither an answer nor a paper, is stored but leaves the rows and
// the height as they were.
void RVX_SettingView::setModel(QModelPtr model) {
  model_ = std::move(model);
  if (auto answer = std::dynamic_pointer_cast<ZoneSelfAnswer>(model_)) {
    setAnswerModel(answer);
  } else if (auto paper = std::dynamic_pointer_cast<ZoneSelfPaper>(model_)) {
    setPaperModel(paper);
  }
}

void RVX_SettingView::setAnswerModel(const std::shared_ptr<ZoneSelfAnswer>& answer) {
  answerModel_ = answer;
  setAnswerType(ZoneSelfAnswerExtension::rvx_type(*answer));
  // The public or private state is taken over only for the user's own answer; for others the
  // button's selected state is left alone.
  if (ZoneSelfAnswerExtension::isMy(*answer)) {
    setFriendVisible(answer->hasFriendVisible() ? static_cast<long>(answer->getFriendVisible()) : 0);
  }
}

void RVX_SettingView::setPaperModel(const std::shared_ptr<ZoneSelfPaper>& paper) {
  paperModel_ = paper;
  setPaperType(ZoneSelfPaperExtension::rvx_type(*paper));
  if (ZoneSelfPaperExtension::isMy(*paper)) {
    // A paper has two visibility fields. Flag 1 selects the visible type; any other flag, or none,
    // selects the collection's visible type. If the chosen field is absent, the value stays 0.
    const bool ownUpload = paper->hasFlag() && paper->getFlag() == 1;
    long visible = 0;
    if (ownUpload && paper->hasVisibleType()) visible = static_cast<long>(paper->getVisibleType());
    if (!ownUpload && paper->hasCollectionVisibleType()) visible = static_cast<long>(paper->getCollectionVisibleType());
    setFriendVisible(visible);
  }
}

// Type 1 shows the switch, add and public rows; type 2 the switch and public; any other type the
// switch and report.
void RVX_SettingView::setAnswerType(unsigned type) {
  answerType_ = type;
  const double r = rowHeight_, p = ui::Screen::pixel();
  addBtn_->setTitle(std::string("添加答案"));
  showFriendBtn_->setTitle(std::string("公开答案"));
  showFriendBtn_->setTitle(std::string("私密答案"), ui::ControlState::Selected);
  deviceOrientationControl_->setHidden(false);
  line1_->setHidden(false);
  reportBtn_->setHidden(type == 1 || type == 2);
  addBtn_->setHidden(type != 1);
  showFriendBtn_->setHidden(type != 1 && type != 2);
  line2_->setHidden(type != 1);
  // Three rows use the full image height, which also takes in the points lost to rounding. Two
  // rows need 2 * 40 + 0.5 + 10 = 90.5 with the sample numbers.
  setHeight(type == 1 ? backgroundSize().height : 2 * r + p + kTopMargin);
}

// Papers have no orientation switch, so each layout is one row shorter than for answers: type 1
// shows add and public with line1_ between them, type 2 only public, any other type only report.
void RVX_SettingView::setPaperType(unsigned type) {
  paperType_ = type;
  const double r = rowHeight_, p = ui::Screen::pixel();
  addBtn_->setTitle(std::string("添加试卷"));
  showFriendBtn_->setTitle(std::string("公开试卷"));
  showFriendBtn_->setTitle(std::string("私密试卷"), ui::ControlState::Selected);
  deviceOrientationControl_->setHidden(true);
  line2_->setHidden(true);
  reportBtn_->setHidden(type == 1 || type == 2);
  addBtn_->setHidden(type != 1);
  showFriendBtn_->setHidden(type != 1 && type != 2);
  line1_->setHidden(type != 1);
  setHeight(type == 1 ? 2 * r + p + kTopMargin : r + kTopMargin);
}

// Any value other than 0 selects the button, which then shows its private title.
void RVX_SettingView::setFriendVisible(long value) {
  friendVisible_ = value;
  showFriendBtn_->setSelected(value != 0);
}
