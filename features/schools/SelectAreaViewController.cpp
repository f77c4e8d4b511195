/*
 * Fills two lists, provinces on the left and the marked province's cities on the right, and saves
 * the choice step by step. Loading asks for the provinces; their arrival marks one row, which asks
 * for its cities; their arrival saves the province, marks a city and updates the line on top. A
 * tapped province or a location answer joins the same path. The choose button then saves the city
 * and opens the next screen. Replies arrive after the calls that asked for them, so the callbacks
 * hold the controller weakly and check the state again before using it.
 */
#include "features/schools/SelectAreaViewController.h"

#include "app/views/ProgressHUDExtension.h"
#include "app/views/TqnAlertView.h"
#include "features/schools/SchoolScreens.h"
#include "features/schools/SelectCountyViewController.h"
#include "features/schools/SelectItemCell.h"
#include "features/schools/SelectSchoolViewController.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "services/request/TqnReqManager.h"
#include "services/request/TqnWaitingDialogTaskListener.h"
#include "services/state/TqnGlobalData.h"
#include "services/storage/TqnAppData.h"

using SchoolScreens::rgb;

namespace {

// Gives null once the controller is gone, which is how late callbacks know to do nothing. The
// static cast does no checking: pass only a weak pointer made from a SelectAreaViewController.
std::shared_ptr<SelectAreaViewController> lockArea(const std::weak_ptr<ui::ViewController>& weak) {
  return std::static_pointer_cast<SelectAreaViewController>(weak.lock());
}

// An item that is null, of another type or without a name gives an empty string, so callers can
// build text without checking first.
std::string areaName(const QModelPtr& item) {
  if (auto p = std::dynamic_pointer_cast<TqnProvince>(item)) return p->hasName() ? p->getName() : "";
  if (auto c = std::dynamic_pointer_cast<TqnCity>(item)) return c->hasName() ? c->getName() : "";
  return "";
}

// Finds the first row whose item is an Item with this id, or -1. Items of another type or without
// an id are passed over but still count as rows: with ids 11, none, 13, the id 13 is row 2.
template <class Item>
int rowWithId(const AQListModel& list, std::int64_t id) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    auto item = std::dynamic_pointer_cast<Item>(list.get(i));
    if (item && item->hasId() && item->getId() == id) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

// A timer still waiting for the locator is stopped here; its callback holds only a weak pointer
// and so does not keep the screen alive.
SelectAreaViewController::~SelectAreaViewController() { locateTimer_.cancel(); }

// The views are built before the province request, because its reply reloads and marks tableView1_
// without a null check. The notice appears only when no user is stored, on top of the finished
// screen.
void SelectAreaViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  provinceIndex_ = 0;
  cityIndex_ = 0;
  createTopView();
  provinceListRequest();
  if (!hasStoredUser()) {
    auto alert = TqnAlertView::alertViewWithTitle(std::string(kNoticeTitle), std::string(kNoticeText), std::nullopt,
                                                  std::string(kNoticeButton));
    alert->show();
  }
}

// Needs the controller to be owned by a shared_ptr already, since it calls shared_from_this; it
// can't run from a constructor.
void SelectAreaViewController::createTopView() {
  const double W = ui::Screen::size().width;
  const double H = ui::Screen::size().height;
  const double B = navigationBarHeight();
  std::weak_ptr<ui::ViewController> weak = weak_from_this();

  locationBtn_ = std::make_shared<ui::Button>(ui::ButtonType::Custom, ui::Rect{0, B, 50, 50});
  locationBtn_->setImage(ui::Image::named("usercenter_location"));
  locationBtn_->addTarget(
      [weak](ui::Control&) {
        if (auto s = lockArea(weak)) s->locationBtnClick();
      },
      ui::ControlEvent::TouchUpInside);
  view()->addSubview(locationBtn_);

  // The widths leave 15 points around the button: on a screen 320 wide the label runs from 50 to
  // 235 and the button from 250 to 305.
  topLabel_ = std::make_shared<ui::Label>(ui::Rect{50, B, W - 135, 50});
  view()->addSubview(topLabel_);

  topBtn_ = std::make_shared<ui::Button>(ui::ButtonType::Custom, ui::Rect{topLabel_->frame().maxX() + 15, B + 13, 55, 25});
  topBtn_->setTitle(std::string(kChooseTitle));
  topBtn_->titleLabel()->setFont(ui::Font::systemFont(16));
  topBtn_->setTitleColor(rgb(238, 69, 69));
  topBtn_->setBorderColor(rgb(238, 69, 69));
  topBtn_->setBorderWidth(ui::Screen::pixel());
  topBtn_->setCornerRadius(5);
  topBtn_->addTarget(
      [weak](ui::Control&) {
        if (auto s = lockArea(weak)) s->chooseBtnClick();
      },
      ui::ControlEvent::TouchUpInside);
  view()->addSubview(topBtn_);

  // Both tables share this object as source and delegate, so the table callbacks tell them apart
  // by address.
  auto self = shared_from_this();
  auto source = std::dynamic_pointer_cast<ui::TableViewDataSource>(self);
  auto delegate = std::dynamic_pointer_cast<ui::TableViewDelegate>(self);
  tableView1_ = std::make_shared<ui::TableView>(ui::Rect{0, B + 50, 0.4 * W, H - B - 50});
  tableView1_->setShowsVerticalScrollIndicator(false);
  tableView1_->setDataSource(source);
  tableView1_->setDelegate(delegate);
  view()->addSubview(tableView1_);

  auto divider = std::make_shared<ui::View>(ui::Rect{tableView1_->View::frame().maxX(), B + 50, 1, H - B - 50});
  divider->setBackgroundColor(rgb(239, 239, 244));  // the grouped tables' background
  view()->addSubview(divider);

  tableView2_ = std::make_shared<ui::TableView>(ui::Rect{divider->frame().maxX(), B + 50, 0.6 * W, H - B - 50});
  tableView2_->setShowsVerticalScrollIndicator(false);
  tableView2_->setTableFooterView(std::make_shared<ui::View>());
  tableView2_->setDataSource(source);
  tableView2_->setDelegate(delegate);
  view()->addSubview(tableView2_);
}

// Also called by located() when a location answer comes before there is a province list. Without a
// request manager nothing is asked and the lists stay as they are.
void SelectAreaViewController::provinceListRequest() {
  auto global = globalData();
  if (!global || !global->reqManager()) return;
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  auto listener = TqnWaitingDialogTaskListener::listenerWithController(
      shared_from_this(), [weak](const std::shared_ptr<QReqResultContext>& result) {
        auto list = result->getModelArg(0, std::make_shared<TqnProvinceList>());
        auto self = lockArea(weak);
        if (!self || !list) return;
        // The list is stored before the reload, as the table's callbacks read their rows from it.
        // Marking comes last, when the row to select exists.
        self->provinceList_ = list;
        self->tableView1_->reloadData();
        self->setTableView1State();
      });
  global->reqManager()->getProvinceListWithName(TqnReqManager::kHttp, listener);
}

// Picks the province to mark, in this order: the located one after a press of the location button,
// the upload record's in upload mode, else the marking user's. A source that lacks the value gives
// 0 and does not fall through to the next one.
std::int64_t SelectAreaViewController::targetProvinceId() const {
  if (actionLocated_) {
    auto data = appData();
    return data && data->provinceID() ? *data->provinceID() : 0;
  }
  if (fromInfoSelect_) {
    auto record = SchoolScreens::recordOf(true);
    return record && record->hasProvinceId() ? record->getProvinceId() : 0;
  }
  auto user = SchoolScreens::markingUser();
  return user && user->hasProvinceId() ? user->getProvinceId() : 0;
}

// Follows the same order as targetProvinceId, so that both ids come from one source. It is used
// only when the cities were not asked for by a tap.
std::int64_t SelectAreaViewController::targetCityId() const {
  if (actionLocated_) {
    auto data = appData();
    return data && data->cityID() ? *data->cityID() : 0;
  }
  if (fromInfoSelect_) {
    auto record = SchoolScreens::recordOf(true);
    return record && record->hasCityId() ? record->getCityId() : 0;
  }
  auto user = SchoolScreens::markingUser();
  return user && user->hasCityId() ? user->getCityId() : 0;
}

// Marks the target province and asks for its cities. With ids 11, 12, 13 and target 13 it selects
// row 2 and scrolls it to the middle; with an unknown target it selects row 0 and does not scroll.
// An empty list leaves the marks alone.
void SelectAreaViewController::setTableView1State() {
  if (!provinceList_ || provinceList_->size() == 0) return;
  const int row = rowWithId<TqnProvince>(*provinceList_, targetProvinceId());
  provinceIndex_ = row < 0 ? 0 : row;
  tableView1_->selectRow(ui::IndexPath::forRow(provinceIndex_, 0), true,
                         row < 0 ? ui::TableViewScrollPosition::None : ui::TableViewScrollPosition::Middle);
  setTableView2StateBySelectTable1Row(false);
}

// Asks for the cities of the row in provinceIndex_, which callers set first. `byTap` is handed on
// to citiesArrived, where it decides which city gets marked.
void SelectAreaViewController::setTableView2StateBySelectTable1Row(bool byTap) {
  auto global = globalData();
  if (!global || !global->reqManager() || !provinceList_) return;
  if (provinceIndex_ < 0 || provinceIndex_ >= static_cast<int>(provinceList_->size())) return;
  auto chosen = std::dynamic_pointer_cast<TqnProvince>(provinceList_->get(static_cast<std::size_t>(provinceIndex_)));
  if (!chosen) return;
  // The request carries a new province holding just the id, so the item in the list is not the one
  // passed on.
  auto province = std::make_shared<TqnProvince>();
  if (chosen->hasId()) province->setId(chosen->getId());
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  // The row is copied into the callback because provinceIndex_ may have moved on by the time the
  // reply comes.
  const int row = provinceIndex_;
  auto listener = TqnWaitingDialogTaskListener::listenerWithController(
      shared_from_this(), [weak, row, byTap](const std::shared_ptr<QReqResultContext>& result) {
        auto list = result->getModelArg(0, std::make_shared<TqnCityList>());
        if (auto self = lockArea(weak)) self->citiesArrived(row, list, byTap);
      });
  global->reqManager()->getCityListWithName(TqnReqManager::kHttp, province, listener);
}

// Takes in the cities of `provinceRow`, which may no longer be the marked row. The province goes
// into the record here, before the choose button is pressed, so that button has only the city left
// to write.
void SelectAreaViewController::citiesArrived(int provinceRow, std::shared_ptr<TqnCityList> list, bool byTap) {
  // The province list can have been replaced since the request, so the row is checked against its
  // present size.
  if (!list || !provinceList_ || provinceRow >= static_cast<int>(provinceList_->size())) return;
  auto province = std::dynamic_pointer_cast<TqnProvince>(provinceList_->get(static_cast<std::size_t>(provinceRow)));
  if (auto record = SchoolScreens::recordOf(fromInfoSelect_); record && province) {
    if (province->hasId()) record->setProvinceId(province->getId());
    // The name is written even when it is missing, which clears an older one; the id is replaced
    // only when the province has one.
    record->setProvinceName(province->hasName() ? std::optional<std::string>(province->getName()) : std::nullopt);
  }
  // The list and the row it belongs to change together: chooseBtnClick compares that row with the
  // marked one. Both are set before the reload, which reads the new list.
  cityList_ = list;
  cityListProvince_ = provinceRow;
  tableView2_->reloadData();
  // With no cities there is no row to select; the top line keeps its text, and chooseBtnClick
  // stops because no index fits an empty list.
  if (list->size() == 0) return;
  int row = 0;
  // After a tap on a province the first city is marked. Otherwise the target city is looked up,
  // and its -1 for not found becomes row 0.
  if (!byTap) row = std::max(0, rowWithId<TqnCity>(*list, targetCityId()));
  cityIndex_ = row;
  tableView2_->selectRow(ui::IndexPath::forRow(row, 0), true, ui::TableViewScrollPosition::Middle);
  showChoice();
}

// Names the province through cityListProvince_ and not provinceIndex_, so the province and city on
// the line belong together even while another province's cities are on their way.
void SelectAreaViewController::showChoice() {
  if (!provinceList_ || !cityList_ || !cityListProvince_) return;
  if (*cityListProvince_ >= static_cast<int>(provinceList_->size())) return;
  if (cityIndex_ < 0 || cityIndex_ >= static_cast<int>(cityList_->size())) return;
  topLabel_->setText("城市:  " + areaName(provinceList_->get(static_cast<std::size_t>(*cityListProvince_))) + " " +
                     areaName(cityList_->get(static_cast<std::size_t>(cityIndex_))));
}

int SelectAreaViewController::tableViewNumberOfRowsInSection(ui::TableView& tableView, int) {
  // Before a list has arrived its pointer is null and the table has no rows.
  const AQListModel* list = &tableView == tableView1_.get() ? static_cast<const AQListModel*>(provinceList_.get())
                                                            : static_cast<const AQListModel*>(cityList_.get());
  return list ? static_cast<int>(list->size()) : 0;
}

std::shared_ptr<ui::TableViewCell> SelectAreaViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
  auto cell = BaseTableViewCell::dequeueReusableCellWithTableView<SelectItemCell>(tableView);
  const bool provinces = &tableView == tableView1_.get();
  const AQListModel* list = provinces ? static_cast<const AQListModel*>(provinceList_.get())
                                      : static_cast<const AQListModel*>(cityList_.get());
  if (list && indexPath.row < static_cast<int>(list->size())) {
    cell->textLabel()->setText(areaName(list->get(static_cast<std::size_t>(indexPath.row))));
  }
  return cell;
}

void SelectAreaViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                const ui::IndexPath& indexPath) {
  // A tap overrides the located place: from now on the targets come from the record or the user
  // again.
  actionLocated_ = false;
  if (&tableView == tableView1_.get()) {
    provinceIndex_ = indexPath.row;
    setTableView2StateBySelectTable1Row(true);
  } else {
    cityIndex_ = indexPath.row;
    showChoice();
  }
}

// Saves the marked city and opens the counties or the schools. The guards leave the screen as it
// is whenever the two lists don't yet belong together.
void SelectAreaViewController::chooseBtnClick() {
  if (!provinceList_ || provinceList_->size() == 0) return;
  // The last province row leads no further: with 34 provinces, index 33 shows the fixed text and
  // returns before a city is written.
  if (provinceIndex_ + 1 == static_cast<int>(provinceList_->size())) {
    topLabel_->setText(kLastProvinceText);
    return;
  }
  // Nothing to choose until the marked province's cities are there.
  if (!cityList_ || cityListProvince_ != provinceIndex_ || cityIndex_ < 0 ||
      cityIndex_ >= static_cast<int>(cityList_->size())) {
    return;
  }
  auto city = std::dynamic_pointer_cast<TqnCity>(cityList_->get(static_cast<std::size_t>(cityIndex_)));
  auto record = SchoolScreens::recordOf(fromInfoSelect_);
  if (!city || !record) return;
  if (city->hasId()) record->setCityId(city->getId());
  if (city->hasType()) record->setCityType(city->getType());
  record->setCityName(city->hasName() ? std::optional<std::string>(city->getName()) : std::nullopt);
  // A city without a type counts as type 0 and has its counties fetched. With any other type, such
  // as 1, the county step is skipped.
  const bool hasCounties = !city->hasType() || city->getType() == 0;
  if (!hasCounties) {
    // The record gets -1 and an empty name in place of a county, so that one saved on an earlier
    // pass does not stay with the new city.
    record->setCountyId(-1);
    record->setCountyName(std::string());
    auto next = std::make_shared<SelectSchoolViewController>();
    next->setFromInfoSelect(fromInfoSelect_);
    if (auto navigation = navigationController()) navigation->pushViewController(next, true);
    return;
  }
  auto global = globalData();
  if (!global || !global->reqManager()) return;
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  // Title and list go into the county screen before it is pushed, since it reads both when its
  // view loads. The title is copied now because the reply comes later.
  const std::string title = city->hasName() ? city->getName() : "";
  auto listener = TqnWaitingDialogTaskListener::listenerWithController(
      shared_from_this(), [weak, title](const std::shared_ptr<QReqResultContext>& result) {
        auto list = result->getModelArg(0, std::make_shared<TqnCountyList>());
        auto self = lockArea(weak);
        if (!self || !list) return;
        auto next = std::make_shared<SelectCountyViewController>();
        next->setMCountyList(list);
        next->setMTitle(title);
        next->setFromInfoSelect(self->fromInfoSelect());
        if (auto navigation = self->navigationController()) navigation->pushViewController(next, true);
      });
  global->reqManager()->getCountyListWithName(TqnReqManager::kHttp, city, listener);
}

// Starts one attempt to locate. The loading view and the timer are in place before locate() is
// called, so an answer given at once finds both to clear away.
void SelectAreaViewController::locationBtnClick() {
  actionLocated_ = true;
  if (!locateLoading_) locateLoading_ = TqnLoadingView::loadingViewWithViewController(shared_from_this());
  locateLoading_->show();
  // Raising the counter makes earlier attempts stale. The first press is attempt 1; if it times
  // out the counter goes to 2, and its late answer, still carrying 1, is dropped. The next press
  // is attempt 3.
  const std::uint64_t attempt = ++locateAttempt_;
  locateTimer_.cancel();
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  locateTimer_ = fnd::MainQueue::main()->postAfter(SchoolScreens::kLocateTimeout, [weak, attempt] {
    if (auto self = lockArea(weak)) self->locateTimedOut(attempt);
  });
  // The ids in the answer are not used here: the target methods read the place from the app data.
  SchoolScreens::locate([weak, attempt](std::optional<std::int64_t>, std::optional<std::int64_t>,
                                        std::optional<std::string> error) {
    if (auto self = lockArea(weak)) self->located(attempt, error);
  });
}

void SelectAreaViewController::located(std::uint64_t attempt, const std::optional<std::string>& error) {
  if (attempt != locateAttempt_) return;
  // Closes the attempt, so a timeout carrying the same number finds it stale; locateTimedOut does
  // the same the other way round.
  ++locateAttempt_;
  locateTimer_.cancel();
  if (locateLoading_) locateLoading_->dismiss();
  // An error ends the wait without a message and leaves the marked rows where they are.
  if (error) return;
  // Set again because a tap on a row during the wait turns it off, and the targets would then
  // ignore the located place.
  actionLocated_ = true;
  // With provinces at hand they are just marked anew; otherwise they are requested, and their
  // arrival does the marking.
  if (provinceList_) {
    setTableView1State();
  } else {
    provinceListRequest();
  }
}

// Runs when no answer came within kLocateTimeout. Unlike an error from the locator, this tells the
// user.
void SelectAreaViewController::locateTimedOut(std::uint64_t attempt) {
  if (attempt != locateAttempt_) return;
  ++locateAttempt_;
  if (locateLoading_) locateLoading_->dismiss();
  ProgressHUDExtension::showOnlyText(kLocateFailedText);
}
