#include "features/search/series/SeriesSearchViewController.h"

#include "app/utils/StringExtension.h"
#include "app/views/PromptView.h"
#include "features/search/common/SearchLists.h"
#include "features/search/results/SearchResultViewController.h"
#include "features/search/series/SeriesLists.h"
#include "features/search/series/SeriesResultViewController.h"
#include "features/search/series/SuitBookCell.h"
#include "models/book/Books.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "services/request/TqnReqManager.h"
#include "services/request/TqnWaitingDialogTaskListener.h"
#include "services/state/TqnGlobalData.h"
#include "services/storage/TqnAppData.h"

namespace {

template <class T>
std::shared_ptr<T> lockAs(const std::weak_ptr<ui::ViewController>& weak) {
  return std::static_pointer_cast<T>(weak.lock());
}

}  // namespace

namespace SeriesOpening {

void openSeries(ui::ViewController& from, const QModelPtr& row) {
  auto series = std::dynamic_pointer_cast<TqnSort>(row);
  auto navigation = from.navigationController();
  // A series without its id or name opens nothing: there is nothing to list.
  if (!series || !series->hasId() || !series->hasName() || !navigation) return;
  auto results = std::make_shared<SearchResultViewController>();
  results->setIsKeyword(false);
  results->setSearchString(series->getName());
  results->setSortId(series->getId());
  results->setType(SeriesSearchViewController::kSeriesResultType);
  navigation->pushViewController(results, true);
}

}  // namespace SeriesOpening

void SeriesSearchViewController::viewDidLoad() {
  AdvertBaseViewController::viewDidLoad();
  setRequestPage(0);
  setAdvertSwitchType(kAdvertPosition);
  createNa();
  setupTableView();
  createPromptView();
  loadNewData();
}

void SeriesSearchViewController::createNa() {
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  searchTextField_ = SeriesLists::makeSearchBar(*this, kPlaceholder, [weak] {
    if (auto self = lockAs<SeriesSearchViewController>(weak)) self->searchPressBtn();
  });
}

void SeriesSearchViewController::setupTableView() {
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  SeriesLists::makeTable(
      *this,
      [weak] {
        if (auto self = lockAs<SeriesSearchViewController>(weak)) self->loadNewData();
      },
      [weak] {
        if (auto self = lockAs<SeriesSearchViewController>(weak)) self->loadMoreData();
      });
}

void SeriesSearchViewController::viewWillDisappear(bool animated) {
  AdvertBaseViewController::viewWillDisappear(animated);
  if (searchTextField_) searchTextField_->resignFirstResponder();
}

void SeriesSearchViewController::createPromptView() {
  const auto data = appData();
  if (!data || data->hasSeriesSearchGuide()) return;
  auto prompt = std::make_shared<PromptView>();
  prompt->setType(PromptView::SeriesSearch);
  prompt->setDataSource({kGuideImage});
  prompt->showInView(view());
  promptView_ = prompt;
}

void SeriesSearchViewController::loadNewData() {
  if (const auto& footer = tableView()->refreshFooter()) footer->resetNoMoreData();
  resetPaging();
  hotSearchListRequest();
}

void SeriesSearchViewController::loadMoreData() {
  if (requesting_) {
    // The page on its way comes first; this pull-up asks for nothing.
    stopRefreshing();
    return;
  }
  raisePageForLoadMore();
  hotSearchListRequest();
}

void SeriesSearchViewController::hotSearchListRequest() {
  const auto global = globalData();
  if (!global || !global->reqManager()) {
    stopRefreshing();
    return;
  }
  const std::uint64_t generation = ++generation_;
  requesting_ = true;
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  auto listener = TqnWaitingDialogTaskListener::listenerWithController(
      shared_from_this(), [weak, generation](const std::shared_ptr<QReqResultContext>& result) {
        const Rows content = SeriesLists::seriesOf(*result);
        auto self = lockAs<SeriesSearchViewController>(weak);
        if (!self || generation != self->generation_) return;  // a later query is on its way
        self->requesting_ = false;
        self->pageRequestFinished(true);
        self->showPage(content);
      });
  listener->setFailedCallback([weak, generation](std::int64_t, const std::optional<std::string>&,
                                                 const std::shared_ptr<QReqResultContext>&) {
    auto self = lockAs<SeriesSearchViewController>(weak);
    if (!self || generation != self->generation_) return;
    self->requesting_ = false;
    // The listener has told the user; a failed pull-up asks for the same page next time.
    self->pageRequestFinished(false);
    self->stopRefreshing();
  });
  global->reqManager()->getSeriesHotSearchListWithName(TqnReqManager::kHttp, requestPage(), kPageSize, listener);
}

void SeriesSearchViewController::showPage(const Rows& content) {
  if (static_cast<std::int64_t>(content.size()) < firstPosition()) {
    displayDatas(content, content);
    return;
  }
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  loadAdverts(
      content,
      [weak, content](const Rows& merged) {
        if (auto self = lockAs<SeriesSearchViewController>(weak)) self->displayDatas(merged, content);
      },
      [weak, content] {
        if (auto self = lockAs<SeriesSearchViewController>(weak)) self->displayDatas(content, content);
      });
}

void SeriesSearchViewController::displayDatas(const Rows& rows, const Rows& requestList) {
  setupDisplayDatas(rows);
  stopRefreshing();
  tableView()->reloadData();
  if (static_cast<std::int64_t>(requestList.size()) < kPageSize) {
    if (const auto& footer = tableView()->refreshFooter()) footer->endRefreshingWithNoMoreData();
  }
}

void SeriesSearchViewController::searchPressBtn() {
  view()->endEditing(true);
  const std::string text = searchTextField_->text();
  if (text.empty()) {
    SearchLists::showText(kEmptyText);
    return;
  }
  searchBooksWithKeyword(text);
}

void SeriesSearchViewController::searchBooksWithKeyword(const std::string& keyword) {
  if (!StringMeasure::validateSearchText(keyword)) {
    SearchLists::showText(kInvalidText);
    return;
  }
  SearchLists::logEvent(kSearchEvent);
  auto results = std::make_shared<SeriesResultViewController>();
  results->setSearchString(keyword);
  if (auto navigation = navigationController()) navigation->pushViewController(results, true);
}

bool SeriesSearchViewController::textFieldShouldReturn(ui::TextField& textField) {
  textField.resignFirstResponder();
  return true;
}

int SeriesSearchViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
  return static_cast<int>(dataSource().size());
}

std::shared_ptr<ui::TableViewCell> SeriesSearchViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
  if (isAdvert(indexPath)) return createRelaxBaseCell(indexPath);
  auto cell = BaseTableViewCell::dequeueReusableCellWithTableView<SuitBookCell>(tableView);
  cell->setModel(std::dynamic_pointer_cast<TqnSort>(rowAt(indexPath)));
  return cell;
}

void SeriesSearchViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                  const ui::IndexPath& indexPath) {
  tableView.deselectRow(indexPath, true);
  if (isAdvertClicked(indexPath)) return;
  SeriesOpening::openSeries(*this, rowAt(indexPath));
}

std::shared_ptr<ui::View> SeriesSearchViewController::tableViewViewForHeaderInSection(ui::TableView&, int) {
  return SeriesLists::makeHeader(kHeaderTitle, ui::Screen::size().width, view()->backgroundColor());
}
