/*
 * Shows three lists side by side in a horizontal pager under a row of tab buttons. viewDidLoad
 * builds the tabs and an empty pager; the first viewDidAppear adds the tables, wires their refresh
 * controls and requests the first list. A tab tap or a finished swipe goes through
 * judgeWithCurrentPage, which starts the loads of the other two. Replies update a list held by the
 * controller and reload the matching table, whose data source callbacks pick the list by the
 * table's tag.
 */
#include "features/feedback/MyAdviceViewController.h"

#include <cmath>

#include "app/models/ZoneReadingContext.h"
#include "app/views/ProgressHUDExtension.h"
#include "features/feedback/AdviceDetailViewController.h"
#include "features/feedback/FeedbackCell.h"
#include "features/feedback/FeedbackScreens.h"
#include "platform/ui/Animation.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "services/request/TqnReqManager.h"
#include "services/request/TqnWaitingDialogTaskListener.h"
#include "services/state/TqnGlobalData.h"

using FeedbackScreens::rgb;

namespace {

// The static cast holds because the weak pointers passed in all come from a
// MyAdviceViewController's own weak_from_this. The result is null once the controller is gone, so
// callers test it before use.
std::shared_ptr<MyAdviceViewController> lockMyAdvice(const std::weak_ptr<ui::Responder>& weak) {
  return std::static_pointer_cast<MyAdviceViewController>(weak.lock());
}

double screenWidth() { return ui::Screen::bounds().width(); }

// Stops both indicators, so one call serves a pull at the top and one at the bottom. The pinned
// table is given no footer, hence the null checks.
void endRefreshing(const std::shared_ptr<ui::TableView>& table) {
  if (!table) return;
  if (const auto& header = table->refreshHeader()) header->endRefreshing();
  if (const auto& footer = table->refreshFooter()) footer->endRefreshing();
}

}  // namespace

// ---- MyAdviceCell ----

MyAdviceCell::MyAdviceCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : BaseTableViewCell(style, std::move(reuseIdentifier)) {
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  logoView_ = std::make_shared<ui::ImageView>(ui::Rect{10, 16, 27, 13});
  descLabel_ = std::make_shared<ui::Label>();
  descLabel_->setTextColor(rgb(102, 102, 102));
  descLabel_->setFont(ui::Font::systemFont(13));
  // The logo ends at y 29 (16 + 13), so the time line runs from 39 to 54, clear of the separator
  // at 66.
  timeLabel_ = std::make_shared<ui::Label>(ui::Rect{11, logoView_->frame().maxY() + 10, 200, 15});
  timeLabel_->setFont(ui::Font::systemFont(10));
  timeLabel_->setTextColor(rgb(153, 153, 153));
  numsBtn_ = std::make_shared<ui::Button>();
  // The button only displays an icon and a number; with interaction off it does not take touches
  // meant for the row.
  numsBtn_->setUserInteractionEnabled(false);
  numsBtn_->setImage(ui::Image::named("feedback_comment_count"));
  numsBtn_->setTitleEdgeInsets({-1, 7, 0, 0});
  numsBtn_->titleLabel()->setFont(ui::Font::systemFont(12));
  numsBtn_->setTitleColor(rgb(153, 153, 153));
  // The grey band fills y 66 to 71, the bottom of the row. The height of 71 in
  // tableViewHeightForRowAtIndexPath depends on these numbers, so change them together.
  auto separator = std::make_shared<ui::View>(ui::Rect{0, 66, screenWidth(), 5});
  separator->setBackgroundColor(rgb(247, 247, 247));
  for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{logoView_, descLabel_, timeLabel_, numsBtn_, separator}) {
    contentView()->addSubview(view);
  }
}

// Fills the row from a model. A null model is stored but leaves the earlier texts and images
// standing. Since cells are reused, both kinds of row set the image, the text frame and the hidden
// state of the count, so these do not carry over from the previous row.
void MyAdviceCell::setModel(std::shared_ptr<TqnMyAdvice> model) {
  model_ = std::move(model);
  if (!model_) return;
  descLabel_->setText(model_->hasAdvice() ? model_->getAdvice() : "");
  timeLabel_->setText(model_->hasTime() ? model_->getTime() : "");
  const double x = logoView_->frame().maxX() + 7;
  // A missing source type counts as 0, which makes the row a post.
  const bool reply = model_->hasSourceType() && model_->getSourceType() != 0;
  numsBtn_->setHidden(reply);
  logoView_->setImage(ui::Image::named(reply ? "feedback_my_huifu" : "feedback_my_fabu"));
  if (reply) {
    descLabel_->setFrame({x, 14, screenWidth() - x - 5, 15.5});
  } else {
    // A post gives up 75 points for the count: at a screen width of 375, x is 44, the text is 251
    // wide and ends at 295, and the button runs from 300 to 370. A reply uses the full 326.
    descLabel_->setFrame({x, 14, screenWidth() - x - 5 - 75, 15.5});
    numsBtn_->setFrame({descLabel_->frame().maxX() + 5, descLabel_->frame().y() - 2, 70, 17});
    numsBtn_->setTitle(std::to_string(model_->hasCountNumber() ? model_->getCountNumber() : 0));
  }
}

// ---- MyAdviceViewController ----

void MyAdviceViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  // The flags are raised and the lists emptied together, because judgeWithCurrentPage starts a
  // load only while the flag is up and the list is empty.
  isFirstLoad_ = isCollectionFirstJude_ = isTopFirstJude_ = true;
  pageNum1_ = pageNum2_ = 0;
  myAdviceList_ = std::make_shared<TqnMyAdviceList>();
  collectionList_ = std::make_shared<TqnAdviceList>();
  topList_ = std::make_shared<TqnAdviceList>();
  setupStrip();
}

// Lays out the tab row and the pager below it. The tables are left for viewDidAppear, which sizes
// them from the pager's bounds.
void MyAdviceViewController::setupStrip() {
  const double w = view()->bounds().width();
  const double top = navigationBarHeight();
  const std::weak_ptr<ui::Responder> weak = weak_from_this();
  auto tabs = std::make_shared<ui::View>(ui::Rect{0, top, w, kTabHeight});
  tabs->setBackgroundColor(ui::Color::white());
  const char* titles[] = {"我的意见", "我的收藏", "置顶意见"};
  for (int i = 0; i < 3; ++i) {
    auto button = std::make_shared<ui::Button>(ui::Rect{w / 3 * i, 0, w / 3, kTabHeight});
    button->setTitle(std::string(titles[i]));
    button->setTitleColor(rgb(51, 51, 51));
    button->titleLabel()->setFont(ui::Font::systemFont(15));
    button->setTag(kFirstTabTag + i);
    // The handler holds the controller weakly: the controller's view owns the button and the
    // button its handler, so a strong pointer would form a cycle and keep the screen alive.
    button->addTarget(
        [weak, tag = kFirstTabTag + i](ui::Control&) {
          if (auto self = lockMyAdvice(weak)) self->scrollBtnDidClicked(tag);
        },
        ui::ControlEvent::TouchUpInside);
    tabs->addSubview(button);
  }
  // Added after the buttons so that it lies on top of them. Its width, a third of the row, is also
  // the step by which scrollViewDidScroll moves it.
  redLine_ = std::make_shared<ui::View>(ui::Rect{0, kTabHeight - 2, w / 3, 2});
  redLine_->setBackgroundColor(rgb(238, 69, 69));
  tabs->addSubview(redLine_);
  view()->addSubview(tabs);
  const double stripTop = top + kTabHeight;
  scrollTable_ = std::make_shared<ui::ScrollView>(ui::Rect{0, stripTop, w, view()->bounds().height() - stripTop});
  scrollTable_->setPagingEnabled(true);
  scrollTable_->setShowsHorizontalScrollIndicator(false);
  // The tables' delegate hears the strip too; it tells them apart.
  const std::shared_ptr<ui::ScrollViewDelegate> delegate =
      std::dynamic_pointer_cast<ui::TableViewDelegate>(shared_from_this());
  scrollTable_->setDelegate(delegate);
  view()->addSubview(scrollTable_);
}

void MyAdviceViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  // The view appears again when a detail screen is popped; the flag keeps the tables from being
  // built and the first list from being requested a second time.
  if (!isFirstLoad_) return;
  const double w = screenWidth();
  const ui::Size strip = scrollTable_->bounds().size;
  // Three pages wide; the height of 0 leaves vertical scrolling to the tables.
  scrollTable_->setContentSize({3 * w, 0});
  const std::weak_ptr<ui::Responder> weak = weak_from_this();
  for (int i = 0; i < 3; ++i) {
    auto table = std::make_shared<ui::TableView>(ui::Rect{i * w, 0, strip.width, strip.height});
    // The tags must be set before the lines below look the tables up with table(tag). Index i
    // gives 100, 101 and 102, in the order of the tabs.
    table->setTag(kOwnTable + i);
    table->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(shared_from_this()));
    table->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(shared_from_this()));
    table->setTableFooterView(std::make_shared<ui::View>());
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    scrollTable_->addSubview(table);
  }
  // The indicator is ended at once and does not wait for the reply. Page 0 tells the listener to
  // start a new list instead of appending.
  table(kOwnTable)->setRefreshHeader(ui::RefreshHeader::make([weak] {
    auto self = lockMyAdvice(weak);
    if (!self) return;
    endRefreshing(self->table(kOwnTable));
    self->pageNum1_ = 0;
    self->getAdviceUser();
  }));
  // The counter moves on before the request, so getAdviceUser asks for the next page. If that page
  // turns out empty or the request fails, the counter is handed to takePageBack.
  table(kOwnTable)->setRefreshFooter(ui::RefreshFooter::make(ui::RefreshFooterKind::Back, [weak] {
    auto self = lockMyAdvice(weak);
    if (!self) return;
    endRefreshing(self->table(kOwnTable));
    ++self->pageNum1_;
    self->getAdviceUser();
  }));
  table(kCollectedTable)->setRefreshHeader(ui::RefreshHeader::make([weak] {
    auto self = lockMyAdvice(weak);
    if (!self) return;
    endRefreshing(self->table(kCollectedTable));
    self->pageNum2_ = 0;
    self->getAdviceCollection();
  }));
  table(kCollectedTable)->setRefreshFooter(ui::RefreshFooter::make(ui::RefreshFooterKind::Back, [weak] {
    auto self = lockMyAdvice(weak);
    if (!self) return;
    endRefreshing(self->table(kCollectedTable));
    ++self->pageNum2_;
    self->getAdviceCollection();
  }));
  // The pinned list comes in one piece, so there is no page counter to reset and no footer to load
  // more.
  table(kTopTable)->setRefreshHeader(ui::RefreshHeader::make([weak] {
    auto self = lockMyAdvice(weak);
    if (!self) return;
    endRefreshing(self->table(kTopTable));
    self->getAdviceTop();
  }));
  getAdviceUser();
  isFirstLoad_ = false;
}

// Finds a table by its tag inside the pager. The result is null before setupStrip has made the
// pager and until viewDidAppear has added the tables.
std::shared_ptr<ui::TableView> MyAdviceViewController::table(int tag) const {
  return scrollTable_ ? std::dynamic_pointer_cast<ui::TableView>(scrollTable_->viewWithTag(tag)) : nullptr;
}

void MyAdviceViewController::reload(int tag) {
  if (auto t = table(tag)) t->reloadData();
}

// Requests the page in pageNum1_ and merges the reply into myAdviceList_. The page is copied into
// the listener, so the reply is judged by the page that was asked for even if the counter has
// moved since. Without global data or a request manager nothing is sent.
void MyAdviceViewController::getAdviceUser() {
  const auto global = globalData();
  if (!global || !global->reqManager()) return;
  const std::int64_t page = pageNum1_;
  auto listener = FeedbackScreens::listenerOf<MyAdviceViewController>(
      *this, [page](MyAdviceViewController& self, const std::shared_ptr<QReqResultContext>& result) {
        auto list = result->hasArg(0) ? result->getModelArg(0, std::make_shared<TqnMyAdviceList>()) : nullptr;
        const bool empty = !list || list->size() == 0;
        // Tested before the list is replaced, so an empty reply leaves existing rows in place.
        // With no rows held, it falls through and reloads an empty table.
        if (empty && self.myAdviceList_->size() > 0) {
          ProgressHUDExtension::showOnlyText(FeedbackScreens::kNoMoreText);
          FeedbackScreens::takePageBack(self.pageNum1_, page);
          return;
        }
        // Page 0 begins a new list, so a refresh replaces the rows; later pages are appended.
        if (page == 0) self.myAdviceList_ = std::make_shared<TqnMyAdviceList>();
        if (list) self.myAdviceList_->addAll(*list);
        self.reload(kOwnTable);
      });
  FeedbackScreens::takePageBackOnFailure(*listener, *this, &MyAdviceViewController::pageNum1_, page);
  global->reqManager()->getAdviceUserWithID(TqnStoredUser::userId(), TqnReqManager::kHttp,
                                            FeedbackScreens::kPageSize, page, listener);
}

void MyAdviceViewController::getAdviceCollection() {
  const auto global = globalData();
  if (!global || !global->reqManager()) return;
  const std::int64_t page = pageNum2_;
  auto listener = FeedbackScreens::listenerOf<MyAdviceViewController>(
      *this, [page](MyAdviceViewController& self, const std::shared_ptr<QReqResultContext>& result) {
        auto list = result->hasArg(0) ? result->getModelArg(0, std::make_shared<TqnAdviceList>()) : nullptr;
        // Replacing the list comes before the size test, so an empty page 0 passes it and clears
        // the table. If 20 rows are held and page 1 comes back empty, the size is still 20, and
        // the else branch shows the notice and takes the page back.
        if (page == 0) self.collectionList_ = std::make_shared<TqnAdviceList>();
        const bool empty = !list || list->size() == 0;
        if (self.collectionList_->size() == 0 || !empty) {
          if (list) self.collectionList_->addAll(*list);
          self.reload(kCollectedTable);
        } else {
          ProgressHUDExtension::showOnlyText(FeedbackScreens::kNoMoreText);
          FeedbackScreens::takePageBack(self.pageNum2_, page);
        }
      });
  FeedbackScreens::takePageBackOnFailure(*listener, *this, &MyAdviceViewController::pageNum2_, page);
  global->reqManager()->getAdviceCollectionWithID(TqnStoredUser::userId(), FeedbackScreens::kPageSize, page,
                                                  TqnReqManager::kHttp, listener);
}

void MyAdviceViewController::getAdviceTop() {
  const auto global = globalData();
  if (!global || !global->reqManager()) return;
  auto listener = FeedbackScreens::listenerOf<MyAdviceViewController>(
      *this, [](MyAdviceViewController& self, const std::shared_ptr<QReqResultContext>& result) {
        auto list = result->hasArg(0) ? result->getModelArg(0, std::make_shared<TqnAdviceList>()) : nullptr;
        // A missing reply becomes an empty list, because the row callbacks dereference topList_
        // without a check.
        self.topList_ = list ? list : std::make_shared<TqnAdviceList>();
        self.reload(kTopTable);
      });
  global->reqManager()->getAdviceTopWithID(TqnStoredUser::userId(), TqnReqManager::kHttp, listener);
}

// The load is started here because the jump is not a swipe that decelerates. Tag 1002 gives page 2
// and, at a width of 375, offset 750. The first tab is left out, since viewDidAppear requests its
// list.
void MyAdviceViewController::scrollBtnDidClicked(int tag) {
  if (tag != kFirstTabTag) judgeWithCurrentPage(tag - kFirstTabTag);
  scrollTable_->setContentOffset({(tag - kFirstTabTag) * screenWidth(), 0});
}

// Starts the first load of page 1 or 2. The flag drops as soon as the load is started, so coming
// back to an empty tab does not ask again; from then on the refresh controls do the loading. Page
// 0 matches neither branch.
void MyAdviceViewController::judgeWithCurrentPage(int page) {
  if (page == 1 && collectionList_->size() == 0 && isCollectionFirstJude_) {
    getAdviceCollection();
    isCollectionFirstJude_ = false;
  } else if (page == 2 && topList_->size() == 0 && isTopFirstJude_) {
    getAdviceTop();
    isTopFirstJude_ = false;
  }
}

void MyAdviceViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
  // The tables report their own scrolling to this delegate too, and their offsets must not move
  // the line.
  if (&scrollView != scrollTable_.get()) return;
  const double w = screenWidth();
  // Rounds to the nearest page, switching at the halfway point. With w at 375, offset 187 gives
  // just under 1 and so page 0, while 200 gives 1.03 and so page 1.
  const int d = static_cast<int>(std::trunc((scrollView.contentOffset().x - 0.5 * w) / w + 1));
  if (d == lineStep_) return;
  lineStep_ = d;
  // The shift counts from the line's original frame, not from where it stands now: at a width of
  // 375, page 2 gives 2 * 125 = 250.
  const double shift = d * redLine_->bounds().width();
  ui::animate(0.25, [&] { redLine_->setTransform(ui::AffineTransform::translation(shift, 0)); });
}

void MyAdviceViewController::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
  if (&scrollView != scrollTable_.get()) return;
  const double w = screenWidth();
  // Less than one page width means the first tab, which has no deferred load. At rest on 375 the
  // formula below gives 1.5 and so page 1; on 750 it gives 2.5 and so page 2.
  if (scrollView.contentOffset().x < w) return;
  judgeWithCurrentPage(static_cast<int>(std::trunc((scrollView.contentOffset().x - 0.5 * w) / w + 1)));
}

int MyAdviceViewController::tableViewNumberOfRowsInSection(ui::TableView& tableView, int) {
  switch (tableView.tag()) {
    case kOwnTable:
      return static_cast<int>(myAdviceList_->size());
    case kCollectedTable:
      return static_cast<int>(collectionList_->size());
    default:
      return static_cast<int>(topList_->size());
  }
}

std::shared_ptr<ui::TableViewCell> MyAdviceViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
  const auto row = static_cast<std::size_t>(indexPath.row);
  // The own list has its own model and cell class; the other two tables share TqnAdvice and
  // FeedbackCell.
  if (tableView.tag() == kOwnTable) {
    auto cell = BaseTableViewCell::dequeueReusableCellWithTableView<MyAdviceCell>(tableView);
    cell->setModel(myAdviceList_->getAs<TqnMyAdvice>(row));
    return cell;
  }
  auto cell = BaseTableViewCell::dequeueReusableCellWithTableView<FeedbackCell>(tableView);
  const auto& list = tableView.tag() == kTopTable ? topList_ : collectionList_;
  cell->setModel(list->getAs<TqnAdvice>(row));
  return cell;
}

void MyAdviceViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                              const ui::IndexPath& indexPath) {
  tableView.deselectRow(indexPath, true);
  // A tap on an own row ends with the deselection and opens no detail screen.
  if (tableView.tag() == kOwnTable) return;
  const auto& list = tableView.tag() == kTopTable ? topList_ : collectionList_;
  const auto row = static_cast<std::size_t>(indexPath.row);
  if (row >= list->size()) return;
  auto thread = std::make_shared<AdviceDetailViewController>();
  thread->setAdvice(list->getAs<TqnAdvice>(row));
  if (auto navigation = navigationController()) navigation->pushViewController(thread, true);
}

std::optional<double> MyAdviceViewController::tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                                             const ui::IndexPath&) {
  return tableView.tag() == kOwnTable ? 71 : 131;
}
