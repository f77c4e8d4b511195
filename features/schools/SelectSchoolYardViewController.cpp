/*
 * Draws one school's page in two stages: createUI puts the fixed header and an empty scroll view
 * in place, then the reply for schoolID_ fills school_ and schoolCampusList_, and resetUi builds
 * the rest from them. resetUi can run again on a later reply, since it clears the scroll view and
 * works out ownSchool_ anew. Between redraws a user change notification touches only the header.
 * Pictures, the upload panel and the switch button lead on through the navigation controller,
 * while the set-school button hands its outcome to a block supplied from outside.
 */
#include "features/schools/SelectSchoolYardViewController.h"

#include <chrono>
#include <cmath>

#include "app/TqnNotifications.h"
#include "app/utils/ImageViewExtension.h"
#include "app/views/TqnAlertView.h"
#include "features/schools/SchoolScreens.h"
#include "features/schools/SelectGradeViewController.h"
#include "features/schools/UploadSchoolViewController.h"
#include "features/schools/SelectSchoolPartViewController.h"
#include "platform/foundation/MainQueue.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "services/request/TqnReqManager.h"
#include "services/request/TqnWaitingDialogTaskListener.h"
#include "services/state/TqnGlobalData.h"
#include "services/storage/TqnAppData.h"

using SchoolScreens::rgb;

namespace {

// The cast is unchecked, so pass only weak pointers taken from this class's own weak_from_this. An
// expired pointer gives null, which callers test before use.
std::shared_ptr<SelectSchoolYardViewController> lockYard(const std::weak_ptr<ui::ViewController>& weak) {
  return std::static_pointer_cast<SelectSchoolYardViewController>(weak.lock());
}

// Reads the main queue's clock rather than the system's directly. The time is cut to whole
// milliseconds and stored as seconds, so 1500 ms becomes 1.5.
TqnAppData::Date archiveNow() {
  const auto wall = fnd::MainQueue::main()->clock().wallNow();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(wall.time_since_epoch()).count();
  return TqnAppData::Date{static_cast<double>(ms) / 1000.0};
}

}  // namespace

SelectSchoolYardViewController::~SelectSchoolYardViewController() {
  // A zero token means viewDidLoad never registered the observer, so there is nothing to remove.
  if (observer_) fnd::NotificationCenter::defaultCenter().removeObserver(observer_);
}

void SelectSchoolYardViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  SchoolScreens::logEvent("3school");
  // Must come before the request: resetUi, run by the reply, places the label, line, button and
  // scroll view that createUI makes.
  createUI();
  requestSchoolInfo();
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  observer_ = fnd::NotificationCenter::defaultCenter().addObserver(
      tqnnote::kLoginStatusOrUserInfoChanged, [weak](const fnd::Notification& n) {
        if (auto s = lockYard(weak)) s->userInfoChanged(n);
      });
}

void SelectSchoolYardViewController::createUI() {
  const double W = ui::Screen::size().width;
  const double H = ui::Screen::size().height;
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  stuNumLable_ = SchoolScreens::dressRedBar(*this, kSwitchTitle, 14);
  rightButton()->addTarget(
      [weak](ui::Control&) {
        if (auto s = lockYard(weak)) s->changeSchoolAction();
      },
      ui::ControlEvent::TouchUpInside);
  auto bar = navImageView();

  // The line and the button get no frame here; resetUi gives them one once it knows that this is
  // not the user's own school.
  auto line = std::make_shared<ui::View>();
  line->setBackgroundColor(ui::Color::white());
  bar->addSubview(line);
  lineView_ = line;

  auto setSchool = std::make_shared<ui::Button>(ui::ButtonType::System);
  setSchool->setTitle(std::string(kSetMySchoolTitle));
  setSchool->titleLabel()->setFont(ui::Font::systemFont(11));
  setSchool->setTitleColor(ui::Color::white());
  setSchool->setBorderColor(ui::Color::white());
  setSchool->setBorderWidth(1);
  setSchool->setCornerRadius(2);
  setSchool->setClipsToBounds(true);
  setSchool->addTarget(
      [weak](ui::Control&) {
        if (auto s = lockYard(weak)) s->setSchoolBtnAction();
      },
      ui::ControlEvent::TouchUpInside);
  bar->addSubview(setSchool);
  setSchoolBtn_ = setSchool;

  auto scroll = std::make_shared<ui::ScrollView>(ui::Rect{0, kHeaderHeight, W, H - kHeaderHeight});
  view()->addSubview(scroll);
  scrollContentView_ = scroll;
}

void SelectSchoolYardViewController::requestSchoolInfo() {
  auto global = globalData();
  // The reply draws into the view, so nothing is requested before the view is loaded.
  if (!global || !global->reqManager() || !isViewLoaded()) return;
  auto query = std::make_shared<TqnNewSchool>();
  query->setId(schoolID_);
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  auto listener = TqnWaitingDialogTaskListener::listenerWithController(
      shared_from_this(), [weak](const std::shared_ptr<QReqResultContext>& result) {
        auto school = result->getModelArg(0, std::make_shared<TqnNewSchool>());
        auto parts = result->getModelArg(1, std::make_shared<TqnSchoolCampusList>());
        auto self = lockYard(weak);
        // Both models must be there before either is stored, so the school and its campus parts
        // change together and a partial reply leaves the page as it was.
        if (!self || !school || !parts) return;
        self->school_ = school;
        self->schoolCampusList_ = parts;
        self->resetUi();
      });
  global->reqManager()->getSchoolInfoById(query, TqnReqManager::kHttp, listener);
}

void SelectSchoolYardViewController::showCount(std::int64_t count) {
  auto label = stuNumLable();
  if (!label) return;
  label->setText(std::to_string(count) + "位同学");
  // The label is fitted to its new text first and centred afterwards, because fitting changes its
  // width. Its vertical centre is kept.
  label->sizeToFit();
  label->setCenter({ui::Screen::size().width / 2, label->center().y});
}

// Hides the line and the button by emptying their frames instead of removing them, so resetUi can
// bring them back by setting frames again.
void SelectSchoolYardViewController::dropSetSchool() {
  if (auto line = lineView()) line->setFrame({});
  if (auto button = setSchoolBtn()) button->setFrame({});
}

void SelectSchoolYardViewController::resetUi() {
  const double W = ui::Screen::size().width;
  const double px = ui::Screen::pixel();
  setTitle(school_ && school_->hasSchoolName() ? school_->getSchoolName() : "");
  // showCount centres the label alone and dropSetSchool hides the button, which is the finished
  // layout for the user's own school. The branch below shifts things only for another school.
  showCount(school_ && school_->hasStuNum() ? school_->getStuNum() : 0);
  dropSetSchool();
  auto global = globalData();
  auto user = global ? global->user : nullptr;
  ownSchool_ = user && user->hasSchool() && user->hasSchoolId() && user->getSchoolId() == schoolID_;
  if (!ownSchool_) {
    auto label = stuNumLable();
    auto frame = label->frame();
    // Centres label, line and button as one group: the 100 is two gaps of 10 plus the button's 80.
    // With W 320 and a label 60 wide, the label starts at 80, the line at 150, and the button ends
    // at about 240.
    frame.origin.x = (W - (frame.width() + 100)) / 2;
    label->setFrame(frame);
    lineView()->setFrame({frame.maxX() + 10, frame.y() + 2, px, frame.height() - 4});
    setSchoolBtn()->setFrame({lineView()->frame().maxX() + 10, frame.y(), 80, frame.height()});
  }

  auto scroll = scrollContentView();
  // Loops over a copy, since removing a view changes the scroll view's own list of subviews.
  for (const auto& subview : std::vector<std::shared_ptr<ui::View>>(scroll->subviews())) subview->removeFromSuperview();
  partPictures_.clear();
  auto header = std::make_shared<ui::Label>(ui::Rect{0, 20, W, 20});
  header->setText(kSceneryTitle);
  header->setTextColor(rgb(153, 153, 153));
  header->setTextAlignment(ui::TextAlignment::Center);
  header->setFont(ui::Font::systemFont(14));
  scroll->addSubview(header);

  // Two square columns with margins and a gap of 20 each. With W 320, s is 130 and the columns
  // start at 20 and 170, the second ending at 300.
  const double s = (W - 60) / 2;
  const double top = header->frame().maxY();
  double lastCaptionBottom = top;
  const std::string coverRoot = global ? global->serverConfig().urlSchoolCampusCover() : "";
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  const std::size_t count = schoolCampusList_ ? schoolCampusList_->size() : 0;
  for (std::size_t i = 0; i < count; ++i) {
    auto part = schoolCampusList_->item(i);
    const double x = 20 + (s + 20) * static_cast<double>(i % 2);
    // i / 2 is integer division and gives the row. The row pitch is s + 40: picture, 10 gap, 15
    // caption and 15 space. With s 130 and top 40, rows start at 50 and 220.
    const double y = top + 10 + (s + 40) * std::floor(static_cast<double>(i / 2));
    auto picture = std::make_shared<ui::ImageView>(ui::Rect{x, y, s, s});
    picture->setContentMode(ui::ContentMode::ScaleAspectFill);
    picture->setClipsToBounds(true);
    picture->setUserInteractionEnabled(true);
    picture->setTag(static_cast<int>(i));
    // The block keeps the index, not the part, so handleTap looks the part up in the list as it is
    // at the time of the tap.
    const int position = static_cast<int>(i);
    picture->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak, position](ui::GestureRecognizer&) {
      if (auto self = lockYard(weak)) self->handleTap(position);
    }));
    // A part without a cover passes no address at all, rather than the bare cover root.
    const std::optional<std::string> url =
        part && part->hasCampusTop() ? std::optional<std::string>(coverRoot + part->getCampusTop()) : std::nullopt;
    ImageViewExtension::tqn_setImageWithUrl(*picture, url, "school_yard_placeholder" + std::to_string(i));
    scroll->addSubview(picture);
    partPictures_.push_back(picture);

    auto caption = std::make_shared<ui::Label>(ui::Rect{x, picture->frame().maxY() + 10, s, 15});
    caption->setFont(ui::Font::systemFont(14));
    caption->setTextColor(rgb(51, 51, 51));
    caption->setTextAlignment(ui::TextAlignment::Center);
    caption->setText(part && part->hasCampus() ? part->getCampus() : "");
    scroll->addSubview(caption);
    lastCaptionBottom = caption->frame().maxY();
  }
  // Without parts the page ends below the heading: no frame is drawn and no upload button is
  // offered.
  if (count == 0) {
    scroll->setContentSize({0, header->frame().maxY()});
    return;
  }
  // The frame runs from the heading to 20 below the last caption. It is added after the pictures
  // and so lies over them; with interaction off, their taps still get through.
  auto frame = std::make_shared<ui::ImageView>(ui::Image::named("school_yard_line"));
  frame->setFrame({10, top, W - 20, lastCaptionBottom + 20 - top});
  frame->setUserInteractionEnabled(false);
  scroll->addSubview(frame);

  // The button straddles the frame's lower edge, starting 26.8 above it. One row at W 320 puts the
  // last caption's bottom at 205, the frame's at 225 and the button from 198.2 to 265.2, which
  // becomes the content height.
  auto upload = std::make_shared<ui::Button>(ui::ButtonType::Custom, ui::Rect{(W - 67) / 2, frame->frame().maxY() - 26.8, 67, 67});
  upload->setBackgroundImage(ui::Image::named("school_yard_upload"));
  upload->addTarget(
      [weak](ui::Control&) {
        if (auto self = lockYard(weak)) self->uploadAction();
      },
      ui::ControlEvent::TouchUpInside);
  scroll->addSubview(upload);
  uploadBtn_ = upload;
  scroll->setContentSize({0, upload->frame().maxY()});
}

void SelectSchoolYardViewController::userInfoChanged(const fnd::Notification& notification) {
  // The user's own school shows no button, and its count has the user already.
  if (ownSchool_ || !school_) return;
  // Only a change of the user's school to this one counts the user in.
  const auto type = notification.value<std::string>(tqnnote::kUserChangeType);
  auto global = globalData();
  auto user = global ? global->user : nullptr;
  const bool joined = type && *type == tqnnote::kUserChangeTypeInfoArea && user && user->hasSchoolId() &&
                      user->getSchoolId() == schoolID_;
  // Makes later notifications return at the top, so the added one stays in the count and is not
  // added twice. With 41 in the reply the header shows 42 until a redraw takes the server's
  // number.
  if (joined) ownSchool_ = true;
  showCount((school_->hasStuNum() ? school_->getStuNum() : 0) + (joined ? 1 : 0));
  // Any change of the user takes the button away until the next redraw.
  dropSetSchool();
}

// Called back by the panel that uploadAction opens. The upload screen gets the page's school
// together with the campus handed in here.
void SelectSchoolYardViewController::uploadSchoolViewButtonDidClicked(const std::shared_ptr<TqnSchoolCampus>& campus) {
  auto upload = std::make_shared<UploadSchoolViewController>();
  upload->setSchool(school_);
  upload->setSchoolCampus(campus);
  if (auto navigation = navigationController()) navigation->pushViewController(upload, true);
}

void SelectSchoolYardViewController::uploadAction() {
  auto panel = UploadSchoolView::uploadViewWithCampus(schoolCampusList_);
  // shared_from_this gives a controller pointer, so a dynamic cast is needed to reach the delegate
  // interface.
  panel->setDelegate(std::dynamic_pointer_cast<uploadSchoolViewDelegate>(shared_from_this()));
  panel->show();
}

void SelectSchoolYardViewController::handleTap(int position) {
  // The index was fixed when the picture was drawn, so it is checked against the current list
  // before use.
  if (!schoolCampusList_ || position < 0 || position >= static_cast<int>(schoolCampusList_->size())) return;
  auto list = std::make_shared<SelectSchoolPartViewController>();
  list->setSchool(school_);
  list->setSchoolCampus(schoolCampusList_->item(static_cast<std::size_t>(position)));
  if (auto navigation = navigationController()) navigation->pushViewController(list, true);
}

void SelectSchoolYardViewController::changeSchoolAction() {
  auto grade = std::make_shared<SelectGradeViewController>();
  if (auto navigation = navigationController()) navigation->pushViewController(grade, true);
}

void SelectSchoolYardViewController::setSchoolBtnAction() {
  auto alert = TqnAlertView::alertViewWithTitle(std::string(kAlertTitle), std::string(kAlertText), std::string("否"),
                                                std::string("是"));
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  alert->setRightBlock([weak] {
    auto self = lockYard(weak);
    // The page does not change the user's record itself; it runs the supplied block, and without
    // one the answer has no effect.
    if (self && self->setMySchoolBlock_) self->setMySchoolBlock_();
  });
  alert->showInView(view());
  // The date is stored as the alert is shown, outside the right block, so it does not depend on
  // the answer.
  if (auto data = appData()) {
    data->setShowAnswerUpGradeRecommedDate(archiveNow());
    data->saveToFile();
  }
}

void SelectSchoolYardViewController::leftButtonDidClicked() {
  if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}
