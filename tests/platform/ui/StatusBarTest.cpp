// The status bar: the application's state, set by the screen on top, and
// drawn by the renderer along the top of a window across the screen.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "platform/foundation/Calendar.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextMeasurer.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

using namespace std::chrono_literals;
using ui::Color;
using ui::StatusBarStyle;

// A screen with its wishes for the status bar and a background to draw them on.
class Wishing : public ui::ViewController {
  UI_CLASS(Wishing, ViewController)

 public:
  Wishing(StatusBarStyle wantedStyle, bool wantedHidden, Color background = Color::white())
      : style(wantedStyle), hidden(wantedHidden), background_(background) {}
  void viewDidLoad() override { view()->setBackgroundColor(background_); }
  StatusBarStyle preferredStatusBarStyle() const override { return style; }
  bool prefersStatusBarHidden() const override { return hidden; }

  StatusBarStyle style;
  bool hidden;

 private:
  Color background_;
};

class StatusBarTest : public testing::Test {
 protected:
  StatusBarTest() {
    window_->setBackgroundColor(Color::white());
    app_->makeKeyAndVisible(window_);
  }
  void show(const std::shared_ptr<ui::ViewController>& root) {
    app_->setRootViewController(window_, root);
    main_->runUntilIdle();
  }
  std::shared_ptr<Wishing> wish(StatusBarStyle style, bool hidden = false,
                                Color background = Color::white()) {
    return std::make_shared<Wishing>(style, hidden, background);
  }
  // The pixels of the top strip that are near `ink`, and those of the strip below it.
  std::pair<int, int> inkInStrip(const Color& ink) {
    const auto shot = ui::Renderer::render(*window_, 2);
    int strip = 0, below = 0;
    for (int y = 0; y < 80; ++y) {
      for (int x = 0; x < shot->pixelWidth(); ++x) {
        const Color c = shot->pixelAt(x, y);
        const bool near = std::abs(c.red - ink.red) < 0.2 && std::abs(c.green - ink.green) < 0.2 &&
                          std::abs(c.blue - ink.blue) < 0.2;
        if (near) ++(y < 40 ? strip : below);
      }
    }
    return {strip, below};
  }

  fnd::ScopedMainQueue main_;
  ui::ScopedApplication app_;
  std::shared_ptr<ui::Window> window_ = std::make_shared<ui::Window>(ui::Screen::bounds());
};

TEST_F(StatusBarTest, TheScreenOnTopDecidesAndTheRendererDrawsWhatItDecided) {
  auto home = wish(StatusBarStyle::Default);
  auto nav = ui::NavigationController::withRoot(home);
  show(nav);
  EXPECT_EQ(app_->statusBarStyle(), StatusBarStyle::Default);
  EXPECT_FALSE(app_->isStatusBarHidden());
  // Dark time, dots and battery in the top 20 points, nothing dark under them.
  auto [dark, darkBelow] = inkInStrip(Color::black());
  EXPECT_GT(dark, 150);
  EXPECT_EQ(darkBelow, 0);

  // A pushed screen with a dark header wants light content.
  auto header = wish(StatusBarStyle::LightContent, false, Color::hex(0x2DB36A));
  nav->pushViewController(header, true);
  EXPECT_EQ(app_->statusBarStyle(), StatusBarStyle::LightContent);
  main_->advance(1s);
  auto [light, lightBelow] = inkInStrip(Color::white());
  EXPECT_GT(light, 150);
  EXPECT_EQ(lightBelow, 0);

  // A presented screen hides it; dismissed, the screen under it decides again.
  auto reader = wish(StatusBarStyle::Default, true);
  header->presentViewController(reader, true);
  EXPECT_TRUE(app_->isStatusBarHidden());
  main_->advance(1s);
  EXPECT_EQ(inkInStrip(Color::black()).first, 0);
  reader->dismissViewControllerAnimated(true);
  EXPECT_FALSE(app_->isStatusBarHidden());
  EXPECT_EQ(app_->statusBarStyle(), StatusBarStyle::LightContent);
  main_->advance(1s);
  nav->popViewControllerAnimated(false);
  EXPECT_EQ(app_->statusBarStyle(), StatusBarStyle::Default);

  // A screen that changes its mind asks again.
  home->style = StatusBarStyle::LightContent;
  EXPECT_EQ(app_->statusBarStyle(), StatusBarStyle::Default);
  home->setNeedsStatusBarAppearanceUpdate();
  EXPECT_EQ(app_->statusBarStyle(), StatusBarStyle::LightContent);
}

TEST_F(StatusBarTest, EmbeddedScreensDoNotDecideAndTheApplicationMayDecideAlone) {
  auto outer = wish(StatusBarStyle::LightContent);
  show(outer);
  // A page embedded in the screen appears with it but leaves the status bar to it.
  auto page = wish(StatusBarStyle::Default, true);
  outer->addChildViewController(page);
  outer->view()->addSubview(page->view());
  page->beginAppearanceTransition(true, false);
  page->endAppearanceTransition();
  page->didMoveToParentViewController(outer);
  EXPECT_EQ(app_->statusBarStyle(), StatusBarStyle::LightContent);
  EXPECT_FALSE(app_->isStatusBarHidden());

  // Without screens deciding, only the application's own calls change it.
  app_->setViewControllerBasedStatusBarAppearance(false);
  show(wish(StatusBarStyle::Default, true));
  EXPECT_EQ(app_->statusBarStyle(), StatusBarStyle::LightContent);
  EXPECT_FALSE(app_->isStatusBarHidden());
  app_->setStatusBarHidden(true);
  EXPECT_TRUE(app_->isStatusBarHidden());
}

TEST_F(StatusBarTest, ShowsTheClockOfTheMainQueueInTheDevicesZone) {
  auto& settings = fnd::Settings::shared();
  fnd::Calendar::defineSettings(settings);
  const std::string previous = settings.value(fnd::Calendar::kTimeZoneSetting);
  settings.set(fnd::Calendar::kTimeZoneSetting, "Asia/Shanghai");
  // The virtual clock starts at 2026-01-01 00:00 UTC: 08:00 in Beijing.
  EXPECT_EQ(ui::Renderer::statusBarTime(main_.clock().wallNow()), "08:00");
  main_->advance(std::chrono::minutes(61));
  EXPECT_EQ(ui::Renderer::statusBarTime(main_.clock().wallNow()), "09:01");
  settings.set(fnd::Calendar::kTimeZoneSetting, previous);
}

}  // namespace
