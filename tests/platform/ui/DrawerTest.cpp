#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/DrawerController.h"
#include "platform/ui/GestureRecognizer.h"
#include "tests/platform/ui/ControllerFixture.h"

namespace {

using ui::CloseDrawerGesture;
using ui::DrawerController;
using ui::DrawerPan;
using ui::DrawerSide;
using ui::OpenDrawerGesture;
using ui::Point;
using uitest::Log;

class DrawerTest : public uitest::ControllerTest {
 protected:
  DrawerTest() {
    drawer_->setMaximumLeftDrawerWidth(320 - 90);
    show(drawer_);
  }
  void open() {
    drawer_->openDrawerSide(DrawerSide::Left, false);
    take();
  }
  // The drawer's whole travel at its speed, plus a little.
  void settle() { advance(1); }

  std::shared_ptr<uitest::LoggedController> center_ = make("Center");
  std::shared_ptr<uitest::LoggedController> left_ = make("Left");
  std::shared_ptr<DrawerController> drawer_ = DrawerController::create(center_, left_);
};

TEST_F(DrawerTest, TheMasksDecideWhichPansAndTapsMoveIt) {
  const Point bezel{5, 300}, bar{100, 30}, body{100, 300}, onDrawer{50, 300}, openBezel{235, 300},
      openBar{260, 30}, openBody{260, 300};
  struct Case {
    const char* name;
    bool open;
    unsigned openMask;
    unsigned closeMask;
    Point at;
    bool pans;
    bool tapCloses;
  } cases[] = {
      {"closed, no gestures", false, OpenDrawerGesture::None, CloseDrawerGesture::All, body, false, false},
      {"closed, centre pans", false, OpenDrawerGesture::PanningCenterView, 0, body, true, false},
      {"closed, bezel only, inside", false, OpenDrawerGesture::BezelPanningCenterView, 0, bezel, true, false},
      {"closed, bezel only, away", false, OpenDrawerGesture::BezelPanningCenterView, 0, body, false, false},
      {"closed, bar only, on the bar", false, OpenDrawerGesture::PanningNavigationBar, 0, bar, true, false},
      {"closed, bar only, below it", false, OpenDrawerGesture::PanningNavigationBar, 0, body, false, false},
      {"closed, all (30)", false, 30, 254, body, true, false},
      {"open, no open gestures still closes by tap", true, 0, 254, openBody, true, true},
      {"open, no close gestures", true, 30, CloseDrawerGesture::None, openBody, false, false},
      {"open, tap on the centre", true, 0, CloseDrawerGesture::TapCenterView, openBody, false, true},
      {"open, tap on the bar only, below", true, 0, CloseDrawerGesture::TapNavigationBar, openBody, false,
       false},
      {"open, tap on the bar only, on it", true, 0, CloseDrawerGesture::TapNavigationBar, openBar, false,
       true},
      {"open, pan on the drawer", true, 0, CloseDrawerGesture::PanningDrawerView, onDrawer, true, false},
      {"open, drawer pan not allowed", true, 0, CloseDrawerGesture::PanningCenterView, onDrawer, false,
       false},
      {"open, bezel of the moved centre", true, 0, CloseDrawerGesture::BezelPanningCenterView, openBezel,
       true, false},
      {"open, a tap on the drawer itself", true, 0, CloseDrawerGesture::All, onDrawer, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    drawer_->closeDrawerAnimated(false);
    if (c.open) open();
    drawer_->setOpenDrawerGestureModeMask(c.openMask);
    drawer_->setCloseDrawerGestureModeMask(c.closeMask);
    EXPECT_EQ(drawer_->shouldBeginPan(c.at), c.pans);
    EXPECT_EQ(drawer_->closesOnTap(c.at), c.tapCloses);
  }
  EXPECT_EQ(OpenDrawerGesture::All, 30u);
  EXPECT_EQ(CloseDrawerGesture::All, 254u);
}

TEST_F(DrawerTest, OpenAndCloseRunOnTheClockWithTheDrawersLifecycle) {
  Log completions;
  drawer_->openDrawerSide(DrawerSide::Left, true, [&](bool finished) {
    completions.push_back(finished ? "opened" : "refused");
    completions.push_back(drawer_->openSide() == DrawerSide::Left ? "side left" : "side none");
  });
  EXPECT_EQ(take(), (Log{"Left.viewDidLoad", "Left.viewWillAppear"}));
  EXPECT_TRUE(drawer_->isAnimatingDrawer());
  EXPECT_EQ(drawer_->openSide(), DrawerSide::None);   // changes at the end
  EXPECT_EQ(drawer_->visibleLeftDrawerWidth(), 230);  // model value at once
  EXPECT_EQ(center_->view()->window(), window_);      // the centre stays on screen
  drawer_->closeDrawerAnimated(true,
                               [&](bool finished) { completions.push_back(finished ? "closed" : "busy"); });
  settle();
  EXPECT_EQ(completions, (Log{"busy", "opened", "side left"}));
  EXPECT_EQ(take(), (Log{"Left.viewDidAppear"}));

  completions.clear();
  drawer_->toggleDrawerSide(DrawerSide::Left, true, [&](bool) { completions.push_back("toggled"); });
  EXPECT_EQ(take(), (Log{"Left.viewWillDisappear"}));
  settle();
  EXPECT_EQ(take(), (Log{"Left.viewDidDisappear"}));
  EXPECT_EQ(completions, Log{"toggled"});
  EXPECT_EQ(drawer_->openSide(), DrawerSide::None);
  EXPECT_EQ(left_->view()->superview(), nullptr);
  // Only the left side exists.
  bool refused = false;
  drawer_->openDrawerSide(DrawerSide::Right, true, [&](bool finished) { refused = !finished; });
  EXPECT_TRUE(refused);
}

TEST_F(DrawerTest, TheDurationFollowsTheDistance) {
  drawer_->openDrawerSide(DrawerSide::Left, true);
  double seconds = 230 / DrawerController::kAnimationVelocity;
  advance(seconds - 0.01);
  EXPECT_TRUE(drawer_->isAnimatingDrawer());
  advance(0.02);
  EXPECT_FALSE(drawer_->isAnimatingDrawer());
}

// The app wraps the side change (status bar) and the pan (closing the keyboard).
class RecordingInterceptor : public ui::DrawerInterceptor {
 public:
  explicit RecordingInterceptor(Log& log) : log_(log) {}
  void panGestureCallback(DrawerController& drawer, const DrawerPan& pan,
                          const std::function<void()>& proceed) override {
    if (pan.phase == DrawerPan::Phase::Began) log_.push_back("pan began");
    proceed();
    (void)drawer;
  }
  void setOpenSide(DrawerController& drawer, DrawerSide side, const std::function<void()>& proceed) override {
    proceed();
    log_.push_back("side " + std::to_string(static_cast<int>(side)) + " now " +
                   std::to_string(static_cast<int>(drawer.openSide())));
  }

 private:
  Log& log_;
};

TEST_F(DrawerTest, HookPointsWrapThePanAndTheSideChange) {
  auto previous = DrawerController::setInterceptor(std::make_shared<RecordingInterceptor>(log_));
  drawer_->setOpenDrawerGestureModeMask(OpenDrawerGesture::All);
  drawer_->openDrawerSide(DrawerSide::Left, false);
  drawer_->closeDrawerAnimated(false);
  drawer_->panGestureCallback({DrawerPan::Phase::Began, {100, 300}, 0, 0});
  DrawerController::setInterceptor(previous);
  Log seen;
  for (const auto& line : take()) {
    if (line.rfind("side", 0) == 0 || line.rfind("pan", 0) == 0) seen.push_back(line);
  }
  EXPECT_EQ(seen, (Log{"side 1 now 1", "side 0 now 0", "pan began"}));
}

TEST_F(DrawerTest, ADragOpensOrSnapsBackByWhereAndHowFastItEnds) {
  struct Case {
    const char* name;
    double dragTo;
    double velocity;
    DrawerSide result;
  } cases[] = {
      {"past half way", 150, 0, DrawerSide::Left},
      {"short of half way", 60, 0, DrawerSide::None},
      {"short but flicked open", 60, 500, DrawerSide::Left},
      {"far but flicked back", 200, -500, DrawerSide::None},
  };
  drawer_->setOpenDrawerGestureModeMask(OpenDrawerGesture::PanningCenterView);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    drawer_->closeDrawerAnimated(false);
    take();
    drawer_->panGestureCallback({DrawerPan::Phase::Began, {100, 300}, 0, 0});
    drawer_->panGestureCallback({DrawerPan::Phase::Changed, {100 + c.dragTo, 300}, c.dragTo, 0});
    EXPECT_EQ(drawer_->visibleLeftDrawerWidth(), c.dragTo);
    EXPECT_EQ(center_->view()->superview()->frame().x(), c.dragTo);
    drawer_->panGestureCallback({DrawerPan::Phase::Ended, {100 + c.dragTo, 300}, c.dragTo, c.velocity});
    settle();
    EXPECT_EQ(drawer_->openSide(), c.result);
    EXPECT_EQ(left_->appearance(),
              c.result == DrawerSide::Left ? ui::Appearance::Appeared : ui::Appearance::Disappeared);
  }
  // A drag the masks do not allow moves nothing.
  drawer_->closeDrawerAnimated(false);
  drawer_->setOpenDrawerGestureModeMask(OpenDrawerGesture::None);
  drawer_->panGestureCallback({DrawerPan::Phase::Began, {100, 300}, 0, 0});
  drawer_->panGestureCallback({DrawerPan::Phase::Changed, {250, 300}, 150, 0});
  EXPECT_EQ(drawer_->visibleLeftDrawerWidth(), 0);
}

TEST_F(DrawerTest, FingersOnTheScreenDriveIt) {
  drawer_->setOpenDrawerGestureModeMask(OpenDrawerGesture::All);
  drawer_->setCloseDrawerGestureModeMask(CloseDrawerGesture::All);
  window_->sendTouch(ui::TouchPhase::Began, {10, 300});
  for (double x = 30; x <= 210; x += 30) {
    advance(0.016);
    window_->sendTouch(ui::TouchPhase::Moved, {x, 300});
  }
  advance(0.016);
  window_->sendTouch(ui::TouchPhase::Ended, {210, 300});
  settle();
  EXPECT_EQ(drawer_->openSide(), DrawerSide::Left);

  // While open the centre's screen gets no touches; a tap there closes, even
  // with the open gestures off.
  drawer_->setOpenDrawerGestureModeMask(OpenDrawerGesture::None);
  EXPECT_FALSE(window_->hitTest({260, 300})->isDescendantOf(*center_->view()));
  window_->sendTouch(ui::TouchPhase::Began, {260, 300});
  window_->sendTouch(ui::TouchPhase::Ended, {260, 300});
  settle();
  EXPECT_EQ(drawer_->openSide(), DrawerSide::None);
  EXPECT_TRUE(window_->hitTest({260, 300})->isDescendantOf(*center_->view()));
}

TEST_F(DrawerTest, ParallaxMovesTheDrawerSlowerThanTheCentre) {
  drawer_->setDrawerVisualStateBlock(DrawerController::parallaxVisualState(2));
  drawer_->setOpenDrawerGestureModeMask(OpenDrawerGesture::All);
  drawer_->panGestureCallback({DrawerPan::Phase::Began, {100, 300}, 0, 0});
  drawer_->panGestureCallback({DrawerPan::Phase::Changed, {215, 300}, 115, 0});
  auto drawerArea = left_->view()->superview();
  EXPECT_DOUBLE_EQ(drawerArea->transform().tx, -230.0 / 2 * 0.5);
  drawer_->panGestureCallback({DrawerPan::Phase::Ended, {215, 300}, 115, 300});
  settle();
  EXPECT_DOUBLE_EQ(drawerArea->transform().tx, 0);
}

TEST_F(DrawerTest, ReplacingTheLeftControllerWhileOpenShowsTheNewOne) {
  open();
  auto replacement = make("New");
  drawer_->setLeftDrawerViewController(replacement);
  EXPECT_EQ(uitest::appearanceOnly(take()), (Log{"Left.viewWillDisappear", "Left.viewDidDisappear",
                                                 "New.viewWillAppear", "New.viewDidAppear"}));
  EXPECT_EQ(left_->parentViewController(), nullptr);
  EXPECT_EQ(replacement->parentViewController(), drawer_);
  EXPECT_EQ(app_->topViewController(), center_);

  drawer_->closeDrawerAnimated(false);
  auto closedReplacement = make("Closed");
  take();
  drawer_->setLeftDrawerViewController(closedReplacement);
  EXPECT_EQ(uitest::appearanceOnly(take()), Log{});
}

}  // namespace
