#include "app/views/ProgressHUDExtension.h"

#include <gtest/gtest.h>

#include "app/views/TqnLoadingView.h"
#include "platform/foundation/MainQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

using namespace std::chrono_literals;
using ui::Rect;

class TransientMessageTest : public ::testing::Test {
 protected:
  TransientMessageTest() {
    window_ = std::make_shared<ui::Window>(ui::Screen::bounds());
    app_->makeKeyAndVisible(window_);
  }

  int hudsIn(const ui::View& view) const {
    int n = 0;
    for (auto& sub : view.subviews()) n += sub->isKindOf<ui::ProgressHUD>() ? 1 : 0;
    return n;
  }

  fnd::ScopedMainQueue queue_;
  ui::ScopedApplication app_;
  std::shared_ptr<ui::Window> window_;
};

TEST_F(TransientMessageTest, TextReplacesASpinnerAndGoesAfterItsTime) {
  auto spinner = ProgressHUDExtension::showHUD("加载中");
  ASSERT_TRUE(spinner);
  EXPECT_EQ(spinner->superview(), window_);
  EXPECT_EQ(spinner->mode(), ui::ProgressHUDMode::Indeterminate);
  EXPECT_EQ(spinner->labelFont().pointSize(), 15);
  EXPECT_EQ(spinner->margin(), 15);
  EXPECT_EQ(spinner->yOffset(), 0);  // the window is the screen's height

  auto message = ProgressHUDExtension::showOnlyText("清除成功");
  EXPECT_EQ(message, spinner);  // the same HUD, now a text
  EXPECT_EQ(message->mode(), ui::ProgressHUDMode::Text);
  EXPECT_EQ(message->labelText(), "清除成功");
  EXPECT_EQ(message->labelFont().pointSize(), 14);
  EXPECT_EQ(hudsIn(*window_), 1);
  queue_->advance(1100ms);
  EXPECT_EQ(hudsIn(*window_), 1);
  ProgressHUDExtension::showOnlyText("保存失败");  // restarts the time
  queue_->advance(1100ms);
  EXPECT_EQ(hudsIn(*window_), 1);
  queue_->advance(1000ms);  // past 1.2 s and the hide animation
  EXPECT_EQ(hudsIn(*window_), 0);
}

TEST_F(TransientMessageTest, LiftOnlyForBaseHUDsInShorterViews) {
  auto panel = std::make_shared<ui::View>(Rect{0, 0, 320, 300});
  window_->addSubview(panel);
  auto text = ProgressHUDExtension::showOnlyText("请输入文字", panel);
  EXPECT_EQ(text->yOffset(), 0);  // centred in the shorter view
  text->hide(false);
  auto base = ProgressHUDExtension::showHUD("稍候", panel);
  EXPECT_EQ(base->yOffset(), -32);
}

TEST_F(TransientMessageTest, PictureMessagesLastOneSecond) {
  auto hud = ProgressHUDExtension::showHUDImage("收藏成功", "common_mb_success");
  ASSERT_TRUE(hud);
  EXPECT_EQ(hud->mode(), ui::ProgressHUDMode::CustomView);
  auto picture = std::dynamic_pointer_cast<ui::ImageView>(hud->customView());
  ASSERT_TRUE(picture && picture->image());
  EXPECT_EQ(picture->image()->name(), "common_mb_success");
  queue_->advance(900ms);
  EXPECT_EQ(hudsIn(*window_), 1);
  queue_->advance(1000ms);
  EXPECT_EQ(hudsIn(*window_), 0);
}

TEST_F(TransientMessageTest, HideHUDHidesTheSpinner) {
  ProgressHUDExtension::showHUD("加载中");
  ProgressHUDExtension::hideHUD();
  queue_->advance(1000ms);
  EXPECT_EQ(hudsIn(*window_), 0);
}

// Screens for a reader to look at: a loading view over a sample screen, and a
// message over it. Written where TQN_SCREENSHOT_DIR says, if it says.
TEST_F(TransientMessageTest, Screenshots) {
  auto screen = std::make_shared<ui::ViewController>();
  auto navigation = std::make_shared<ui::NavigationController>();
  navigation->setViewControllers({screen}, false);
  app_->setRootViewController(window_, navigation);
  screen->view()->setBackgroundColor(ui::Color::white());
  auto bar = std::make_shared<ui::View>(Rect{0, 0, 320, 64});
  bar->setBackgroundColor(ui::Color::rgb(247 / 255.0, 247 / 255.0, 247 / 255.0));
  auto title = std::make_shared<ui::Label>();
  title->setText("搜索答案");
  title->setFont(ui::Font::systemFont(18));
  title->setTextColor(ui::Color::hex(0x333333));
  title->setTextAlignment(ui::TextAlignment::Center);
  title->setFrame({0, 20, 320, 44});
  bar->addSubview(title);
  screen->view()->addSubview(bar);
  for (int i = 0; i < 6; ++i) {
    auto row = std::make_shared<ui::Label>();
    row->setText("七年级 数学 上册 第" + std::to_string(i + 1) + "章 练习册答案");
    row->setFont(ui::Font::systemFont(15));
    row->setFrame({15, 80.0 + i * 50, 290, 40});
    screen->view()->addSubview(row);
  }
  queue_->runUntilIdle();

  auto loading = TqnLoadingView::loadingViewWithViewController(screen);
  loading->show();
  auto shot = ui::Renderer::render(*window_, 0);
  ASSERT_TRUE(shot);
  // The grey box in the middle of the content, below the bar.
  const auto box = loading->convertRect(loading->centerView()->frame(), window_.get());
  const auto inBox = shot->pixelAt(static_cast<int>((box.x() + 5) * 2), static_cast<int>((box.y() + 5) * 2));
  EXPECT_LT(inBox.red, 0.95);  // greyed, not the white screen
  loading->dismiss();

  ProgressHUDExtension::showOnlyText("清除成功");
  queue_->advance(400ms);  // shown
  auto message = ui::Renderer::render(*window_, 0);
  const auto middle = message->pixelAt(320, 568);
  EXPECT_LT(middle.red, 0.5);  // the dark box in the middle
  if (const char* dir = std::getenv("TQN_SCREENSHOT_DIR")) {
    ui::writeFile(std::filesystem::path(dir) / "loading.png", ui::encodePng(*shot));
    ui::writeFile(std::filesystem::path(dir) / "message.png", ui::encodePng(*message));
  }
}

}  // namespace
