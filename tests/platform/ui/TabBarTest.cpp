/*
 * Checks how a tab bar controller builds its bar from its children, switches between them and
 * hides the bar. The fixture wraps three logged screens, A, B and C, in navigation controllers and
 * shows them as tabs. The recording controller, its delegate and the screens write to one shared
 * log, so a test can compare the order of calls across all of them. Tests empty that log with
 * take() between steps, and a step that skips it would see the lines of the one before.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "tests/platform/ui/ControllerFixture.h"

namespace tab_bar_test {

using ui::NavigationController;
using ui::TabBar;
using ui::TabBarController;
using uitest::Log;
using uitest::LoggedController;
using Vc = std::shared_ptr<ui::ViewController>;

// Records what the bar callback sees, as the app's tab bar reads the old index there.
class RecordingTabs : public TabBarController {
  // The callback runs before the switch, so selectedIndex() still gives the tab being left; the
  // logged line proves that order.
  UI_CLASS(RecordingTabs, TabBarController)

 public:
  explicit RecordingTabs(Log& log) : log_(log) {}
  void tabBarDidSelectItem(TabBar&, const ui::TabBarItem& item) override {
    log_.push_back("item " + item.title + " while " + std::to_string(selectedIndex()));
  }

 private:
  Log& log_;
};

// Plays the delegate that is asked before a choice on the bar and told after it. Each line holds
// the index selected at that moment, so the log shows on which side of the switch a call came.
class Consent : public ui::TabBarControllerDelegate {
 public:
  explicit Consent(Log& log) : log_(log) {}
  // Indices start at 0, so -1 refuses no tab.
  int refused = -1;
  bool tabBarControllerShouldSelectViewController(TabBarController& tabs, const Vc& controller) override {
    int index = 0;
    // The delegate gets the controller and not its index, so the index is looked up among the
    // tabs.
    for (std::size_t i = 0; i < tabs.viewControllers().size(); ++i) {
      if (tabs.viewControllers()[i] == controller) index = static_cast<int>(i);
    }
    log_.push_back("should " + std::to_string(index) + " while " + std::to_string(tabs.selectedIndex()));
    return index != refused;
  }
  void tabBarControllerDidSelectViewController(TabBarController& tabs, const Vc&) override {
    log_.push_back("did while " + std::to_string(tabs.selectedIndex()));
  }

 private:
  Log& log_;
};

class TabBarTest : public uitest::ControllerTest {
 protected:
  // The delegate and the tabs are in place before show(), so the first appearance already happens
  // with the full set. The titles are set on the root screens, not on the navigation controllers
  // around them, and still have to reach the bar.
  TabBarTest() {
    const char* titles[] = {"空间", "搜索", "放松"};
    for (int i = 0; i < 3; ++i) {
      roots_.push_back(make(std::string(1, static_cast<char>('A' + i))));
      roots_.back()->tabBarItem().title = titles[i];
      navigations_.push_back(NavigationController::withRoot(roots_.back()));
      tabs_->addChildViewController(navigations_.back());
    }
    tabs_->setDelegate(consent_);
    show(tabs_);
  }

  // Default initialisers run before the constructor's body, so tabs_ and consent_ exist by the
  // time it fills them.
  std::shared_ptr<RecordingTabs> tabs_ = std::make_shared<RecordingTabs>(log_);
  std::shared_ptr<Consent> consent_ = std::make_shared<Consent>(log_);
  std::vector<std::shared_ptr<LoggedController>> roots_;
  std::vector<std::shared_ptr<NavigationController>> navigations_;
};

TEST_F(TabBarTest, TabsComeFromTheChildrenInOrder) {
  ASSERT_EQ(tabs_->tabBar()->items().size(), 3u);
  EXPECT_EQ(tabs_->tabBar()->items()[2].title, "放松");
  EXPECT_EQ(tabs_->selectedIndex(), 0);
  EXPECT_EQ(tabs_->selectedViewController(), navigations_[0]);
  // The root is a grandchild of the tab controller, so the search has to go up through the
  // navigation controller.
  EXPECT_EQ(roots_[0]->tabBarController(), tabs_);
  EXPECT_EQ(app_->topViewController(), roots_[0]);
  // Only the first tab's screen was loaded.
  EXPECT_FALSE(roots_[1]->isViewLoaded());
}

TEST_F(TabBarTest, TheSelectedButtonShowsItsSelectedImageAndColour) {
  auto black = ui::Image::withColor(ui::Color::black(), {20, 20})->withName("tabbar_search_black");
  auto red = ui::Image::withColor(ui::Color::hex(0xEE4545), {20, 20})->withName("tabbar_search_red");
  roots_[1]->tabBarItem().image = black;
  roots_[1]->tabBarItem().selectedImage = red;
  ui::TabBar::setSelectedTitleColor(ui::Color::hex(0xEE4545));
  // The item was changed after the tabs were built, so the test calls this and drains the queue
  // before reading the button.
  tabs_->updateTabBarVisibility();
  main_->runUntilIdle();
  auto button = tabs_->tabBar()->buttons()[1];
  EXPECT_EQ(button->imageView()->image(), black);
  EXPECT_EQ(button->titleLabel()->text(), "搜索");
  EXPECT_EQ(button->titleLabel()->textColor(), ui::TabBar::normalTitleColor());
  tabs_->setSelectedIndex(1);
  EXPECT_EQ(button->imageView()->image(), red);
  EXPECT_EQ(button->titleLabel()->textColor(), ui::Color::hex(0xEE4545));
  EXPECT_FALSE(tabs_->tabBar()->buttons()[0]->isSelected());
  // The selected colour is static and shared by all bars, so it is set again here to keep the red
  // out of later tests.
  ui::TabBar::setSelectedTitleColor(ui::Color::hex(0x007AFF));
}

TEST_F(TabBarTest, SwitchingFollowsThePlatformsOrder) {
  tabs_->setSelectedIndex(1);
  // The new screen is told it will appear before the old one is told it will disappear, and the
  // new one's viewDidAppear closes the switch. viewDidLoad comes on the first visit only, so it is
  // absent on the way back to A.
  EXPECT_EQ(take(), (Log{"B.viewDidLoad", "B.viewWillAppear", "A.viewWillDisappear", "A.viewDidDisappear",
                         "B.viewDidAppear"}));
  tabs_->setSelectedIndex(0);
  EXPECT_EQ(take(),
            (Log{"A.viewWillAppear", "B.viewWillDisappear", "B.viewDidDisappear", "A.viewDidAppear"}));
  tabs_->setSelectedIndex(0);  // already shown
  tabs_->setSelectedIndex(7);  // no such tab
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(tabs_->selectedIndex(), 0);
  // Only the selected tab's view is in the tab controller's view.
  EXPECT_EQ(navigations_[1]->view()->superview(), nullptr);
  EXPECT_EQ(navigations_[0]->view()->superview(), tabs_->view());
}

TEST_F(TabBarTest, ReplacingTheTabsKeepsTheShownOneWhenItStays) {
  tabs_->setSelectedIndex(1);
  auto extra = ui::NavigationController::withRoot(make("D"));
  // The shown controller stays at index 1 while its neighbour is exchanged; the one left out loses
  // its parent.
  tabs_->setViewControllers({extra, navigations_[1]});
  EXPECT_EQ(tabs_->selectedIndex(), 1);
  EXPECT_EQ(tabs_->selectedViewController(), navigations_[1]);
  EXPECT_EQ(navigations_[0]->parentViewController(), nullptr);
  take();

  // The shown tab goes: the first one of the new set shows instead.
  tabs_->setViewControllers({extra});
  EXPECT_EQ(tabs_->selectedIndex(), 0);
  // Unlike a switch between two tabs, the removed screen finishes disappearing before the new one
  // starts to appear.
  EXPECT_EQ(uitest::appearanceOnly(take()), (Log{"B.viewWillDisappear", "B.viewDidDisappear", "D.viewWillAppear",
                                                 "D.viewDidAppear"}));
  EXPECT_EQ(tabs_->tabBar()->items().size(), 1u);
}

TEST_F(TabBarTest, ChoicesOnTheBarSeeTheOldIndexAndMayBeRefused) {
  // The cases build on each other, so their order matters: the selection goes 0, 2, 2, 2, 0, and
  // each "while" shows where the case before it ended.
  struct Case {
    const char* name;
    int tapped;
    int refused;
    Log calls;
    int selectedAfter;
  } cases[] = {
      {"another tab", 2, -1, {"item 放松 while 0", "should 2 while 0", "did while 2"}, 2},
      {"the shown tab", 2, -1, {"item 放松 while 2", "should 2 while 2", "did while 2"}, 2},
      {"a refused tab", 1, 1, {"item 搜索 while 2", "should 1 while 2"}, 2},
      {"back to the first", 0, 1, {"item 空间 while 2", "should 0 while 2", "did while 0"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    consent_->refused = c.refused;
    tabs_->selectTabFromBar(c.tapped);
    Log calls;
    for (const auto& line : take()) {
      // Only the bar's and the delegate's lines contain "while"; this leaves out the screens' own
      // appearance calls.
      if (line.find("while") != std::string::npos) calls.push_back(line);
    }
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(tabs_->selectedIndex(), c.selectedAfter);
    // The bar keeps an index of its own, which must agree with the controller's even after a
    // refusal.
    EXPECT_EQ(tabs_->tabBar()->selectedIndex(), c.selectedAfter);
  }
}

TEST_F(TabBarTest, ATapOnTheBarChoosesTheTabUnderIt) {
  auto bar = tabs_->tabBar();
  ui::Rect frame = bar->convertRect(bar->bounds(), window_);
  EXPECT_EQ(frame, (ui::Rect{0, 568 - TabBar::kHeight, 320, TabBar::kHeight}));
  // Each of the three buttons is a third of the bar wide, so 5/6 of the width is the middle of the
  // last one: about 267 of 320.
  ui::Point third{frame.x() + frame.width() * 5 / 6, frame.midY()};
  window_->sendTouch(ui::TouchPhase::Began, third);
  window_->sendTouch(ui::TouchPhase::Ended, third);
  EXPECT_EQ(tabs_->selectedIndex(), 2);
  EXPECT_EQ(app_->topViewController(), roots_[2]);

  // A finger that slides to another button chooses nothing.
  ui::Point first{frame.x() + 10, frame.midY()};
  // Tab 2 is already selected, so a choice of the button where the finger came down would show as
  // a change to 0.
  window_->sendTouch(ui::TouchPhase::Began, first);
  window_->sendTouch(ui::TouchPhase::Moved, third);
  window_->sendTouch(ui::TouchPhase::Ended, third);
  EXPECT_EQ(tabs_->selectedIndex(), 2);
}

TEST_F(TabBarTest, TheBarHidesForScreensThatHideIt) {
  // With an opaque bar the content ends where the bar begins, which makes the bar's effect visible
  // in the height of the tab's view.
  tabs_->tabBar()->setTranslucent(false);
  tabs_->updateTabBarVisibility();
  ui::Rect full = tabs_->view()->bounds();
  EXPECT_FALSE(tabs_->isTabBarHidden());
  EXPECT_EQ(navigations_[0]->view()->frame().height(), full.height() - TabBar::kHeight);

  auto pushed = make("Pushed");
  pushed->setHidesBottomBarWhenPushed(true);
  navigations_[0]->pushViewController(pushed, true);
  EXPECT_TRUE(tabs_->isTabBarHidden());
  EXPECT_EQ(navigations_[0]->view()->frame(), full);
  // The bar is hidden as soon as the push starts; the animation is run to its end before the tabs
  // are switched.
  advance(NavigationController::kTransitionDuration);

  // Another tab keeps its bar; coming back hides it again.
  tabs_->setSelectedIndex(1);
  EXPECT_FALSE(tabs_->isTabBarHidden());
  tabs_->setSelectedIndex(0);
  EXPECT_TRUE(tabs_->isTabBarHidden());

  navigations_[0]->popViewControllerAnimated(false);
  EXPECT_FALSE(tabs_->isTabBarHidden());
  EXPECT_EQ(navigations_[0]->view()->frame().height(), full.height() - TabBar::kHeight);
}

// Needs no members: the test uses only the class name that UI_CLASS gives it, which is the key for
// the registry.
class KPSearchViewController : public ui::ViewController {
  UI_CLASS(KPSearchViewController, ViewController)
};

TEST(TabBarRegistryTest, TabsAreMadeByClassName) {
  // There is no fixture here, so the test sets up a main queue of its own before it makes any
  // controllers.
  fnd::ScopedMainQueue main;
  ui::ClassRegistry::registerClass<KPSearchViewController>();
  auto tabs = std::make_shared<TabBarController>();
  auto screen = ui::ClassRegistry::create<ui::ViewController>("KPSearchViewController");
  ASSERT_NE(screen, nullptr);
  screen->tabBarItem().title = "搜索";
  tabs->addChildViewController(NavigationController::withRoot(screen));
  EXPECT_EQ(tabs->tabBar()->items().at(0).title, "搜索");
  // The tab was added as a NavigationController just above, so the static cast is valid.
  EXPECT_TRUE(std::static_pointer_cast<NavigationController>(tabs->viewControllers().at(0))
                  ->topViewController()
                  ->isExactly("KPSearchViewController"));
  EXPECT_EQ(ui::ClassRegistry::create<ui::ViewController>("NoSuchScreen"), nullptr);
}

}  // namespace tab_bar_test
