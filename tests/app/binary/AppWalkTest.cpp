// The application's binary against the demo server on a virtual display,
// driven through its window as a person drives it: pointer events the X
// server makes itself (XTest), and pictures of what the window shows, read
// back from the server. A first launch: the guide, swiped through page by
// page; a tap on its last page opens the tabs; the search tab fills from the
// demo catalogue; its first recommended answer opens in the reader, under the
// first reading's reminder until a tap; a tap on the right third turns the
// page, one in the middle hides the bars and another shows them; back
// returns to the search tab. Then a second launch on the same data folder
// opens on the tabs. The pictures go into the build's screenshot folder
// (TQN_SCREENSHOT_DIR overrides it): run-guide.png, run-tabs.png,
// run-search-tab.png, run-reader-reminder.png, run-reader.png,
// run-reader-next-page.png, run-reader-bars-hidden.png, run-back.png and
// run-restart.png.

#include "tests/app/binary/AppWindowFixture.h"

namespace app_walk_test {

using namespace windowtest;

class AppWalkTest : public AppWindowFixture {
 protected:
  void SetUp() override {
    AppWindowFixture::SetUp();
    if (!HasFatalFailure()) startApp();
  }
};

TEST_F(AppWalkTest, AFirstLaunchThroughTheGuideAndTheReaderThenASecondLaunch) {
  const auto first = guidePage(1);
  ASSERT_TRUE(first);
  // A sanitized binary on a busy machine may take long over its first frame.
  ASSERT_TRUE(waitForPicture(first, kFirstFramePatience)) << "the first guide page never showed";
  const auto guide = shot();
  ASSERT_TRUE(guide);
  EXPECT_EQ(guide->pixelWidth(), 640);
  EXPECT_EQ(guide->pixelHeight(), 1136);
  save(guide, "run-guide");

  for (int page = 2; page <= kGuidePages; ++page) {
    swipeLeft();
    const auto next = guidePage(page);
    ASSERT_TRUE(next);
    ASSERT_TRUE(waitForPicture(next)) << "guide page " << page << " never showed";
  }
  const auto last = shot();
  tap(320, 700);
  const auto tabs = waitForNewSteadyPicture(last);
  ASSERT_TRUE(tabs) << "the tabs never settled after the guide";
  for (int page = 1; page <= kGuidePages; ++page) {
    EXPECT_GT(difference(*tabs, *guidePage(page)), 0.2) << "still guide page " << page;
  }
  save(tabs, "run-tabs");

  // The search tab (the second of four on the bar) fills from the demo catalogue.
  tap(240, 1090);
  const auto search = waitForNewSteadyPicture(tabs);
  ASSERT_TRUE(search) << "the search tab never settled";
  save(search, "run-search-tab");

  // The first recommended answer opens in the reader, its pages fetched
  // from the demo server's signed picture addresses; a first reading shows
  // where taps turn the pages, over everything, until a tap.
  tap(320, 560);
  const auto reminder = waitForNewSteadyPicture(search);
  ASSERT_TRUE(reminder) << "the reader never settled";
  save(reminder, "run-reader-reminder");
  EXPECT_LT(brightness(*reminder, kPageArea), 0.5) << "no reminder over the first reading";
  tap(320, 600);
  const auto reader = waitForNewSteadyPicture(reminder);
  ASSERT_TRUE(reader) << "the reminder stayed";
  EXPECT_GT(brightness(*reader, kPageArea), 0.7);
  EXPECT_EQ(markedPage(*reader), 1);
  save(reader, "run-reader");

  // A tap on the right third turns to page 2: the strip marks it.
  tap(580, 600);
  const auto second = waitForNewSteadyPicture(reader, 0.01);
  ASSERT_TRUE(second) << "no page turn";
  EXPECT_EQ(markedPage(*second), 2);
  save(second, "run-reader-next-page");

  // A tap in the middle hides the bars (and the status bar); another shows them.
  tap(320, 600);
  const auto bare = waitForNewSteadyPicture(second, 0.05);
  ASSERT_TRUE(bare) << "the bars stayed";
  EXPECT_TRUE(statusBarShown(*second));
  EXPECT_FALSE(statusBarShown(*bare));
  save(bare, "run-reader-bars-hidden");
  tap(320, 600);
  ASSERT_TRUE(waitForPicture(second)) << "the bars did not come back";

  // Back: the search tab as it was left.
  tap(50, 84);
  ASSERT_TRUE(waitForPicture(search)) << "back did not return to the search tab";
  save(shot(), "run-back");

  // A second launch on the same data folder goes straight to the tabs.
  ASSERT_NO_FATAL_FAILURE(stopApp());
  ASSERT_NO_FATAL_FAILURE(startApp());
  // Its bars as the first launch left them (the banner between them turns
  // by itself); with no input, so no guide came first.
  Picture again;
  ASSERT_TRUE(waitFor(
      [&] {
        again = shot();
        return again && difference(*again, *tabs, kTopBar) < 0.02 && difference(*again, *tabs, kTabBar) < 0.02;
      },
      kFirstFramePatience))
      << "the second launch did not open on the tabs";
  save(again, "run-restart");
}

}  // namespace app_walk_test
