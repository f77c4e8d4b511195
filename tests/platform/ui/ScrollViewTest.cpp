#include <gtest/gtest.h>

#include "platform/ui/ScrollView.h"
#include "tests/platform/ui/ScrollFixture.h"

namespace scroll_view_test {

using namespace scrolltest;
using touchtest::Fingers;
using ui::Point;
using ui::Rect;
using ui::ScrollView;
using Strings = std::vector<std::string>;

class ScrollViewTest : public testing::Test {
 protected:
  ScrollViewTest() {
    scroll_ = std::make_shared<ScrollView>(Rect{0, 0, 320, 568});
    scroll_->setDelegate(log_);
    f_.window()->addSubview(scroll_);
  }

  Fingers f_;
  std::shared_ptr<ScrollLog> log_ = std::make_shared<ScrollLog>();
  std::shared_ptr<ScrollView> scroll_;
};

TEST_F(ScrollViewTest, PagedDragSnapsToTheNearerPageOrFollowsAThrow) {
  struct Case {
    double fraction;  // of a page, dragged towards the next one
    bool rest;
    double page;
  } cases[] = {
      {0.4, true, 0},   // 40 % past the boundary: back
      {0.6, true, 1},   // 60 %: forward
      {0.2, false, 1},  // a short quick throw still turns the page
      {-0.6, true, 0},  // pulling back beyond the first page bounces home
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fraction);
    scroll_->setContentOffset({0, 0});
    scroll_->setContentSize({320 * 3, 568});
    scroll_->setPagingEnabled(true);
    log_->events.clear();
    drag(f_, {300, 300}, {-320 * c.fraction, 0}, c.rest, c.rest ? 10 : 4);
    EXPECT_FALSE(scroll_->isDragging());
    EXPECT_TRUE(scroll_->isDecelerating());
    f_.wait(1s);
    EXPECT_FALSE(scroll_->isDecelerating());
    EXPECT_EQ(scroll_->contentOffset(), (Point{320 * c.page, 0}));
    EXPECT_EQ(log_->milestones(), (Strings{"begin drag", "end drag 1", "end decel"}));
  }
}

TEST_F(ScrollViewTest, PagedThrowMovesOnePageAtMost) {
  scroll_->setContentSize({320 * 5, 568});
  scroll_->setPagingEnabled(true);
  drag(f_, {310, 300}, {-300, 0}, false, 2);  // very fast, nearly a page
  f_.wait(1s);
  EXPECT_EQ(scroll_->contentOffset(), (Point{320, 0}));
}

TEST_F(ScrollViewTest, AnimatedOffsetReportsEveryFrameThenTheEnd) {
  scroll_->setContentSize({320, 2000});
  scroll_->setContentOffset({0, 300}, true);
  EXPECT_TRUE(log_->events.empty()) << "nothing happens inside the call";
  f_.wait(16ms);
  ASSERT_EQ(log_->events.size(), 1u);
  f_.wait(1s);
  ASSERT_EQ(log_->events.back(), "end anim");
  EXPECT_EQ(std::count(log_->events.begin(), log_->events.end(), "end anim"), 1);
  // 60 frames a second over 0.3 s, rising steadily and landing exactly on the target.
  ASSERT_EQ(log_->offsets.size(), 19u);
  for (std::size_t i = 1; i < log_->offsets.size(); ++i)
    EXPECT_GT(log_->offsets[i].y, log_->offsets[i - 1].y);
  EXPECT_EQ(log_->offsets.back(), (Point{0, 300}));
  EXPECT_EQ(scroll_->contentOffset(), (Point{0, 300}));
}

TEST_F(ScrollViewTest, NewAnimationOrDragReplacesARunningOne) {
  scroll_->setContentSize({320, 2000});
  scroll_->setContentOffset({0, 300}, true);
  f_.wait(100ms);
  scroll_->setContentOffset({0, 100}, true);
  f_.wait(1s);
  EXPECT_EQ(scroll_->contentOffset(), (Point{0, 100}));
  EXPECT_EQ(log_->milestones(), (Strings{"end anim"}));

  log_->events.clear();
  scroll_->setContentOffset({0, 900}, true);
  f_.wait(50ms);
  drag(f_, {100, 300}, {0, -50}, true);  // the finger stops it where it is
  f_.wait(1s);
  EXPECT_LT(scroll_->contentOffset().y, 900);
  EXPECT_EQ(log_->milestones(), (Strings{"begin drag", "end drag 0"}));
}

TEST_F(ScrollViewTest, ThrowDeceleratesOnTheClockAndStaysInRange) {
  scroll_->setContentSize({320, 5000});
  drag(f_, {100, 500}, {0, -200}, false, 5);
  double released = scroll_->contentOffset().y;
  EXPECT_TRUE(scroll_->isDecelerating());
  f_.wait(100ms);
  EXPECT_GT(scroll_->contentOffset().y, released);
  f_.wait(10s);
  EXPECT_FALSE(scroll_->isDecelerating());
  EXPECT_EQ(log_->milestones(), (Strings{"begin drag", "end drag 1", "end decel"}));
  EXPECT_LE(scroll_->contentOffset().y, 5000 - 568);

  // Dragged past the top it bounces back to the start.
  scroll_->setContentOffset({0, 0});
  drag(f_, {100, 100}, {0, 200}, true);
  EXPECT_LT(scroll_->contentOffset().y, -50);
  f_.wait(2s);
  EXPECT_EQ(scroll_->contentOffset(), (Point{0, 0}));
}

TEST_F(ScrollViewTest, DragFollowsOnlyScrollableAxesAndNeedsScrollEnabled) {
  scroll_->setContentSize({320 * 3, 0});  // the pager's shape: no height
  drag(f_, {300, 300}, {-100, -80}, true);
  EXPECT_EQ(scroll_->contentOffset().y, 0);
  EXPECT_EQ(scroll_->contentOffset().x, 100);

  scroll_->setContentOffset({0, 0});
  scroll_->setScrollEnabled(false);
  log_->events.clear();
  drag(f_, {300, 300}, {-100, 0}, true);
  EXPECT_EQ(scroll_->contentOffset(), (Point{0, 0}));
  EXPECT_TRUE(log_->events.empty());
}

class ZoomTest : public ScrollViewTest {
 protected:
  ZoomTest() {
    log_->zoomView = std::make_shared<ui::View>(Rect{0, 0, 320, 568});
    scroll_->addSubview(log_->zoomView);
    scroll_->setMinimumZoomScale(1);
    scroll_->setMaximumZoomScale(3);
  }
};

TEST_F(ZoomTest, PinchStaysWithinTheZoomBounds) {
  f_.pinch({160, 284}, 50, 400);
  EXPECT_DOUBLE_EQ(scroll_->zoomScale(), 3);
  EXPECT_EQ(scroll_->contentSize(), (ui::Size{960, 1704}));
  EXPECT_EQ(log_->zoomView->frame(), (Rect{0, 0, 960, 1704}));
  EXPECT_EQ(log_->milestones().back(), "end zoom 3");
  // The point between the fingers stays under them.
  EXPECT_NEAR(scroll_->contentOffset().x, 160 * 3 - 160, 1);

  f_.pinch({160, 284}, 300, 20);
  EXPECT_DOUBLE_EQ(scroll_->zoomScale(), 1);
  EXPECT_EQ(scroll_->contentOffset(), (Point{0, 0}));

  for (double asked : {10.0, 0.1, 2.0}) {
    scroll_->setZoomScale(asked);
    EXPECT_GE(scroll_->zoomScale(), 1);
    EXPECT_LE(scroll_->zoomScale(), 3);
  }
  EXPECT_DOUBLE_EQ(scroll_->zoomScale(), 2);
}

TEST_F(ZoomTest, ZoomToRectCentresItAnimatedOnTheClock) {
  scroll_->zoomToRect({100, 200, 80, 80}, true);
  EXPECT_DOUBLE_EQ(scroll_->zoomScale(), 1);
  f_.wait(1s);
  EXPECT_DOUBLE_EQ(scroll_->zoomScale(), 3);  // 4x asked, 3x allowed
  EXPECT_EQ(scroll_->contentOffset(), (Point{140 * 3 - 160, 240 * 3 - 284}));
  EXPECT_EQ(log_->milestones(), (Strings{"end zoom 3"}));
}

TEST_F(ZoomTest, WithoutAZoomingViewNothingZooms) {
  log_->zoomView = nullptr;
  f_.pinch({160, 284}, 50, 200);
  scroll_->setZoomScale(2);
  EXPECT_DOUBLE_EQ(scroll_->zoomScale(), 1);
}

// A zoomable page inside a horizontal pager, as the answer reader has it.
TEST(NestedScrollTest, InnerPageScrollsToItsEdgeThenThePagerTurns) {
  Fingers f;
  auto pager = std::make_shared<ScrollView>(Rect{0, 0, 320, 568});
  pager->setContentSize({320 * 3, 0});
  pager->setPagingEnabled(true);
  auto pagerLog = std::make_shared<ScrollLog>();
  pager->setDelegate(pagerLog);
  f.window()->addSubview(pager);
  auto page = std::make_shared<ScrollView>(Rect{0, 0, 320, 568});
  auto pageLog = std::make_shared<ScrollLog>();
  pageLog->zoomView = std::make_shared<ui::View>(Rect{0, 0, 320, 568});
  page->addSubview(pageLog->zoomView);
  page->setDelegate(pageLog);
  page->setMaximumZoomScale(3);
  page->setBouncesZoom(false);
  pager->addSubview(page);

  // Not zoomed: the page cannot move, so the pager takes the drag.
  drag(f, {300, 300}, {-200, 0}, true);
  f.wait(1s);
  EXPECT_EQ(pager->contentOffset(), (Point{320, 0}));
  pager->setContentOffset({0, 0});

  // Zoomed: the page scrolls while it can; the pager stays.
  page->setZoomScale(2);
  page->setContentOffset({0, 0});
  drag(f, {300, 300}, {-200, 0}, true);
  f.wait(1s);
  EXPECT_EQ(page->contentOffset().x, 200);
  EXPECT_EQ(pager->contentOffset(), (Point{0, 0}));

  // At its right edge the page gives the drag to the pager.
  page->setContentOffset({320, 0});
  drag(f, {300, 300}, {-200, 0}, true);
  f.wait(1s);
  EXPECT_EQ(page->contentOffset().x, 320);
  EXPECT_EQ(pager->contentOffset(), (Point{320, 0}));
}

// A view that makes its pager and pages in its own constructor, as the
// reader's page area does: the pager's superview is not yet held by anyone
// when the pager joins it, and the pager must still take drags.
class PageArea : public ui::View {
 public:
  PageArea() : ui::View(Rect{0, 0, 320, 568}), pager(std::make_shared<ScrollView>(Rect{0, 0, 320, 568})) {
    pager->setContentSize({320 * 3, 0});
    pager->setPagingEnabled(true);
    addSubview(pager);
    page = std::make_shared<ScrollView>(Rect{0, 0, 320, 568});
    pager->addSubview(page);
  }
  std::shared_ptr<ScrollView> pager;
  std::shared_ptr<ScrollView> page;
};

TEST(NestedScrollTest, APagerMadeInItsOwnersConstructorTakesDrags) {
  Fingers f;
  auto area = std::make_shared<PageArea>();
  f.window()->addSubview(area);
  EXPECT_EQ(area->pager->panGestureRecognizer()->view(), area->pager);
  drag(f, {300, 300}, {-200, 0}, true);
  f.wait(1s);
  EXPECT_EQ(area->pager->contentOffset(), (Point{320, 0}));
}

}  // namespace scroll_view_test

namespace scroll_view_test {

// Offset observers hear every change at once, in the order added, before the
// delegate; one removed while the others are told hears nothing more.
TEST_F(ScrollViewTest, OffsetObserversHearEveryChangeAtOnce) {
  scroll_->setContentSize({320, 2000});
  std::vector<std::string> heard;
  ScrollView::ObserverToken second = 0;
  const auto first = scroll_->addOffsetObserver([&](Point p) {
    heard.push_back("a " + std::to_string(static_cast<int>(p.y)) + " delegate saw " +
                    std::to_string(log_->offsets.size()));
    scroll_->removeOffsetObserver(second);
  });
  second = scroll_->addOffsetObserver([&](Point p) { heard.push_back("b " + std::to_string(static_cast<int>(p.y))); });
  scroll_->setContentOffset({0, 40});
  EXPECT_EQ(heard, (Strings{"a 40 delegate saw 0"}));
  scroll_->setContentOffset({0, 40});  // no change, nothing told
  scroll_->setContentOffset({0, 300}, true);
  f_.wait(1s);
  EXPECT_EQ(heard.size(), 1u + 19u) << "every frame of the animation";
  EXPECT_EQ(heard.back(), "a 300 delegate saw " + std::to_string(log_->offsets.size() - 1));
  scroll_->removeOffsetObserver(first);
  scroll_->setContentOffset({0, 10});
  EXPECT_EQ(heard.size(), 20u);
  EXPECT_EQ(scroll_->offsetObserverCount(), 0u);
}

}  // namespace scroll_view_test
