#include "features/search/series/SeriesResultViewController.h"

#include "features/search/common/SearchLists.h"
#include "features/search/series/SeriesLists.h"
#include "features/search/series/SeriesSearchViewController.h"
#include "features/search/series/SuitBookCell.h"
#include "models/book/Books.h"
#include "platform/ui/Image.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "services/request/TqnReqManager.h"
#include "services/request/TqnWaitingDialogTaskListener.h"
#include "services/state/TqnGlobalData.h"

namespace {

template <class T>
std::shared_ptr<T> lockAs(const std::weak_ptr<ui::ViewController>& weak) {
  return std::static_pointer_cast<T>(weak.lock());
}

}  // namespace

void SeriesResultViewController::viewDidLoad() {
  AdvertBaseViewController::viewDidLoad();
  setAdvertSwitchType(kAdvertPosition);
  setupUI();
  requestSortList();
}

void SeriesResultViewController::setupUI() {
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  searchTextField_ = SeriesLists::makeSearchBar(*this, kPlaceholder, [weak] {
    if (auto self = lockAs<SeriesResultViewController>(weak)) self->searchPressBtn();
  });
  searchTextField_->setText(searchString_);
  SeriesLists::makeTable(
      *this,
      [weak] {
        if (auto self = lockAs<SeriesResultViewController>(weak)) self->loadNewData();
      },
      [weak] {
        if (auto self = lockAs<SeriesResultViewController>(weak)) self->loadMoreData();
      });
}

void SeriesResultViewController::viewWillDisappear(bool animated) {
  AdvertBaseViewController::viewWillDisappear(animated);
  if (searchTextField_) searchTextField_->resignFirstResponder();
}

void SeriesResultViewController::requestSortList() {
  const auto global = globalData();
  if (!global || !global->reqManager()) {
    stopRefreshing();
    return;
  }
  auto series = std::make_shared<TqnSort>();
  series->setName(searchString_);
  const std::uint64_t generation = ++generation_;
  requesting_ = true;
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  auto listener = TqnWaitingDialogTaskListener::listenerWithController(
      shared_from_this(), [weak, generation](const std::shared_ptr<QReqResultContext>& result) {
        const Rows content = SeriesLists::seriesOf(*result);
        auto self = lockAs<SeriesResultViewController>(weak);
        if (!self || generation != self->generation_) return;  // a later query is on its way
        self->requesting_ = false;
        self->pageRequestFinished(true);
        self->setupDatas(content);
      });
  listener->setFailedCallback([weak, generation](std::int64_t, const std::optional<std::string>&,
                                                 const std::shared_ptr<QReqResultContext>&) {
    auto self = lockAs<SeriesResultViewController>(weak);
    if (!self || generation != self->generation_) return;
    self->requesting_ = false;
    // The list and the empty picture stay; a failed pull-up asks for the same page next time.
    self->pageRequestFinished(false);
    self->stopRefreshing();
  });
  global->reqManager()->searchSuit(TqnReqManager::kSearch, series, requestPage(), kPageSize, listener);
}

void SeriesResultViewController::setupDatas(const Rows& content) {
  if (static_cast<std::int64_t>(content.size()) < firstPosition()) {
    displayDatas(content, content);
    return;
  }
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  loadAdverts(
      content,
      [weak, content](const Rows& merged) {
        if (auto self = lockAs<SeriesResultViewController>(weak)) self->displayDatas(merged, content);
      },
      [weak, content] {
        if (auto self = lockAs<SeriesResultViewController>(weak)) self->displayDatas(content, content);
      });
}

void SeriesResultViewController::displayDatas(const Rows& rows, const Rows& requestList) {
  setupDisplayDatas(rows);
  tableReload();
  if (static_cast<std::int64_t>(requestList.size()) < kPageSize) {
    if (const auto& footer = tableView()->refreshFooter()) footer->endRefreshingWithNoMoreData();
  }
  if (requestPage() == 0) tableView()->setContentOffset({0, -tableView()->contentInset().top}, false);
}

void SeriesResultViewController::tableReload() {
  if (dataSource().empty()) {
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
  searchString_ = text;
  loadNewData();
}

void SeriesResultViewController::loadNewData() {
  setRequestPage(0);
  resetPaging();
  if (const auto& footer = tableView()->refreshFooter()) footer->resetNoMoreData();
  requestSortList();
}

void SeriesResultViewController::loadMoreData() {
  if (requesting_) {
    // The page on its way comes first; this pull-up asks for nothing.
    stopRefreshing();
    return;
  }
  raisePageForLoadMore();
  requestSortList();
}

const std::shared_ptr<ui::ImageView>& SeriesResultViewController::noResultView() {
  if (!noResultView_) {
    noResultView_ = std::make_shared<ui::ImageView>(ui::Image::named("search_noresult"));
    noResultView_->setContentMode(ui::ContentMode::Center);
    noResultView_->setFrame(view()->bounds());
    view()->insertSubviewAbove(noResultView_, tableView());
  }
  return noResultView_;
}

bool SeriesResultViewController::textFieldShouldReturn(ui::TextField& textField) {
  textField.resignFirstResponder();
  return true;
}

int SeriesResultViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
  return static_cast<int>(dataSource().size());
}

std::shared_ptr<ui::TableViewCell> SeriesResultViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
  if (isAdvert(indexPath)) return createRelaxBaseCell(indexPath);
  auto cell = BaseTableViewCell::dequeueReusableCellWithTableView<SuitBookCell>(tableView);
  cell->setModel(std::dynamic_pointer_cast<TqnSort>(rowAt(indexPath)));
  return cell;
}

void SeriesResultViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                  const ui::IndexPath& indexPath) {
  tableView.deselectRow(indexPath, true);
  if (isAdvertClicked(indexPath)) return;
  SeriesOpening::openSeries(*this, rowAt(indexPath));
}

std::shared_ptr<ui::View> SeriesResultViewController::tableViewViewForHeaderInSection(ui::TableView&, int) {
  auto header = SeriesLists::makeHeader(kHeaderTitle, ui::Screen::size().width, view()->backgroundColor());
  header->setHidden(dataSource().empty());
  return header;
}
