/*
 * Lists schools page by page, lets the user search by name and stores the chosen one. school()
 * builds one query from the record on first use; schoolListRequest sends it with page_, and
 * schoolsArrived replaces or extends schoolList_. A search puts its keyword into that same query
 * and starts again at page 0. A tapped row goes into the record, after which the flow returns to
 * the paper info screen, opens the invite screen, goes back to a school yard page or saves the
 * profile through updateUserInfo and userSaved.
 */
#include "features/schools/SelectSchoolViewController.h"

#include "app/AppDelegate.h"
#include "app/TqnNotifications.h"
#include "app/views/ProgressHUDExtension.h"
#include "features/schools/PageListener.h"
#include "features/schools/SchoolScreens.h"
#include "features/schools/SelectItemCell.h"
#include "features/schools/SelectSchoolYardViewController.h"
#include "app/ScreenRegistry.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "services/request/TqnReqManager.h"
#include "services/request/TqnWaitingDialogTaskListener.h"
#include "services/state/TqnGlobalData.h"
#include "services/storage/TqnAppData.h"

using SchoolScreens::rgb;

namespace {

// An unchecked cast, fit just for weak pointers taken from this class; null once the controller is
// gone.
std::shared_ptr<SelectSchoolViewController> lockList(const std::weak_ptr<ui::ViewController>& weak) {
  return std::static_pointer_cast<SelectSchoolViewController>(weak.lock());
}

// Calls the getter just when the flag is set, so an absent name reaches the query as nullopt and
// not as a default text.
std::optional<std::string> textOf(bool has, const std::string& (TqnRegisterInfo::*get)() const,
                                  const TqnRegisterInfo& record) {
  return has ? std::optional<std::string>((record.*get)()) : std::nullopt;
}

}  // namespace

// The observer is registered in viewDidLoad, so it is null if the view was not loaded. Removing it
// here keeps the notification center from holding a handler for a dead controller.
SelectSchoolViewController::~SelectSchoolViewController() {
  if (keyboardObserver_) fnd::NotificationCenter::defaultCenter().removeObserver(keyboardObserver_);
}

// Scales with the screen: 50 at a width of 320, 62.5 at 400.
double SelectSchoolViewController::bottomHeight() const { return ui::Screen::size().width / 320 * 50; }

void SelectSchoolViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  createNav();
  // Later views lie on top. The dimming view is added last so that it covers the table and the
  // bottom bar, and the no-result image lies at the back.
  view()->addSubview(noResultView());
  view()->addSubview(tableView());
  view()->addSubview(bottomView());
  view()->addSubview(alphaView());
  // This also makes the first call to school(), which sets the title.
  schoolListRequest();
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  keyboardObserver_ = fnd::NotificationCenter::defaultCenter().addObserver(
      ui::kKeyboardWillShowNotification, [weak](const fnd::Notification&) {
        if (auto s = lockList(weak)) s->keyboardWillShow();
      });
}

// Builds the query once and keeps it, so a change in the record after the first call does not
// reach it. The same object later carries the keyword from rightSearch. Building it also sets the
// screen title as a side effect.
const std::shared_ptr<TqnNewSchool>& SelectSchoolViewController::school() {
  if (school_) return school_;
  school_ = std::make_shared<TqnNewSchool>();
  auto record = SchoolScreens::recordOf(fromInfoSelect_);
  // An empty record lets the code below run unchanged: the names become nullopt and the type falls
  // back to 3.
  if (!record) record = std::make_shared<TqnRegisterInfo>();
  const auto province = textOf(record->hasProvinceName(), &TqnRegisterInfo::getProvinceName, *record);
  const auto city = textOf(record->hasCityName(), &TqnRegisterInfo::getCityName, *record);
  school_->setProvince(province);
  // When this check fails the names move down one step: province A and city B give a school in
  // province A, city A, district B. When it holds, A, B and county C are used as they are.
  if (TqnGlobalData::hasCountryWithAreaInfo(*record)) {
    school_->setCity(city);
    school_->setDist(textOf(record->hasCountyName(), &TqnRegisterInfo::getCountyName, *record));
  } else {
    school_->setCity(province);
    school_->setDist(city);
  }
  school_->setType(record->hasSchoolType() ? record->getSchoolType() : 3);
  // A title given by the caller wins over one derived from the type. Otherwise the fallback type 3
  // shares its title with type 0, and an unlisted type leaves the title alone.
  if (!schoolTypeString_.empty()) {
    setTitle(schoolTypeString_);
  } else {
    switch (school_->getType()) {
      case 0:
      case 3: setTitle("小学"); break;
      case 1: setTitle("初中"); break;
      case 2: setTitle("高中"); break;
      default: break;
    }
  }
  return school_;
}

void SelectSchoolViewController::createNav() {
  const double W = ui::Screen::size().width;
  const auto& back = leftButton();
  const double backRight = back ? back->frame().maxX() : 44;
  const double backY = back ? back->frame().y() : 20;
  // At a width of 320 with the fallback values 44 and 20, the field starts at x 29 and y 27 and is
  // 232 wide.
  searchField_ = std::make_shared<ui::TextField>(ui::Rect{backRight - 15, backY + 7, W - 2 * backRight, 30});
  searchField_->setLeftView(std::make_shared<ui::View>(ui::Rect{0, 0, 12, 30}));
  searchField_->setLeftViewMode(ui::TextFieldViewMode::Always);
  searchField_->setBackground(ui::Image::named("navigation_searchbg"));
  searchField_->setPlaceholder(kPlaceholder);
  searchField_->setPlaceholderColor(ui::Color::gray(0.8));
  searchField_->setTextColor(ui::Color::gray(0.2));
  searchField_->setFont(ui::Font::systemFont(13));
  searchField_->setClearsOnBeginEditing(true);
  searchField_->setAdjustsFontSizeToFitWidth(true);
  // Hidden until bottomSearchBtnClick. schoolsArrived also reads this flag to tell whether a
  // search is under way.
  searchField_->setHidden(true);
  // The search field sits inside this image view, so touches have to be let through to it.
  navImageView()->setUserInteractionEnabled(true);
  navImageView()->addSubview(searchField_);

  initWithRightButtonWithImage(nullptr, std::string(kSearchTitle));
  rightButton()->titleLabel()->setFont(ui::Font::systemFont(16));
  rightButton()->setHidden(true);
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  rightButton()->addTarget(
      [weak](ui::Control&) {
        if (auto s = lockList(weak)) s->rightSearch();
      },
      ui::ControlEvent::TouchUpInside);
}

// The image covers the area under the bar and stays hidden until refreshUI finds the list empty.
const std::shared_ptr<ui::ImageView>& SelectSchoolViewController::noResultView() {
  if (!noResultView_) {
    const double B = navigationBarHeight();
    noResultView_ = std::make_shared<ui::ImageView>(ui::Image::named(kNoResultImage));
    noResultView_->setFrame({0, B, ui::Screen::size().width, ui::Screen::size().height - B});
    noResultView_->setContentMode(ui::ContentMode::Center);
    noResultView_->setUserInteractionEnabled(true);
    noResultView_->setHidden(true);
  }
  return noResultView_;
}

// The table and its pull handlers are made together on first use, so a caller gets it with header
// and footer in place. The handlers hold the controller weakly because the controller owns the
// table.
const std::shared_ptr<ui::TableView>& SelectSchoolViewController::tableView() {
  if (!tableView_) {
    tableView_ = SchoolScreens::makeChoiceTable(*this, bottomHeight());
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    tableView_->setRefreshHeader(ui::RefreshHeader::make([weak] {
      if (auto s = lockList(weak)) s->loadNewData();
    }));
    tableView_->setRefreshFooter(ui::RefreshFooter::make(ui::RefreshFooterKind::Auto, [weak] {
      if (auto s = lockList(weak)) s->loadMoreData();
    }));
  }
  return tableView_;
}

const std::shared_ptr<ui::View>& SelectSchoolViewController::bottomView() {
  if (!bottomView_) {
    const double W = ui::Screen::size().width;
    const double H = ui::Screen::size().height;
    const double h = bottomHeight();
    bottomView_ = std::make_shared<ui::View>(ui::Rect{0, H - h, W, h});
    bottomView_->setBackgroundColor(ui::Color::white());
    auto line = std::make_shared<ui::View>(ui::Rect{0, 0, W, 0.5});
    line->setBackgroundColor(rgb(212, 212, 212));
    bottomView_->addSubview(line);
    auto label = std::make_shared<ui::Label>(ui::Rect{0, 0.5, W * 0.5 + 30, h - 1});
    label->setText(kBottomText);
    label->setFont(ui::Font::systemFont(16));
    label->setTextColor(ui::Color::gray(0.5));
    bottomView_->addSubview(label);
    // Leaves equal space above and below the button. At a width of 320 the bar is 50, so b is 32,
    // the button is 89.6 wide and starts at 215.4, keeping 15 free on the right.
    const double b = h - W / 320 * 18;
    searchNowBtn_ = std::make_shared<ui::Button>(ui::ButtonType::Custom,
                                                 ui::Rect{W - 15 - 2.8 * b, W / 320 * 9, 2.8 * b, b});
    searchNowBtn_->setTitle(std::string(kSearchNowTitle));
    searchNowBtn_->titleLabel()->setFont(ui::Font::boldSystemFont(16));
    searchNowBtn_->setTitleColor(ui::Color::white());
    searchNowBtn_->setBackgroundImage(ui::Image::withColor(rgb(238, 69, 69)));
    searchNowBtn_->setCornerRadius(5);
    searchNowBtn_->setClipsToBounds(true);
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    searchNowBtn_->addTarget(
        [weak](ui::Control&) {
          if (auto s = lockList(weak)) s->bottomSearchBtnClick();
        },
        ui::ControlEvent::TouchUpInside);
    bottomView_->addSubview(searchNowBtn_);
  }
  return bottomView_;
}

// Dims the content and turns a tap on it into handleTap. It starts below the navigation bar, so
// the search field and its button stay usable while it is shown.
const std::shared_ptr<ui::View>& SelectSchoolViewController::alphaView() {
  if (!alphaView_) {
    const double B = navigationBarHeight();
    alphaView_ = std::make_shared<ui::View>(ui::Rect{0, B, ui::Screen::size().width, ui::Screen::size().height - B});
    alphaView_->setBackgroundColor(ui::Color::rgb(0, 0, 0, 0.4));
    alphaView_->setHidden(true);
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    alphaView_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
      if (auto s = lockList(weak)) s->handleTap();
    }));
  }
  return alphaView_;
}

// Reached through the observer and not from bottomSearchBtnClick directly: the dimming appears
// when focus on the search field raises the keyboard.
void SelectSchoolViewController::keyboardWillShow() {
  if (!isViewLoaded()) return;
  alphaView()->setHidden(false);
}

// Swaps the table and the bottom bar for the no-result image, or back. The height is set again
// because bottomSearchBtnClick stretched the table over the bar's space, which the bar needs when
// it shows.
void SelectSchoolViewController::refreshUI() {
  const bool empty = schoolList_->size() == 0;
  tableView()->setHidden(empty);
  bottomView()->setHidden(empty);
  noResultView()->setHidden(!empty);
  auto frame = tableView()->View::frame();
  frame.size.height = ui::Screen::size().height - navigationBarHeight() - bottomHeight();
  tableView()->setFrame(frame);
}

// Resets the footer, which a short page may have closed, and asks for page 0 with the query as it
// stands, keyword included. The spinner is ended before the reply, not by it.
void SelectSchoolViewController::loadNewData() {
  if (const auto& header = tableView()->refreshHeader()) header->endRefreshing();
  if (const auto& footer = tableView()->refreshFooter()) footer->resetNoMoreData();
  page_ = 0;
  schoolListRequest();
}

// Raises page_ before the request, which reads it. The position is given by the page number alone,
// without the id of the last row.
void SelectSchoolViewController::loadMoreData() {
  if (const auto& footer = tableView()->refreshFooter()) footer->endRefreshing();
  ++page_;
  schoolListRequest();
}

void SelectSchoolViewController::schoolListRequest() {
  // Fetched before the checks, so the title is set even when no request can be sent.
  auto query = school();
  auto global = globalData();
  if (!global || !global->reqManager()) return;
  auto listener = SchoolScreens::pageListener<TqnNewSchoolList>(*this, &SelectSchoolViewController::page_,
                                                                &SelectSchoolViewController::schoolsArrived);
  global->reqManager()->getSchoolListWithName(TqnReqManager::kSearch, query, page_, kPageSize, listener);
}

// Page 0 takes over the arrived list object itself, and later pages are appended to it. A null
// reply leaves the rows as they are. A page shorter than kPageSize closes the footer, so a total
// that is an exact multiple needs one more, empty page to close it.
void SelectSchoolViewController::schoolsArrived(std::int64_t page, std::shared_ptr<TqnNewSchoolList> list) {
  if (!list) return;
  if (page == 0) {
    schoolList_ = list;
  } else {
    schoolList_->addAll(*list);
  }
  tableView()->reloadData();
  // The no-result image is reserved for a search. If the plain list is empty, the table and the
  // bottom bar stay, so the button that opens the search remains within reach.
  if (!searchField_->isHidden()) refreshUI();
  if (static_cast<std::int64_t>(list->size()) < kPageSize) {
    if (const auto& footer = tableView()->refreshFooter()) footer->endRefreshingWithNoMoreData();
  }
}

// Opens the search: the table grows over the bottom bar's height, and the field and its button
// appear. Focus raises the keyboard, which in turn brings up the dimming view through
// keyboardWillShow. handleTap or refreshUI later gives the table its former height back.
void SelectSchoolViewController::bottomSearchBtnClick() {
  auto frame = tableView()->View::frame();
  frame.size.height = ui::Screen::size().height - navigationBarHeight();
  tableView()->setFrame(frame);
  searchField_->setHidden(false);
  rightButton()->setHidden(false);
  searchField_->becomeFirstResponder();
}

// An empty text shows a message and leaves the search open. Otherwise the keyword goes into the
// cached query before loadNewData sends it. The field stays visible, which is what lets
// schoolsArrived call refreshUI for the result.
void SelectSchoolViewController::rightSearch() {
  const std::string text = searchField_->text();
  if (text.empty()) {
    ProgressHUDExtension::showOnlyText(kNoKeywordText);
    return;
  }
  school()->setSchoolName(text);
  loadNewData();
  alphaView()->setHidden(true);
  searchField_->resignFirstResponder();
}

// Cancels typing: restores the table height, empties the field and drops the focus, without
// sending a request.
void SelectSchoolViewController::handleTap() {
  auto frame = tableView()->View::frame();
  frame.size.height = ui::Screen::size().height - navigationBarHeight() - bottomHeight();
  tableView()->setFrame(frame);
  searchField_->setText("");
  searchField_->resignFirstResponder();
  // While the no-result image shows, the bottom bar is hidden too, so the field and its button
  // must stay or no search control would be left on screen.
  if (noResultView()->isHidden()) {
    searchField_->setHidden(true);
    rightButton()->setHidden(true);
  }
  alphaView()->setHidden(true);
}

int SelectSchoolViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
  return static_cast<int>(schoolList_->size());
}

std::shared_ptr<ui::TableViewCell> SelectSchoolViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
  auto cell = BaseTableViewCell::dequeueReusableCellWithTableView<SelectItemNumCell>(tableView);
  auto school = schoolList_->item(static_cast<std::size_t>(indexPath.row));
  cell->schoolLable()->setText(school && school->hasSchoolName() ? school->getSchoolName() : "");
  // A missing school or count reads as 0, giving "0位同学".
  cell->studentLable()->setText(std::to_string(school && school->hasStuNum() ? school->getStuNum() : 0) + "位同学");
  return cell;
}

// Stores the school in the record, then leaves by one of four ways: info selection, no stored
// user, a school yard page in the stack, or a direct profile save. The order matters, because an
// info selection has to end before the code that changes the user's profile.
void SelectSchoolViewController::tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
  auto school = schoolList_->item(static_cast<std::size_t>(indexPath.row));
  auto record = SchoolScreens::recordOf(fromInfoSelect_);
  if (!school || !record) return;
  if (school->hasId()) record->setSchoolId(school->getId());
  // A missing name is written as nullopt, so the name of an earlier choice does not stay behind.
  record->setSchoolName(school->hasSchoolName() ? std::optional<std::string>(school->getSchoolName())
                                                : std::nullopt);
  auto navigation = navigationController();
  if (fromInfoSelect_) {
    // Posted before the pop, so observers hear of the choice even when there is no navigation
    // controller or the target screen is not in the stack.
    fnd::NotificationCenter::defaultCenter().post(tqnnote::kUploadAreaInfoSelectFinished);
    if (!navigation) return;
    for (const auto& controller : navigation->viewControllers()) {
      if (controller->className() == SchoolScreens::kUploadPaperInfoScreen) {
        navigation->popToViewController(controller, true);
        return;
      }
    }
    return;
  }
  // Without a stored user no profile is saved here; the choice stays in the record while the
  // invite screen opens.
  if (!hasStoredUser()) {
    auto invite = ScreenRegistry::create(SchoolScreens::kInviteScreen);
    if (invite && navigation) navigation->pushViewController(invite, true);
    return;
  }
  if (navigation) {
    for (const auto& controller : navigation->viewControllers()) {
      if (controller->className() != SelectSchoolYardViewController::kClassName) continue;
      auto page = std::static_pointer_cast<SelectSchoolYardViewController>(controller);
      // The page is given the new school and asked for its data before it comes back into view; 0
      // is passed for a school without an id.
      page->setSchoolID(school->hasId() ? school->getId() : 0);
      page->requestSchoolInfo();
      auto self = std::static_pointer_cast<SelectSchoolViewController>(shared_from_this());
      // The strong capture keeps this controller alive after the pop takes it off the stack. With
      // a weak one, a later call from the page could find it gone and the profile would not be
      // saved.
      page->setSetMySchoolBlock([self] { self->updateUserInfo(true); });
      navigation->popToViewController(page, true);
      return;
    }
  }
  updateUserInfo(false);
}

// Sends the selected area, school and grade as the user's profile. They go into a new TqnUser that
// carries just the fields present, and the current user is not changed until userSaved.
void SelectSchoolViewController::updateUserInfo(bool fromSchoolPage) {
  auto global = globalData();
  // The selection record as it is when the profile is saved.
  auto record = global ? global->areaInfo() : nullptr;
  if (!global || !global->reqManager() || !record) return;
  auto user = std::make_shared<TqnUser>();
  if (record->hasProvinceId()) user->setProvinceId(record->getProvinceId());
  if (record->hasCityId()) user->setCityId(record->getCityId());
  if (record->hasCountyId()) user->setCountyId(record->getCountyId());
  if (record->hasSchoolId()) user->setSchoolId(record->getSchoolId());
  if (record->hasGradeId()) user->setGradeId(record->getGradeId());
  if (global->user) {
    if (global->user->hasId()) user->setId(global->user->getId());
    if (global->user->hasNickname()) user->setNickname(global->user->getNickname());
  }
  std::shared_ptr<ui::ViewController> owner = shared_from_this();
  // When the call comes from the school page this controller has already been popped, so the
  // listener is tied to the controller now in view. It falls back to this one if none is found.
  if (fromSchoolPage) {
    auto delegate = AppDelegate::getAppDelegate();
    if (auto current = delegate ? delegate->getCurrentVC() : nullptr) owner = current;
  }
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  auto listener = TqnWaitingDialogTaskListener::listenerWithController(
      owner, [weak, fromSchoolPage](const std::shared_ptr<QReqResultContext>& result) {
        if (auto self = lockList(weak)) self->userSaved(fromSchoolPage, *result);
      });
  global->reqManager()->updateUserInfoWithName(TqnReqManager::kHttp, user, listener);
}

// Merges the saved profile into the current user: the ids come from the record, the province,
// city, school and grade objects from the reply. The record is read again here, so it counts as it
// stands when the reply arrives.
void SelectSchoolViewController::userSaved(bool fromSchoolPage, const QReqResultContext& result) {
  auto global = globalData();
  auto saved = result.getModelArg(0, std::make_shared<TqnUser>());
  auto area = global ? global->areaInfo() : nullptr;
  // Checked together before the first write, so the user is not left half updated when one of them
  // is missing.
  if (!global || !global->user || !saved || !area) return;
  const TqnRegisterInfo& record = *area;
  auto& user = *global->user;
  if (record.hasProvinceId()) user.setProvinceId(record.getProvinceId());
  if (saved->hasProvince()) user.setProvince(saved->getProvince());
  if (record.hasCityId()) user.setCityId(record.getCityId());
  if (saved->hasCity()) user.setCity(saved->getCity());
  // The county is reset when absent, unlike the other levels. Going from an area with county id 12
  // to one without gives -1 and, if the reply has no county either, an object with an empty name.
  // Skipping this would leave the old county in the profile.
  user.setCountyId(record.hasCountyId() ? record.getCountyId() : -1);
  if (saved->hasCounty()) {
    user.setCounty(saved->getCounty());
  } else {
    auto county = std::make_shared<TqnCounty>();
    county->setName(std::string());
    user.setCounty(county);
  }
  if (record.hasSchoolId()) user.setSchoolId(record.getSchoolId());
  if (saved->hasSchool()) user.setSchool(saved->getSchool());
  if (record.hasGradeId()) user.setGradeId(record.getGradeId());
  if (saved->hasGrade()) user.setGrade(saved->getGrade());
  // Posted after the fields are set, so observers read the new values, and before the navigation,
  // so it goes out for both kinds of caller.
  fnd::NotificationCenter::defaultCenter().post(
      tqnnote::kLoginStatusOrUserInfoChanged, shared_from_this(),
      {{tqnnote::kUserChangeType, std::string(tqnnote::kUserChangeTypeInfoArea)}});
  // The school page popped this controller earlier, so there is nothing left to leave.
  if (fromSchoolPage) return;
  auto navigation = navigationController();
  if (!navigation) return;
  for (const auto& controller : navigation->viewControllers()) {
    // Matches subclasses too, unlike the className comparisons used for the other screens.
    if (controller->isKindOf(SchoolScreens::kUserDetailScreen)) {
      navigation->popToViewController(controller, true);
      return;
    }
  }
  // Reached just when no user detail screen is in the stack. The flag is cleared and written to
  // file before the return to the root screen.
  if (auto data = appData()) {
    data->setNeedToCompletionSchoolInfo(false);
    data->saveToFile();
  }
  navigation->popToRootViewControllerAnimated(true);
}
