#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "tests/platform/ui/ControllerFixture.h"

namespace controller_test {

using uitest::Log;
using uitest::LoggedController;
using Vc = std::shared_ptr<ui::ViewController>;

// Screens named as the application names them, to check that class names
// reach app subclasses.
class HomeViewController : public ui::ViewController {
  UI_CLASS(HomeViewController, ViewController)
};
class KPFeedBackViewController : public HomeViewController {
  UI_CLASS(KPFeedBackViewController, HomeViewController)
};
class FeedBackDetailScreen : public KPFeedBackViewController {
  UI_CLASS(FeedBackDetailScreen, KPFeedBackViewController)
};

class LayingOutView : public ui::View {
 public:
  explicit LayingOutView(Log& log) : log_(log) {}
  void layoutSubviews() override { log_.push_back("view.layoutSubviews"); }

 private:
  Log& log_;
};

class CustomViewController : public LoggedController {
 public:
  using LoggedController::LoggedController;
  Log* viewLog = nullptr;
  void loadView() override {
    write("loadView");
    setView(std::make_shared<LayingOutView>(*viewLog));
  }
};

using ViewControllerTest = uitest::ControllerTest;

TEST_F(ViewControllerTest, ViewLoadsOnFirstUseAndJoinsTheResponderChain) {
  auto a = std::make_shared<CustomViewController>("A", log_);
  a->viewLog = &log_;
  EXPECT_FALSE(a->isViewLoaded());
  EXPECT_EQ(a->viewIfLoaded(), nullptr);

  auto view = a->view();
  EXPECT_EQ(a->view(), view);
  EXPECT_EQ(take(), (Log{"A.loadView", "A.viewDidLoad"}));
  EXPECT_EQ(view->nextResponder(), a);

  // The default view is as large as the screen.
  auto b = make("B");
  EXPECT_EQ(b->view()->frame(), ui::Screen::bounds());

  show(a);
  EXPECT_EQ(a->nextResponder(), window_);
}

TEST_F(ViewControllerTest, LayoutCallbacksBracketTheViewsLayoutPassOncePerTurn) {
  auto a = std::make_shared<CustomViewController>("A", log_);
  a->viewLog = &log_;
  a->logLayout = true;
  show(a);

  a->view()->setNeedsLayout();
  a->view()->setNeedsLayout();
  EXPECT_TRUE(log_.empty());
  main_->runUntilIdle();
  EXPECT_EQ(take(), (Log{"A.viewWillLayoutSubviews", "view.layoutSubviews", "A.viewDidLayoutSubviews"}));

  a->view()->setFrame(a->view()->frame());  // unchanged: no pass
  main_->runUntilIdle();
  EXPECT_TRUE(log_.empty());
}

TEST_F(ViewControllerTest, RootAppearsWhenItsWindowBecomesVisible) {
  auto a = make("A");
  app_->setRootViewController(window_, a);
  EXPECT_EQ(take(), (Log{"A.viewDidLoad"}));
  app_->makeKeyAndVisible(window_);
  EXPECT_EQ(take(), (Log{"A.viewWillAppear", "A.viewDidAppear"}));
  EXPECT_EQ(a->view()->superview(), window_);
  EXPECT_EQ(a->view()->frame(), window_->bounds());
}

TEST_F(ViewControllerTest, PresentAndDismissFollowThePlatformsOrder) {
  struct Case {
    const char* name;
    bool animated;
  } cases[] = {{"animated", true}, {"not animated", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto a = make("A");
    auto b = make("B");
    show(a);

    a->presentViewController(b, c.animated, [&] { log_.push_back("presented"); });
    Log start = {"B.viewDidLoad", "A.viewWillDisappear", "B.viewWillAppear"};
    Log end = {"B.viewDidAppear", "A.viewDidDisappear", "presented"};
    if (c.animated) {
      EXPECT_EQ(take(), start);
      EXPECT_TRUE(a->isModalTransitionInProgress());
      advance(ui::ViewController::kPresentationDuration - 0.01);
      EXPECT_TRUE(log_.empty());
      advance(0.01);
      EXPECT_EQ(take(), end);
    } else {
      Log all = start;
      all.insert(all.end(), end.begin(), end.end());
      EXPECT_EQ(take(), all);
    }
    EXPECT_EQ(a->presentedViewController(), b);
    EXPECT_EQ(b->presentingViewController(), a);
    EXPECT_EQ(b->view()->superview(), window_);
    EXPECT_EQ(b->view()->frame(), window_->bounds());

    b->dismissViewControllerAnimated(c.animated, [&] { log_.push_back("dismissed"); });
    start = {"B.viewWillDisappear", "A.viewWillAppear"};
    end = {"A.viewDidAppear", "B.viewDidDisappear", "dismissed"};
    if (c.animated) {
      EXPECT_EQ(take(), start);
      EXPECT_EQ(a->presentedViewController(), b);  // until the end
      advance(ui::ViewController::kPresentationDuration);
      EXPECT_EQ(take(), end);
    } else {
      Log all = start;
      all.insert(all.end(), end.begin(), end.end());
      EXPECT_EQ(take(), all);
    }
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_EQ(b->presentingViewController(), nullptr);
    EXPECT_EQ(b->view()->superview(), nullptr);
  }
}

TEST_F(ViewControllerTest, APresentWhilePresentingIsIgnored) {
  struct Case {
    const char* name;
    // Presents C while the root A presents (or is presenting) B; returns who tries.
    std::function<Vc(const Vc& a, const Vc& b)> presenter;
    bool waitForB;
  } cases[] = {
      {"from the presenting root", [](const Vc& a, const Vc&) { return a; }, true},
      {"from the root during the animation", [](const Vc& a, const Vc&) { return a; }, false},
      {"from the presented during its animation", [](const Vc&, const Vc& b) { return b; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto a = make("A");
    auto b = make("B");
    auto third = make("C");
    show(a);
    a->presentViewController(b, true);
    if (c.waitForB) advance(1);
    bool completed = false;
    c.presenter(a, b)->presentViewController(third, true, [&] { completed = true; });
    advance(1);
    EXPECT_FALSE(completed);
    EXPECT_EQ(a->presentedViewController(), b);
    EXPECT_EQ(third->presentingViewController(), nullptr);
    EXPECT_FALSE(third->isViewLoaded());
  }

  // Once shown, the presented one may present in its turn.
  auto a = make("A");
  auto b = make("B");
  auto third = make("C");
  show(a);
  a->presentViewController(b, false);
  b->presentViewController(third, false);
  EXPECT_EQ(third->presentingViewController(), b);
  EXPECT_EQ(app_->presentedViewController(), third);
}

TEST_F(ViewControllerTest, DismissFromPresentedOrPresentingOrInside) {
  struct Case {
    const char* name;
    std::function<Vc(const Vc& root, const Vc& presented, const Vc& inside)> caller;
  } cases[] = {
      {"the presenting root", [](const Vc& root, const Vc&, const Vc&) { return root; }},
      {"the presented navigation", [](const Vc&, const Vc& presented, const Vc&) { return presented; }},
      {"a screen inside it", [](const Vc&, const Vc&, const Vc& inside) { return inside; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto root = make("Root");
    auto login = make("Login");
    auto navigation = ui::NavigationController::withRoot(login);
    show(root);
    root->presentViewController(navigation, false);
    EXPECT_EQ(login->presentingViewController(), root);
    EXPECT_EQ(app_->topViewController(), login);
    take();

    bool done = false;
    c.caller(root, navigation, login)->dismissViewControllerAnimated(true, [&] { done = true; });
    advance(ui::ViewController::kPresentationDuration);
    EXPECT_TRUE(done);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(app_->topViewController(), root);
    EXPECT_EQ(take(), (Log{"Login.viewWillDisappear", "Root.viewWillAppear", "Root.viewDidAppear",
                           "Login.viewDidDisappear"}));
  }
}

TEST_F(ViewControllerTest, ScreensInsideContainersPresentFromTheTopOfTheirFamily) {
  auto zone = make("Zone");
  auto tabs = std::make_shared<ui::TabBarController>();
  tabs->addChildViewController(ui::NavigationController::withRoot(zone));
  show(tabs);

  auto login = make("Login");
  zone->presentViewController(login, false);
  EXPECT_EQ(login->presentingViewController(), tabs);
  EXPECT_EQ(zone->presentedViewController(), login);
  EXPECT_EQ(app_->presentedViewController(), login);
  EXPECT_EQ(app_->topViewController(), login);
  // The covered tab hears it disappear like its container.
  EXPECT_EQ(uitest::appearanceOnly(take()), (Log{"Zone.viewWillDisappear", "Login.viewWillAppear",
                                                 "Login.viewDidAppear", "Zone.viewDidDisappear"}));

  // Nothing presented: dismiss just completes.
  bool done = false;
  login->dismissViewControllerAnimated(false);
  zone->dismissViewControllerAnimated(false, [&] { done = true; });
  EXPECT_TRUE(done);
}

TEST_F(ViewControllerTest, ChildrenMoveAndShareTheParentsAppearance) {
  auto parent = make("P");
  auto inside = make("In");
  auto outside = make("Out");
  parent->addChildViewController(inside);
  parent->addChildViewController(outside);
  EXPECT_EQ(take(), (Log{"In.willMoveToParent", "Out.willMoveToParent"}));
  parent->view()->addSubview(inside->view());
  inside->didMoveToParentViewController(parent);
  take();

  show(parent);
  app_->setRootViewController(window_, nullptr);
  EXPECT_EQ(uitest::appearanceOnly(take()), (Log{"P.viewWillDisappear", "In.viewWillDisappear",
                                                 "P.viewDidDisappear", "In.viewDidDisappear"}));

  outside->removeFromParentViewController();
  EXPECT_EQ(take(), (Log{"Out.didMoveToNil"}));
  EXPECT_EQ(outside->parentViewController(), nullptr);
  EXPECT_EQ(parent->childViewControllers(), (std::vector<Vc>{inside}));
}

TEST_F(ViewControllerTest, AppearanceIsNotSentTwice) {
  auto a = make("A");
  show(a);
  a->beginAppearanceTransition(true, false);
  a->endAppearanceTransition();
  a->endAppearanceTransition();
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(a->appearance(), ui::Appearance::Appeared);
}

TEST_F(ViewControllerTest, TheAppearanceHookRunsBeforeEachCallback) {
  show(make("Root"));
  auto a = make("A");
  a->view();
  take();
  auto previous =
      ui::ViewController::setAppearanceHook([&](ui::ViewController& c, ui::AppearanceEvent event, bool) {
        if (event == ui::AppearanceEvent::DidAppear)
          log_.push_back("hook:" + static_cast<LoggedController&>(c).name());
      });
  app_->rootViewController()->presentViewController(a, false);
  ui::ViewController::setAppearanceHook(previous);
  EXPECT_EQ(take(), (Log{"Root.viewWillDisappear", "A.viewWillAppear", "hook:A", "A.viewDidAppear",
                         "Root.viewDidDisappear"}));
}

TEST(ViewControllerClassTest, AppSubclassesAreKnownByName) {
  FeedBackDetailScreen detail;
  EXPECT_TRUE(detail.isKindOf("KPFeedBackViewController"));
  EXPECT_TRUE(detail.isKindOf("HomeViewController"));
  EXPECT_TRUE(detail.isKindOf<ui::ViewController>());
  EXPECT_FALSE(detail.isExactly("KPFeedBackViewController"));
  KPFeedBackViewController feedback;
  EXPECT_TRUE(feedback.isExactly("KPFeedBackViewController"));
  HomeViewController home;
  EXPECT_FALSE(home.isKindOf("KPFeedBackViewController"));

  ui::ClassRegistry::registerClass<KPFeedBackViewController>();
  auto made = ui::ClassRegistry::create<ui::ViewController>("KPFeedBackViewController");
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->isExactly("KPFeedBackViewController"));
}

}  // namespace controller_test
