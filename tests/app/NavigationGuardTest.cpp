/*
 * Checks the guard that APSafeTransition keeps for a navigation controller. An animated push or
 * pop that starts a slide raises it, further pushes and pops are ignored while it is up, and it
 * drops once settle() has let the slide finish. The tests cover slides, changes without one and
 * calls that do nothing, since a guard left up would block the stack.
 */
#include <gtest/gtest.h>

#include "app/utils/NavigationSafeTransition.h"
#include "tests/app/ShellFixture.h"

namespace {

using Stack = ui::NavigationController::Stack;

// Two tabs, each with its own root: the first is on screen as nav_, the second gives a test a
// navigation controller that is not.
class NavigationGuardTest : public apptest::ShellFixture {
 protected:
  // The member initialisers have run by now, so root_ exists when the tabs take it.
  NavigationGuardTest() {
    showTabs({root_, std::make_shared<BaseViewController>()});
    nav_ = navigation(0);
  }

  bool guarded() const { return APSafeTransition::isViewTransitionInProgress(*nav_); }

  std::shared_ptr<BaseViewController> root_ = std::make_shared<BaseViewController>();
  std::shared_ptr<BaseViewController> first_ = std::make_shared<BaseViewController>();
  std::shared_ptr<BaseViewController> second_ = std::make_shared<BaseViewController>();
  std::shared_ptr<ui::NavigationController> nav_;
};

TEST_F(NavigationGuardTest, TwoPushesWithinOneSlidePushOnlyTheFirst) {
  nav_->pushViewController(first_, true);
  EXPECT_TRUE(guarded());
  nav_->pushViewController(second_, true);  // the second tap of a double tap
  // Refused pops answer as if there were nothing to pop, null or an empty stack, and first_ stays.
  EXPECT_EQ(nav_->popViewControllerAnimated(true), nullptr);
  EXPECT_TRUE(nav_->popToRootViewControllerAnimated(true).empty());
  EXPECT_EQ(nav_->viewControllers(), (Stack{root_, first_}));

  settle();  // the first screen has appeared
  EXPECT_FALSE(guarded());
  nav_->pushViewController(second_, true);
  EXPECT_EQ(nav_->viewControllers(), (Stack{root_, first_, second_}));
  settle();
  // The pops return the screens that left, not those that remain.
  EXPECT_EQ(nav_->popToViewController(first_, true), (Stack{second_}));
  EXPECT_TRUE(guarded());
  settle();
  EXPECT_FALSE(guarded());
}

TEST_F(NavigationGuardTest, WithoutASlideTheGuardStaysDown) {
  nav_->pushViewController(first_, false);
  EXPECT_FALSE(guarded());
  nav_->pushViewController(second_, false);  // right after: works
  EXPECT_EQ(nav_->viewControllers(), (Stack{root_, first_, second_}));
  // No settle() between these calls: each must work straight after the last.
  EXPECT_EQ(nav_->popViewControllerAnimated(false), second_);
  EXPECT_EQ(nav_->popToRootViewControllerAnimated(false), (Stack{first_}));
  EXPECT_FALSE(guarded());
}

TEST_F(NavigationGuardTest, PopsThatTakeNothingLeaveTheGuardDown) {
  EXPECT_EQ(nav_->popViewControllerAnimated(true), nullptr);  // one screen
  EXPECT_FALSE(guarded());
  EXPECT_TRUE(nav_->popToRootViewControllerAnimated(true).empty());
  EXPECT_TRUE(nav_->popToViewController(root_, true).empty());
  EXPECT_FALSE(guarded());
  // The real proof that the guard is down: were it up, this push would be dropped and the stack
  // would hold root_ alone.
  nav_->pushViewController(first_, true);
  EXPECT_EQ(nav_->viewControllers(), (Stack{root_, first_}));
}

// A push the navigation controller refuses, or one made while it is off
// screen, has no appearance to come; the guard must not stay up and lock
// the stack for good.
TEST_F(NavigationGuardTest, APushWithoutASlideNeverLocksTheStack) {
  nav_->pushViewController(root_, true);  // already in the stack: refused
  EXPECT_FALSE(guarded());
  auto other = navigation(1);  // the second tab, not on screen
  other->pushViewController(first_, true);
  EXPECT_FALSE(APSafeTransition::isViewTransitionInProgress(*other));
  // Follows the last push with no settle(), so it lands only if that one left no guard: the tab's
  // root and two screens make 3.
  other->pushViewController(second_, true);
  EXPECT_EQ(other->viewControllers().size(), 3u);
  // A new screen, as first_ and second_ now sit in the other tab's stack. It shows that the
  // refused push left nav_ usable.
  nav_->pushViewController(std::make_shared<BaseViewController>(), true);
  EXPECT_EQ(nav_->viewControllers().size(), 2u);
}

TEST_F(NavigationGuardTest, PushedScreensHideTheTabBarAndTheRootShowsIt) {
  EXPECT_FALSE(tabs_->isTabBarHidden());
  EXPECT_FALSE(root_->hidesBottomBarWhenPushed());
  nav_->pushViewController(first_, true);
  EXPECT_TRUE(first_->hidesBottomBarWhenPushed());
  // Checked before settle(): the bar hides as the push starts, not when the slide ends.
  EXPECT_TRUE(tabs_->isTabBarHidden());
  settle();
  // An ASSERT, since the tap below needs a button. The settle() before it matters as well, because
  // a pop during the slide would be ignored.
  ASSERT_TRUE(first_->leftButton());
  EXPECT_TRUE(d_.tap(first_->leftButton()));
  settle();
  EXPECT_EQ(nav_->topViewController(), root_);
  EXPECT_FALSE(tabs_->isTabBarHidden());
}

}  // namespace
