#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/ScreenRegistry.h"
#include "app/base/BaseViewController.h"
#include "app/utils/NavigationSafeTransition.h"
#include "platform/foundation/Keychain.h"
#include "platform/services/Analytics.h"
#include "platform/ui/DrawerController.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "services/storage/TqnAppData.h"
#include "tests/peer/TempDir.h"
#include "tests/support/Driver.h"

namespace apptest {

// Pictures for a reader to look at go where TQN_SCREENSHOT_DIR says, else
// into the build folder; never into the source tree.
inline std::filesystem::path screenshotDir() {
  if (const char* dir = std::getenv("TQN_SCREENSHOT_DIR"); dir && *dir) return dir;
  return TQN_APP_SCREENSHOT_DIR;
}

// One picture of the driver's window, as `name`.png.
inline void saveScreenshot(const ui::testing::Driver& driver, const std::string& name) {
  EXPECT_TRUE(driver.screenshot(screenshotDir() / (name + ".png"))) << name;
}

// White rows of text from `top` down, 60 points high with a hairline gap,
// for a picture to show a screen with something on it.
inline std::vector<std::shared_ptr<ui::Label>> listRows(const std::vector<std::string>& texts, double top = 74) {
  std::vector<std::shared_ptr<ui::Label>> rows;
  double y = top;
  for (const auto& text : texts) {
    auto row = std::make_shared<ui::Label>(ui::Rect{0, y, ui::Screen::size().width, 60});
    row->setBackgroundColor(ui::Color::white());
    row->setText("   " + text);
    row->setFont(ui::Font::systemFont(15));
    row->setTextColor(ui::Color::hex(0x333333));
    rows.push_back(std::move(row));
    y += 61;
  }
  return rows;
}

// The application around the screens under test: the driver on virtual
// time, a settings archive of the test's own (signed out until signIn), the
// analytics recorder, the transition guard, and the root drawer around a tab
// bar of navigation controllers, held by the application's delegate.
class ShellFixture : public ::testing::Test {
 protected:
  ShellFixture() {
    appData_ = std::make_shared<TqnAppData>(folder_.path() / TqnAppData::kFileName, keychain_);
    BaseViewController::setEnvironment({[data = appData_] { return data; }});
    previousAnalytics_ = svc::AnalyticsClient::install(analytics_);
    APSafeTransition::install();
    d_.application().setDelegate(delegate_);
  }

  ~ShellFixture() override {
    APSafeTransition::uninstall();
    svc::AnalyticsClient::install(previousAnalytics_);
    BaseViewController::setEnvironment({});
  }

  void signIn(const std::string& id = "42") { appData_->setUserId(id); }
  void signOut() { appData_->setUserId(std::nullopt); }

  // The drawer with a side menu and one tab per root, each in its own
  // navigation controller, shown as the window's root.
  void showTabs(const std::vector<std::shared_ptr<ui::ViewController>>& roots) {
    std::vector<std::shared_ptr<ui::ViewController>> tabs;
    for (const auto& root : roots) tabs.push_back(ui::NavigationController::withRoot(root));
    tabs_ = std::make_shared<ui::TabBarController>();
    tabs_->setViewControllers(tabs);
    drawer_ = ui::DrawerController::create(tabs_, std::make_shared<ui::ViewController>());
    delegate_->setDrawerController(drawer_);
    d_.show(drawer_);
  }

  std::shared_ptr<ui::NavigationController> navigation(int tab = 0) const {
    return std::dynamic_pointer_cast<ui::NavigationController>(tabs_->viewControllers().at(tab));
  }

  // Runs a push or pop's slide to its end.
  void settle() { d_.advance(std::chrono::milliseconds(400)); }

  ui::testing::Driver d_;
  peer::TempDir folder_;
  std::shared_ptr<fnd::MemoryKeychain> keychain_ = std::make_shared<fnd::MemoryKeychain>();
  std::shared_ptr<TqnAppData> appData_;
  std::shared_ptr<svc::LocalAnalyticsClient> analytics_ = std::make_shared<svc::LocalAnalyticsClient>();
  std::shared_ptr<svc::AnalyticsClient> previousAnalytics_;
  std::shared_ptr<AppDelegate> delegate_ = std::make_shared<AppDelegate>();
  std::shared_ptr<ui::TabBarController> tabs_;
  std::shared_ptr<ui::DrawerController> drawer_;
};

}  // namespace apptest
