/*
 * Drags a table view with pull-to-refresh headers and load-more footers and checks when their
 * callbacks fire and where the list comes to rest. The fixture puts one table in the driver's
 * window. Each test attaches a header or footer, pulls the table, then reads the counters, the
 * component's state, and the table's inset and offset. A callback that does not end its own
 * refresh leaves it running until the test calls an end method. Changes to the rows reach the
 * table through reloadData().
 */
#include <gtest/gtest.h>

#include "platform/ui/RefreshControl.h"
#include "platform/ui/TableView.h"
#include "tests/support/Driver.h"

namespace refresh_test {

using namespace std::chrono_literals;
using ui::Point;
using ui::Rect;
using ui::RefreshFooter;
using ui::RefreshFooterKind;
using ui::RefreshHeader;
using ui::TableView;
using ui::testing::byView;
using State = ui::RefreshComponent::State;

struct Rows : ui::TableViewDataSource {
  // One entry per section, holding its row count: {30} is one section of 30 rows, {0, 0} two empty
  // sections.
  std::vector<int> rows{30};
  int numberOfSectionsInTableView(TableView&) override { return static_cast<int>(rows.size()); }
  int tableViewNumberOfRowsInSection(TableView&, int s) override { return rows[static_cast<std::size_t>(s)]; }
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(TableView& t,
                                                                    const ui::IndexPath& ip) override {
    return t.dequeueReusableCell("cell", ip);
  }
};

class RefreshTest : public testing::Test {
 protected:
  RefreshTest() {
    table_ = std::make_shared<TableView>(Rect{0, 0, 320, 568});
    // The data source dequeues under "cell", so the class is registered before the first reload.
    table_->registerClass<ui::TableViewCell>("cell");
    table_->setDataSource(rows_);
    d_.window()->addSubview(table_);
    table_->reloadData();
  }
  std::shared_ptr<RefreshFooter> addFooter(RefreshFooterKind kind) {
    // The callback captures the fixture, so the counter is shared by every footer a test adds.
    auto footer = RefreshFooter::make(kind, [this] { ++loads_; });
    table_->setRefreshFooter(footer);
    return footer;
  }
  // Jumps there without a drag, so the next pull starts exactly at the end.
  void toBottom() { table_->setContentOffset(table_->maximumContentOffset()); }

  ui::testing::Driver d_;
  std::shared_ptr<Rows> rows_ = std::make_shared<Rows>();
  std::shared_ptr<TableView> table_;
  int refreshes_ = 0;
  int loads_ = 0;
};

TEST_F(RefreshTest, PullingDownPastTheHeaderRefreshesUntilEnded) {
  auto header = RefreshHeader::make([this] { ++refreshes_; });
  table_->setRefreshHeader(header);
  EXPECT_EQ(header->frame(), (Rect{0, -RefreshHeader::kHeight, 320, RefreshHeader::kHeight}));

  d_.pullDown(byView(table_), 60);  // half of it shows: not far enough
  EXPECT_EQ(refreshes_, 0);
  EXPECT_EQ(table_->contentOffset(), (Point{0, 0}));

  d_.pullDown(byView(table_), 200);
  EXPECT_EQ(refreshes_, 1);
  EXPECT_TRUE(header->isRefreshing());
  EXPECT_EQ(table_->contentInset().top, RefreshHeader::kHeight);
  EXPECT_EQ(table_->contentOffset(), (Point{0, -RefreshHeader::kHeight}));  // it stays in view
  d_.pullDown(byView(table_), 200);
  EXPECT_EQ(refreshes_, 1) << "no second refresh while one runs";

  bool ended = false;
  // State, inset and offset are back before the call returns; the completion callback waits until
  // the clock has moved by the animation's duration.
  header->endRefreshing([&] { ended = true; });
  EXPECT_EQ(header->state(), State::Idle);
  EXPECT_EQ(table_->contentInset().top, 0);
  EXPECT_EQ(table_->contentOffset(), (Point{0, 0}));
  EXPECT_FALSE(ended);
  d_.advance(RefreshHeader::kAnimationDuration);
  EXPECT_TRUE(ended);
}

TEST_F(RefreshTest, HeaderThatEndsInItsOwnCallbackSpringsBack) {
  // Declared before make() because the callback captures the variable by reference and uses it
  // once the pull fires.
  std::shared_ptr<RefreshHeader> header;
  header = RefreshHeader::make([&] {
    ++refreshes_;
    header->endRefreshing();
  });
  table_->setRefreshHeader(header);
  d_.pullDown(byView(table_), 200);
  EXPECT_EQ(refreshes_, 1);
  EXPECT_EQ(table_->contentOffset(), (Point{0, 0}));
  EXPECT_EQ(table_->contentInset().top, 0);

  // Begun from code, it scrolls itself into view.
  header->setRefreshingCallback([&] { ++refreshes_; });
  // The replacement callback does not end the refresh, so the header is still held in view after a
  // second.
  header->beginRefreshing();
  d_.advance(1s);
  EXPECT_EQ(refreshes_, 2);
  EXPECT_EQ(table_->contentOffset(), (Point{0, -RefreshHeader::kHeight}));
}

TEST_F(RefreshTest, AutoFooterLoadsAtTheEndUntilNoMoreData) {
  auto footer = addFooter(RefreshFooterKind::Auto);
  EXPECT_FALSE(footer->isHidden());
  EXPECT_EQ(table_->contentInset().bottom, RefreshFooter::kHeight);
  EXPECT_EQ(footer->frame().y(), 30 * 44);

  // 30 rows of 44 end at 1320; a 400 pull brings the view's lower edge to at most 400 + 568 = 968.
  d_.pullUp(byView(table_), 400);
  EXPECT_EQ(loads_, 0) << "the footer is not in view yet";
  // Pulling goes on after the footer is reached, yet a load in progress is not started again.
  for (int i = 0; i < 3; ++i) d_.pullUp(byView(table_), 400);
  EXPECT_EQ(loads_, 1);
  EXPECT_TRUE(footer->isRefreshing());

  footer->endRefreshingWithNoMoreData();
  EXPECT_EQ(footer->state(), State::NoMoreData);
  d_.pullUp(byView(table_), 300);
  EXPECT_EQ(loads_, 1);

  // Pulls are ignored in NoMoreData, so the state must return to Idle before one can load again.
  footer->resetNoMoreData();
  EXPECT_EQ(footer->state(), State::Idle);
  d_.pullUp(byView(table_), 300);
  EXPECT_EQ(loads_, 2);

  // More rows: the footer moves below them.
  footer->endRefreshing();
  rows_->rows = {40};
  table_->reloadData();
  EXPECT_EQ(footer->frame().y(), 40 * 44);
}

TEST_F(RefreshTest, SpringBackFooterShowsOnlyWhenPulledPastTheEnd) {
  auto footer = addFooter(RefreshFooterKind::Back);
  EXPECT_EQ(table_->contentInset().bottom, 0);
  toBottom();
  // Taken before any load: 1320 - 568 = 752, the resting offset that later checks compare with.
  double end = table_->contentOffset().y;

  d_.pullUp(byView(table_), 60);
  EXPECT_EQ(loads_, 0);
  EXPECT_EQ(table_->contentOffset().y, end);

  d_.pullUp(byView(table_), 200);
  EXPECT_EQ(loads_, 1);
  EXPECT_EQ(table_->contentOffset().y, end + RefreshFooter::kHeight);
  footer->endRefreshing();
  EXPECT_EQ(table_->contentOffset().y, end) << "springs back without new rows";

  // New rows appended while loading take the footer's place instead.
  d_.pullUp(byView(table_), 200);
  EXPECT_EQ(loads_, 2);
  rows_->rows = {40};
  // Reloaded before the refresh ends, so the footer finds longer content: 40 rows allow offsets up
  // to 1760 - 568 = 1192, and the list can stay where it is.
  table_->reloadData();
  footer->endRefreshing();
  EXPECT_EQ(table_->contentOffset().y, end + RefreshFooter::kHeight);
  EXPECT_EQ(table_->contentInset().bottom, 0);
}

TEST_F(RefreshTest, ShortListLoadsMoreOnAnyPullUp) {
  // Three rows are 132 high in a 568 view, so there is nothing to scroll and the list rests at
  // zero.
  rows_->rows = {3};
  table_->reloadData();
  for (auto kind : {RefreshFooterKind::Auto, RefreshFooterKind::Back}) {
    // Reset so that each footer kind is counted alone.
    loads_ = 0;
    auto footer = addFooter(kind);
    d_.pullUp(byView(table_), 200);
    EXPECT_EQ(loads_, 1);
    footer->endRefreshing();
    d_.advance(1s);
    EXPECT_EQ(table_->contentOffset(), (Point{0, 0}));
    table_->setRefreshFooter(nullptr);
  }
}

TEST_F(RefreshTest, FooterHidesOnAnEmptyListAndTheCountHookCanCountSections) {
  rows_->rows = {0, 0};
  table_->reloadData();
  auto footer = addFooter(RefreshFooterKind::Auto);
  EXPECT_TRUE(footer->isHidden());
  EXPECT_EQ(table_->contentInset().bottom, 0);
  d_.pullUp(byView(table_), 200);
  EXPECT_EQ(loads_, 0);

  // The app's count: rows, plus sections on lists that ask for it.
  auto previous = RefreshFooter::setDataCountHook([](const ui::ScrollView& sv) {
    // Starts from ownDataCount() because dataCount() returns the hook's result and would lead back
    // here.
    return RefreshFooter::ownDataCount(sv) +
           (sv.totalDataCountContainsSectionCount() ? sv.dataSectionCount() : 0);
  });
  // The hook alone changes nothing: with the flag off the count is still 0 + 0.
  table_->reloadData();
  EXPECT_TRUE(footer->isHidden());
  // Now the count is 0 rows + 2 sections = 2, and the reload shows the footer.
  table_->setTotalDataCountContainsSectionCount(true);
  table_->reloadData();
  EXPECT_EQ(RefreshFooter::dataCount(*table_), 2);
  EXPECT_FALSE(footer->isHidden());
  EXPECT_EQ(table_->contentInset().bottom, RefreshFooter::kHeight);
  // The hook is static and outlives this test, so the previous one is put back. The flag stays on,
  // yet the empty sections no longer count.
  RefreshFooter::setDataCountHook(previous);

  rows_->rows = {0, 0};
  table_->reloadData();
  EXPECT_TRUE(footer->isHidden());
  EXPECT_EQ(table_->contentInset().bottom, 0);
}

}  // namespace refresh_test
