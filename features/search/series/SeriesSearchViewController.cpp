/*
 * Shows a paged list of hot series and passes a typed text on to a results screen. Loading sets
 * the page and the advert position, builds the bar, table and guide, and asks for data last, when
 * the views a reply is shown in exist. A typed text must be non-empty and pass the character check
 * before the results screen is made.
 */
#include "features/search/series/SeriesSearchViewController.h"

#include "app/utils/StringExtension.h"
#include "app/views/PromptView.h"
#include "features/search/common/LockAs.h"
#include "features/search/common/SearchLists.h"
#include "features/search/series/SeriesResultViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "services/request/TqnReqManager.h"
#include "services/storage/TqnAppData.h"

void SeriesSearchViewController::viewDidLoad() {
  SeriesListViewController::viewDidLoad();
  setRequestPage(0);
  setAdvertSwitchType(kAdvertPosition);
  createNa();
  makeTable();
  createPromptView();
  loadNewData();
}

void SeriesSearchViewController::createNa() {
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  searchTextField_ = SeriesLists::makeSearchBar(*this, kPlaceholder, [weak] {
    if (auto self = lockAs<SeriesSearchViewController>(weak)) self->searchPressBtn();
  });
}

void SeriesSearchViewController::createPromptView() {
  const auto data = appData();
  // Without app data there is no telling whether the guide was seen, so it is left out.
  if (!data || data->hasSeriesSearchGuide()) return;
  auto prompt = std::make_shared<PromptView>();
  prompt->setType(PromptView::SeriesSearch);
  prompt->setDataSource({kGuideImage});
  prompt->showInView(view());
  // The member is weak and the local pointer ends here, so promptView() turns null once nothing
  // else holds the guide.
  promptView_ = prompt;
}

void SeriesSearchViewController::hotSearchListRequest() {
  sendPageRequest([page = requestPage()](TqnReqManager& manager, TqnReqManager::Listener listener) {
    manager.getSeriesHotSearchListWithName(TqnReqManager::kHttp, page, kPageSize, std::move(listener));
  });
}

void SeriesSearchViewController::displayDatas(const Rows& rows, const Rows& requestList) {
  setupDisplayDatas(rows);
  stopRefreshing();
  tableView()->reloadData();
  // A reply shorter than a page is the last one. Adverts in `rows` would distort the count, so the
  // raw list is measured, and the mark is set after stopRefreshing().
  if (static_cast<std::int64_t>(requestList.size()) < kPageSize) {
    if (const auto& footer = tableView()->refreshFooter()) footer->endRefreshingWithNoMoreData();
  }
}

void SeriesSearchViewController::searchPressBtn() {
  // Editing ends before the checks, so a rejected text closes the keyboard as well.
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
  // Reached after the check, so rejected keywords are not logged as searches.
  SearchLists::logEvent(kSearchEvent);
  auto results = std::make_shared<SeriesResultViewController>();
  // Must precede the push: the results screen reads the text in its viewDidLoad().
  results->setSearchString(keyword);
  if (auto navigation = navigationController()) navigation->pushViewController(results, true);
}

std::shared_ptr<ui::View> SeriesSearchViewController::tableViewViewForHeaderInSection(ui::TableView&, int) {
  return SeriesLists::makeHeader(kHeaderTitle, ui::Screen::size().width, view()->backgroundColor());
}
