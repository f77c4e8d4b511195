/*
 * Checks how TqnLoadingView places itself, keeps to one box a screen, takes touches, animates and
 * follows a resize. The fixture shows one screen inside a navigation controller in a 320 by 568
 * window, and the tests make loading views for it, then show, dismiss or update them. Time moves
 * only when a test advances the queue, so the frame checks are exact.
 */
#include "app/views/TqnLoadingView.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/foundation/MainQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/peer/TempDir.h"

namespace {

using ui::Rect;

class LoadingViewTest : public ::testing::Test {
 protected:
  LoadingViewTest() {
    window_ = std::make_shared<ui::Window>(Rect{0, 0, 320, 568});
    screen_ = std::make_shared<ui::ViewController>();
    navigation_ = std::make_shared<ui::NavigationController>();
    navigation_->setViewControllers({screen_}, false);
    app_->setRootViewController(window_, navigation_);
    app_->makeKeyAndVisible(window_);
    queue_->runUntilIdle();
  }

  // Counts the direct subviews of the screen's view, so it tells what is really there, whatever
  // box the screen has on record.
  int loadingViewsOnScreen() const {
    int n = 0;
    for (auto& sub : screen_->view()->subviews()) n += sub->isKindOf<TqnLoadingView>() ? 1 : 0;
    return n;
  }

  // Declared first so that it is built before the application and the views, and destroyed after
  // them.
  fnd::ScopedMainQueue queue_;
  ui::ScopedApplication app_;
  std::shared_ptr<ui::Window> window_;
  std::shared_ptr<ui::ViewController> screen_;
  std::shared_ptr<ui::NavigationController> navigation_;
};

TEST_F(LoadingViewTest, SitsBelowTheDrawnBar) {
  // The top inset comes off the height too: 568 - 64 leaves 504, and under 6.1 only 44 is taken.
  EXPECT_EQ(TqnLoadingView::frameWithViewController(*screen_), (Rect{0, 64, 320, 568 - 64}));
  {
    ui::DeviceProfile old;
    old.systemVersion = "6.1";
    ui::ScopedDevice device(old);
    EXPECT_EQ(TqnLoadingView::frameWithViewController(*screen_), (Rect{0, 44, 320, 568 - 44}));
  }
  // With no navigation controller there is no bar to clear, so the frame is the view's full 200 by
  // 100.
  auto loose = std::make_shared<ui::ViewController>();
  loose->view()->setFrame({0, 0, 200, 100});
  EXPECT_EQ(TqnLoadingView::frameWithViewController(*loose), (Rect{0, 0, 200, 100}));
}

TEST_F(LoadingViewTest, OneBoxAScreenGoingWithTheDismissOfTheOneThatAddedIt) {
  auto first = TqnLoadingView::loadingViewWithViewController(screen_);
  auto second = TqnLoadingView::loadingViewWithViewController(screen_);
  first->show();
  second->show();  // the screen already records one: adds nothing
  EXPECT_EQ(loadingViewsOnScreen(), 1);
  EXPECT_EQ(TqnLoadingView::loadingViewOf(*screen_), first);
  second->dismiss();  // clears the record, leaves the box it never added
  EXPECT_EQ(loadingViewsOnScreen(), 1);
  EXPECT_EQ(TqnLoadingView::loadingViewOf(*screen_), nullptr);
  // The record is already gone, so this removal has to rest on the box itself being in the view.
  first->dismiss();
  EXPECT_EQ(loadingViewsOnScreen(), 0);

  // The first request ending first takes the box although the second still runs.
  first->show();
  second->show();
  first->dismiss();
  EXPECT_EQ(loadingViewsOnScreen(), 0);
  EXPECT_EQ(TqnLoadingView::loadingViewOf(*screen_), nullptr);
  second->dismiss();
  EXPECT_EQ(loadingViewsOnScreen(), 0);
}

TEST_F(LoadingViewTest, CatchesTouchesAndCentresItsBox) {
  auto loading = TqnLoadingView::loadingViewWithViewController(screen_);
  loading->show();
  loading->layoutIfNeeded();
  // In the overlay's own coordinates: (320 - 100) / 2 = 110 across and (504 - 100) / 2 = 202 down.
  EXPECT_EQ(loading->centerView()->frame(), (Rect{110, (504 - 100) / 2.0, 100, 100}));
  EXPECT_EQ(loading->imageView()->frame(), (Rect{0, 0, 100, 100}));
  // The overlay starts at 64, so window y 300 is 236 inside it, within the box's 202 to 302. The
  // picture fills the box, yet the box takes the touch. The second point misses the box and still
  // stops at the overlay.
  EXPECT_EQ(window_->hitTest({160, 300}), loading->centerView());
  EXPECT_EQ(window_->hitTest({10, 500}), loading);
}

TEST_F(LoadingViewTest, FramesCycleAndSkipAMissingOne) {
  // The shipped frames, with "7" left out of the manifest.
  peer::TempDir dir;
  const auto shipped = ui::assetDirectory();
  std::ifstream in(shipped / "manifest");
  std::ofstream out(dir.path() / "manifest");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string name, file;
    // A manifest line holds a name, then a file path that may include folders, hence the
    // create_directories below.
    words >> name >> file;
    if (name.empty() || name[0] == '#' || name == "7") continue;
    std::filesystem::create_directories((dir.path() / file).parent_path());
    std::filesystem::copy_file(shipped / file, dir.path() / file);
    out << line << '\n';
  }
  // Closed before the directory is switched, so that the whole manifest is on disk when it is
  // read.
  out.close();
  ui::setAssetDirectory(dir.path());

  auto loading = TqnLoadingView::loadingViewWithViewController(screen_);
  loading->show();
  auto picture = loading->imageView();
  EXPECT_TRUE(picture->isAnimating());
  EXPECT_EQ(picture->animationImages().size(), 35u);
  // The duration follows the frames found: 35 at 0.065 s make 2.275 s.
  EXPECT_DOUBLE_EQ(picture->animationDuration(), 35 * 0.065);
  const auto firstFrame = picture->displayedImage();
  // 70 ms is just past the first frame's 65; the next advance brings the total to 2275 ms, exactly
  // one cycle.
  queue_->advance(std::chrono::milliseconds(70));
  EXPECT_NE(picture->displayedImage(), firstFrame);
  queue_->advance(std::chrono::milliseconds(35 * 65 - 70));
  EXPECT_EQ(picture->displayedImage(), firstFrame);  // a whole cycle later
  loading->dismiss();
  EXPECT_FALSE(picture->isAnimating());
  // The directory outlasts this test, so it is put back. The checks above are EXPECTs, which carry
  // on after a failure and let this line run.
  ui::setAssetDirectory(shipped);
}

TEST_F(LoadingViewTest, FollowsSizeChangesAndStaysOnTop) {
  auto loading = TqnLoadingView::loadingViewWithViewController(screen_);
  loading->show();
  screen_->view()->addSubview(std::make_shared<ui::View>());
  screen_->view()->setFrame({0, 0, 568, 320});
  // The plain view added last lies over the box until this call, which both refits the frame and
  // brings the box to the front.
  TqnLoadingView::needToUpdateWithViewController(screen_);
  EXPECT_EQ(loading->frame(), (Rect{0, 64, 568, 320 - 64}));
  EXPECT_EQ(screen_->view()->subviews().back(), loading);
}

}  // namespace
