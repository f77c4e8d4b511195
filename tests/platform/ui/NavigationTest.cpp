#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "tests/platform/ui/ControllerFixture.h"

namespace navigation_test {

using ui::NavigationController;
using uitest::Log;
using uitest::LoggedController;
using Vc = std::shared_ptr<ui::ViewController>;
using Stack = NavigationController::Stack;
using Views = std::vector<std::shared_ptr<ui::View>>;

class NavigationTest : public uitest::ControllerTest {
 protected:
  NavigationTest() {
    a_->view();
    b_->view();
    c_->view();
    navigation_->pushViewController(a_, false);
    show(navigation_);
  }
  // The views shown inside the navigation controller, back to front.
  Views shownViews() const { return navigation_->view()->subviews(); }

  std::shared_ptr<LoggedController> a_ = make("A");
  std::shared_ptr<LoggedController> b_ = make("B");
  std::shared_ptr<LoggedController> c_ = make("C");
  std::shared_ptr<NavigationController> navigation_ = std::make_shared<NavigationController>();
};

TEST_F(NavigationTest, StackChangesFollowThePlatformsOrder) {
  struct Case {
    const char* name;
    Stack before;
    std::function<void(NavigationController&, bool animated)> change;
    Stack after;
    Log atStart;
    Log atEnd;
  } cases[] = {
      {"push",
       {a_},
       [&](NavigationController& n, bool animated) { n.pushViewController(b_, animated); },
       {a_, b_},
       {"B.willMoveToParent", "A.viewWillDisappear", "B.viewWillAppear"},
       {"A.viewDidDisappear", "B.viewDidAppear", "B.didMoveToParent"}},
      {"pop",
       {a_, b_},
       [&](NavigationController& n, bool animated) { EXPECT_EQ(n.popViewControllerAnimated(animated), b_); },
       {a_},
       {"B.willMoveToNil", "B.viewWillDisappear", "A.viewWillAppear"},
       {"B.viewDidDisappear", "A.viewDidAppear", "B.didMoveToNil"}},
      {"pop to root",
       {a_, b_, c_},
       [&](NavigationController& n, bool animated) {
         EXPECT_EQ(n.popToRootViewControllerAnimated(animated), (Stack{b_, c_}));
       },
       {a_},
       {"B.willMoveToNil", "C.willMoveToNil", "C.viewWillDisappear", "A.viewWillAppear"},
       {"C.viewDidDisappear", "A.viewDidAppear", "B.didMoveToNil", "C.didMoveToNil"}},
      {"pop to a middle screen",
       {a_, b_, c_},
       [&](NavigationController& n, bool animated) {
         EXPECT_EQ(n.popToViewController(b_, animated), (Stack{c_}));
       },
       {a_, b_},
       {"C.willMoveToNil", "C.viewWillDisappear", "B.viewWillAppear"},
       {"C.viewDidDisappear", "B.viewDidAppear", "C.didMoveToNil"}},
      {"replace the stack",
       {a_},
       [&](NavigationController& n, bool animated) {
         n.setViewControllers({b_, c_}, animated);
       },
       {b_, c_},
       {"B.willMoveToParent", "C.willMoveToParent", "A.willMoveToNil", "A.viewWillDisappear",
        "C.viewWillAppear"},
       {"A.viewDidDisappear", "C.viewDidAppear", "A.didMoveToNil", "B.didMoveToParent", "C.didMoveToParent"}},
  };
  for (bool animated : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (animated ? ", animated" : ""));
      navigation_->setViewControllers(c.before, false);
      take();
      c.change(*navigation_, animated);
      EXPECT_EQ(navigation_->viewControllers(), c.after);  // at once, animated or not
      if (animated) {
        EXPECT_TRUE(navigation_->isTransitioning());
        EXPECT_EQ(take(), c.atStart);
        advance(NavigationController::kTransitionDuration - 0.01);
        EXPECT_TRUE(log_.empty());
        advance(0.01);
        EXPECT_EQ(take(), c.atEnd);
      } else {
        Log all = c.atStart;
        all.insert(all.end(), c.atEnd.begin(), c.atEnd.end());
        EXPECT_EQ(take(), all);
      }
      EXPECT_FALSE(navigation_->isTransitioning());
      EXPECT_EQ(shownViews(), Views{navigation_->topViewController()->view()});
      EXPECT_EQ(navigation_->topViewController()->view()->frame(), navigation_->view()->bounds());
      for (const auto& screen : c.after) EXPECT_EQ(screen->navigationController(), navigation_);
    }
  }
}

TEST_F(NavigationTest, BothScreensShowWhileTheyMove) {
  navigation_->pushViewController(b_, true);
  EXPECT_EQ(shownViews(), (Views{a_->view(), b_->view()}));
  // The new screen starts beyond the right edge; its frame is final at once.
  EXPECT_EQ(b_->view()->frame(), navigation_->view()->bounds());
  advance(NavigationController::kTransitionDuration);
  EXPECT_EQ(shownViews(), Views{b_->view()});

  navigation_->popViewControllerAnimated(true);
  // The uncovered screen comes back beneath the leaving one.
  EXPECT_EQ(shownViews(), (Views{a_->view(), b_->view()}));
  advance(NavigationController::kTransitionDuration);
  EXPECT_EQ(shownViews(), Views{a_->view()});
  EXPECT_EQ(b_->navigationController(), nullptr);
}

TEST_F(NavigationTest, OperationsThatCannotApplyChangeNothing) {
  EXPECT_EQ(navigation_->popViewControllerAnimated(true), nullptr);
  EXPECT_TRUE(navigation_->popToRootViewControllerAnimated(true).empty());
  EXPECT_TRUE(navigation_->popToViewController(b_, true).empty());  // not in the stack
  EXPECT_TRUE(navigation_->popToViewController(a_, true).empty());  // the top already
  navigation_->pushViewController(a_, true);                        // already in it
  auto other = std::make_shared<NavigationController>();
  other->pushViewController(a_, false);  // in another stack
  EXPECT_FALSE(navigation_->isTransitioning());
  EXPECT_EQ(navigation_->viewControllers(), Stack{a_});
  EXPECT_TRUE(other->viewControllers().empty());
  EXPECT_TRUE(log_.empty());
}

TEST_F(NavigationTest, AChangeDuringATransitionFinishesTheRunningOneFirst) {
  navigation_->pushViewController(b_, true);
  take();
  navigation_->pushViewController(c_, true);
  EXPECT_EQ(uitest::appearanceOnly(take()),
            (Log{"A.viewDidDisappear", "B.viewDidAppear", "B.viewWillDisappear", "C.viewWillAppear"}));
  advance(NavigationController::kTransitionDuration);
  EXPECT_EQ(uitest::appearanceOnly(take()), (Log{"B.viewDidDisappear", "C.viewDidAppear"}));
  EXPECT_EQ(navigation_->viewControllers(), (Stack{a_, b_, c_}));
  EXPECT_EQ(shownViews(), Views{c_->view()});
}

TEST_F(NavigationTest, OffScreenTheStackChangesSilentlyAndTheTopAppearsLater) {
  app_->setRootViewController(window_, nullptr);
  take();
  navigation_->pushViewController(b_, true);
  navigation_->pushViewController(c_, true);
  EXPECT_FALSE(navigation_->isTransitioning());
  EXPECT_EQ(uitest::appearanceOnly(take()), Log{});
  show(navigation_);  // the helper clears the log; look at the states instead
  EXPECT_EQ(c_->appearance(), ui::Appearance::Appeared);
  EXPECT_EQ(b_->appearance(), ui::Appearance::Disappeared);
  EXPECT_EQ(shownViews(), Views{c_->view()});
}

TEST_F(NavigationTest, VisibleScreenIncludesWhatTheTopPresents) {
  auto tab = make("Tab");
  auto withRoot = NavigationController::withRoot(tab);
  tab->tabBarItem().title = "空间";
  EXPECT_EQ(withRoot->topViewController(), tab);
  EXPECT_EQ(withRoot->tabBarItem().title, "空间");  // the root's entry

  navigation_->pushViewController(b_, false);
  auto sheet = make("Sheet");
  b_->presentViewController(sheet, false);
  EXPECT_EQ(navigation_->topViewController(), b_);
  EXPECT_EQ(navigation_->visibleViewController(), sheet);
}

// The application's transition guard, built on the hook points as the app
// builds it: while an animated push or pop runs, further ones are ignored;
// the flag clears when a screen of that stack has appeared; pushed screens
// hide the tab bar.
class TransitionGuard : public ui::NavigationInterceptor {
 public:
  std::map<const NavigationController*, bool> inProgress;

  void push(NavigationController& n, const Vc& controller, bool animated,
            const std::function<void()>& proceed) override {
    if (inProgress[&n]) return;
    if (!n.viewControllers().empty()) controller->setHidesBottomBarWhenPushed(true);
    proceed();
    if (animated) inProgress[&n] = true;
  }
  Vc pop(NavigationController& n, bool animated, const std::function<Vc()>& proceed) override {
    if (inProgress[&n]) return nullptr;
    if (animated) inProgress[&n] = true;
    auto popped = proceed();
    if (!popped) inProgress[&n] = false;
    return popped;
  }
  void didAppear(ui::ViewController& c) {
    if (auto n = c.navigationController()) inProgress[n.get()] = false;
  }
};

TEST_F(NavigationTest, TheHookPointsCarryTheApplicationsTransitionGuard) {
  auto guard = std::make_shared<TransitionGuard>();
  auto previousInterceptor = NavigationController::setInterceptor(guard);
  auto previousHook =
      ui::ViewController::setAppearanceHook([&](ui::ViewController& c, ui::AppearanceEvent e, bool) {
        if (e == ui::AppearanceEvent::DidAppear) guard->didAppear(c);
      });

  navigation_->pushViewController(b_, true);
  navigation_->pushViewController(c_, true);  // a double tap
  EXPECT_EQ(navigation_->viewControllers(), (Stack{a_, b_}));
  EXPECT_EQ(navigation_->popViewControllerAnimated(true), nullptr);
  advance(NavigationController::kTransitionDuration);
  navigation_->pushViewController(c_, false);  // after the screen appeared
  EXPECT_EQ(navigation_->viewControllers(), (Stack{a_, b_, c_}));
  EXPECT_TRUE(b_->hidesBottomBarWhenPushed());
  EXPECT_FALSE(a_->hidesBottomBarWhenPushed());

  // Without animation the flag stays down, so the next call works at once.
  EXPECT_EQ(navigation_->popViewControllerAnimated(false), c_);
  EXPECT_EQ(navigation_->popViewControllerAnimated(true), b_);
  advance(NavigationController::kTransitionDuration);
  // A pop of a one-screen stack leaves no flag behind.
  EXPECT_EQ(navigation_->popViewControllerAnimated(true), nullptr);
  navigation_->pushViewController(b_, false);
  EXPECT_EQ(navigation_->viewControllers(), (Stack{a_, b_}));

  NavigationController::setInterceptor(previousInterceptor);
  ui::ViewController::setAppearanceHook(previousHook);
}

}  // namespace navigation_test
