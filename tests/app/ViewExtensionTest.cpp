#include "app/utils/ViewExtension.h"

#include <gtest/gtest.h>

#include "platform/foundation/MainQueue.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace view_extension_test {

using namespace ViewExtension;
using ui::Rect;

class ViewExtensionTest : public ::testing::Test {
 protected:
  ViewExtensionTest() {
    window_ = std::make_shared<ui::Window>(Rect{0, 0, 320, 568});
    app_->makeKeyAndVisible(window_);
  }
  ~ViewExtensionTest() override { ui::Button::setHighlightPolicy(nullptr); }

  fnd::ScopedMainQueue queue_;
  ui::ScopedApplication app_;
  std::shared_ptr<ui::Window> window_;
};

TEST_F(ViewExtensionTest, FrameShortcuts) {
  auto view = std::make_shared<ui::View>(Rect{10, 20, 30, 40});
  EXPECT_EQ(right(*view), 40);
  EXPECT_EQ(bottom(*view), 60);
  EXPECT_EQ(centerX(*view), 25);
  setRight(*view, 100);
  EXPECT_EQ(x(*view), 70);
  EXPECT_EQ(width(*view), 30);
  setBottom(*view, 100);
  EXPECT_EQ(y(*view), 60);
  setSize(*view, {5, 6});
  EXPECT_EQ(view->frame(), (Rect{70, 60, 5, 6}));
  setCenterY(*view, 0);
  EXPECT_EQ(y(*view), -3);
}

TEST_F(ViewExtensionTest, TreeOperations) {
  auto parent = std::make_shared<ui::View>(Rect{0, 0, 100, 100});
  EXPECT_EQ(lastSubviewOnX(*parent), nullptr);
  auto a = std::make_shared<ui::View>(Rect{50, 10, 1, 1});
  auto b = std::make_shared<ui::View>(Rect{50, 30, 1, 1});
  auto c = std::make_shared<ui::View>(Rect{20, 30, 1, 1});
  parent->addSubview(a);
  parent->addSubview(b);
  parent->addSubview(c);
  EXPECT_EQ(lastSubviewOnX(*parent), a);  // the earliest of equal ones
  EXPECT_EQ(lastSubviewOnY(*parent), b);
  removeAllSubviews(*parent);
  EXPECT_TRUE(parent->subviews().empty());
}

TEST_F(ViewExtensionTest, OwningControllerThroughTheResponderChain) {
  auto controller = std::make_shared<ui::ViewController>();
  window_->addSubview(controller->view());
  auto inner = std::make_shared<ui::View>();
  controller->view()->addSubview(inner);
  EXPECT_EQ(viewController(*inner), controller);
  EXPECT_EQ(viewController(ui::View()), nullptr);
}

TEST_F(ViewExtensionTest, Visibility) {
  auto scroller = std::make_shared<ui::View>(Rect{0, 0, 320, 568});
  window_->addSubview(scroller);
  auto row = std::make_shared<ui::View>(Rect{0, 100, 320, 50});
  scroller->addSubview(row);
  EXPECT_TRUE(isDisplayedInScreen(row.get()));
  scroller->setBounds({0, 700, 320, 568});  // scrolled far down: the row is above the screen
  EXPECT_FALSE(isDisplayedInScreen(row.get()));
  scroller->setBounds({0, 125, 320, 568});  // half inside
  EXPECT_TRUE(isDisplayedInScreen(row.get()));
  row->setHidden(true);
  EXPECT_FALSE(isDisplayedInScreen(row.get()));
  row->setHidden(false);
  scroller->setHidden(true);  // only the view's own flag counts
  EXPECT_TRUE(isDisplayedInScreen(row.get()));
  EXPECT_FALSE(isDisplayedInScreen(nullptr));
  EXPECT_FALSE(isDisplayedInScreen(std::make_shared<ui::View>(Rect{0, 0, 10, 10}).get()));  // no superview
}

TEST_F(ViewExtensionTest, ButtonsThatDoNotAdjustNeverLookPressed) {
  installButtonHighlightRule();
  auto custom = std::make_shared<ui::Button>(Rect{0, 0, 100, 40});
  custom->setAdjustsImageWhenHighlighted(false);
  auto system = std::make_shared<ui::Button>(ui::ButtonType::System, Rect{0, 100, 100, 40});
  window_->addSubview(custom);
  window_->addSubview(system);
  window_->sendTouch(ui::TouchPhase::Began, {50, 20});
  EXPECT_FALSE(custom->isHighlighted());
  window_->sendTouch(ui::TouchPhase::Ended, {50, 20});
  window_->sendTouch(ui::TouchPhase::Began, {50, 120});
  EXPECT_TRUE(system->isHighlighted());
  window_->sendTouch(ui::TouchPhase::Ended, {50, 120});
}

TEST_F(ViewExtensionTest, EmptySectionsCountWhenTheFlagSaysSo) {
  struct TwoEmptySections : ui::TableViewDataSource {
    int numberOfSectionsInTableView(ui::TableView&) override { return 2; }
    int tableViewNumberOfRowsInSection(ui::TableView&, int) override { return 0; }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
      return nullptr;
    }
  };
  auto table = std::make_shared<ui::TableView>(Rect{0, 0, 320, 400});
  auto source = std::make_shared<TwoEmptySections>();
  table->setDataSource(source);
  table->reloadData();
  EXPECT_EQ(rvx_totalDataCount(*table), 0);
  table->setTotalDataCountContainsSectionCount(true);
  EXPECT_EQ(rvx_totalDataCount(*table), 2);
  installScrollDataCountRule();
  EXPECT_EQ(ui::RefreshFooter::dataCount(*table), 2);
  ui::RefreshFooter::setDataCountHook(nullptr);
}

TEST_F(ViewExtensionTest, AlertsShowLaterOnTheMainQueue) {
  int tapped = -1;
  showAlertView("提示", "内容", [&](ui::AlertView&, int index) { tapped = index; });
  auto findAlert = [&]() -> std::shared_ptr<ui::AlertView> {
    for (auto& sub : window_->subviews()) {
      if (auto alert = std::dynamic_pointer_cast<ui::AlertView>(sub)) return alert;
    }
    return nullptr;
  };
  EXPECT_EQ(findAlert(), nullptr);
  queue_->runUntilIdle();
  auto alert = findAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->tag(), kAlertTag);
  EXPECT_EQ(alert->buttonTitleAtIndex(0), "确定");
  alert->clickButtonAtIndex(0);
  EXPECT_EQ(tapped, 0);
}

}  // namespace view_extension_test
