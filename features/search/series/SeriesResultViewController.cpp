/*
 * Runs a series name query and shows its pages in a table, with a search field for asking again on
 * the same screen. The text lives in searchString_: it fills the field, becomes the name in the
 * request and is what a newly typed text is compared with. It has to be set before the view loads,
 * because loading copies it into the field and sends the first request straight away.
 */
#include "features/search/series/SeriesResultViewController.h"

#include "features/search/common/LockAs.h"
#include "features/search/common/SearchLists.h"
#include "models/book/Books.h"
#include "platform/ui/Image.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "services/request/TqnReqManager.h"

void SeriesResultViewController::viewDidLoad() {
  SeriesListViewController::viewDidLoad();
  setAdvertSwitchType(kAdvertPosition);
  setupUI();
  requestSortList();
}

void SeriesResultViewController::setupUI() {
  // The button's closure holds the screen weakly; a strong hold could keep the screen alive
  // through its own search bar.
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  searchTextField_ = SeriesLists::makeSearchBar(*this, kPlaceholder, [weak] {
    if (auto self = lockAs<SeriesResultViewController>(weak)) self->searchPressBtn();
  });
  searchTextField_->setText(searchString_);
  makeTable();
}

void SeriesResultViewController::requestSortList() {
  auto series = std::make_shared<TqnSort>();
  series->setName(searchString_);
  sendPageRequest([series, page = requestPage()](TqnReqManager& manager, TqnReqManager::Listener listener) {
    manager.searchSuit(TqnReqManager::kSearch, series, page, kPageSize, std::move(listener));
  });
}

void SeriesResultViewController::displayDatas(const Rows& rows, const Rows& requestList) {
  setupDisplayDatas(rows);
  tableReload();
  // The raw reply is counted, not `rows`, which can also hold adverts. With 20 a page, a reply of
  // 19 ends the paging and a full 20 leaves the footer ready. This follows tableReload() so that
  // its stopRefreshing() comes before the final footer state.
  if (static_cast<std::int64_t>(requestList.size()) < kPageSize) {
    if (const auto& footer = tableView()->refreshFooter()) footer->endRefreshingWithNoMoreData();
  }
  // Page 0 is a fresh query, so the list returns to its top: an inset of 64 gives an offset of
  // -64. Later pages keep the reader's place.
  if (requestPage() == 0) tableView()->setContentOffset({0, -tableView()->contentInset().top}, false);
}

void SeriesResultViewController::tableReload() {
  if (dataSource().empty()) {
    // The accessor builds the picture on first use. The other branch tests the field itself, so a
    // search with results does not create it just to hide it.
    noResultView()->setHidden(false);
  } else if (noResultView_) {
    noResultView_->setHidden(true);
  }
  searchTextField_->resignFirstResponder();
  stopRefreshing();
  tableView()->reloadData();
}

void SeriesResultViewController::searchPressBtn() {
  const std::string text = searchTextField_->text();
  if (text.empty()) {
    SearchLists::showText(kEmptyText);
    return;
  }
  if (text == searchString_) {
    SearchLists::showText(kSameText);
    return;
  }
  // Stored before the reload, because requestSortList() takes the query from here.
  searchString_ = text;
  loadNewData();
}

const std::shared_ptr<ui::ImageView>& SeriesResultViewController::noResultView() {
  if (!noResultView_) noResultView_ = SearchLists::addNoResultView(*this, "search_noresult");
  return noResultView_;
}

std::shared_ptr<ui::View> SeriesResultViewController::tableViewViewForHeaderInSection(ui::TableView&, int) {
  auto header = SeriesLists::makeHeader(kHeaderTitle, ui::Screen::size().width, view()->backgroundColor());
  header->setHidden(dataSource().empty());
  return header;
}
