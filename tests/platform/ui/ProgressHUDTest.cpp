#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "tests/platform/ui/KeyboardFixture.h"

namespace {

using namespace std::chrono_literals;

using ui::ProgressHUD;
using ui::ProgressHUDMode;
using ui::Rect;

class ProgressHUDTest : public kbtest::KeyboardTestBase {
 protected:
  std::shared_ptr<ui::View> addView(Rect frame) {
    auto view = std::make_shared<ui::View>(frame);
    window()->addSubview(view);
    return view;
  }
};

TEST_F(ProgressHUDTest, AddedToTheKeyWindowWhenNoViewIsGiven) {
  auto hud = ProgressHUD::showHUDAddedTo(nullptr, false);
  EXPECT_EQ(hud->superview(), window());
  EXPECT_EQ(hud->frame(), window()->bounds());
  EXPECT_EQ(ProgressHUD::HUDForView(nullptr), hud);
  EXPECT_TRUE(hud->isShowing());
  EXPECT_EQ(hud->alpha(), 1);
}

TEST_F(ProgressHUDTest, BoxHoldsItsContentWithinTheMargin) {
  // Fixed measurer: 14-point text is 14 a character wide and 16.8 high.
  auto hud = ProgressHUD::showHUDAddedTo(window(), false);
  hud->setLabelText("加载中");
  hud->setLabelFont(ui::Font::systemFont(14));
  hud->setMargin(15);
  window()->layoutIfNeeded();
  // Spinner (37) over the label (42 x 17 rounded up), 4 apart.
  Rect box = hud->boxRect();
  EXPECT_EQ(box.width(), 42 + 30);
  EXPECT_EQ(box.height(), 37 + 4 + 17 + 30);
  EXPECT_EQ(box.center(), (ui::Point{160, 284}));
  EXPECT_EQ(hud->label()->frame(), (Rect{139, box.y() + 15 + 37 + 4, 42, 17}));

  hud->setMode(ProgressHUDMode::Text);
  EXPECT_EQ(hud->boxRect().height(), 17 + 30);

  auto picture = std::make_shared<ui::View>(Rect{0, 0, 30, 20});
  hud->setCustomView(picture);
  hud->setMode(ProgressHUDMode::CustomView);
  window()->layoutIfNeeded();
  EXPECT_EQ(hud->boxRect().height(), 20 + 4 + 17 + 30);
  EXPECT_EQ(picture->frame().center().x, 160);
  EXPECT_FALSE(picture->isHidden());
}

TEST_F(ProgressHUDTest, VerticalOffsetMovesTheBoxButKeepsItInside) {
  auto view = addView({0, 64, 320, 400});
  auto hud = ProgressHUD::showHUDAddedTo(view, false);
  hud->setMode(ProgressHUDMode::Text);
  hud->setLabelText("保存失败");
  // The rule of the application's HUDs: lifted 32 in a view shorter than the screen.
  hud->setYOffset(view->bounds().height() != ui::Screen::size().height ? -32 : 0);
  EXPECT_EQ(hud->boxRect().center().y, 200 - 32);
  hud->setYOffset(-1000);
  EXPECT_EQ(hud->boxRect().y(), 0);
}

TEST_F(ProgressHUDTest, HidesAfterTheDelayOnTheClock) {
  auto hud = ProgressHUD::showHUDAddedTo(nullptr, true);
  hud->setRemoveFromSuperViewOnHide(true);
  hud->setMode(ProgressHUDMode::Text);
  hud->setLabelText("清除成功");
  hud->hide(true, 1.2);
  advance(1199ms);
  EXPECT_TRUE(hud->isShowing());
  advance(1ms);
  EXPECT_FALSE(hud->isShowing());
  EXPECT_EQ(ProgressHUD::HUDForView(nullptr), nullptr);  // on its way out
  EXPECT_EQ(hud->superview(), window());
  advance(300ms);
  EXPECT_EQ(hud->superview(), nullptr);
}

// A message sent while a spinner shows takes the spinner over and restarts the hide time.
TEST_F(ProgressHUDTest, TopMostHudIsReusedAndItsHideTimeRestarts) {
  auto below = ProgressHUD::showHUDAddedTo(nullptr, false);
  auto spinner = ProgressHUD::showHUDAddedTo(nullptr, true);
  spinner->setRemoveFromSuperViewOnHide(true);
  spinner->setLabelText("正在加载");
  spinner->hide(true, 5);
  advance(1s);

  auto reused = ProgressHUD::HUDForView(nullptr);
  ASSERT_EQ(reused, spinner);
  reused->setMode(ProgressHUDMode::Text);
  reused->setLabelText("请输入文字");
  reused->hide(true, 1.2);
  advance(1500ms);
  EXPECT_FALSE(spinner->isShowing());
  advance(300ms);
  EXPECT_EQ(spinner->superview(), nullptr);
  EXPECT_EQ(ProgressHUD::HUDForView(nullptr), below);
  EXPECT_EQ(ProgressHUD::allHUDsForView(nullptr).size(), 1u);

  EXPECT_TRUE(ProgressHUD::hideHUDForView(nullptr, false));
  EXPECT_EQ(below->superview(), nullptr);
  EXPECT_FALSE(ProgressHUD::hideHUDForView(nullptr, false));
}

TEST_F(ProgressHUDTest, ShowingAgainWhileHidingKeepsIt) {
  auto hud = ProgressHUD::showHUDAddedTo(nullptr, true);
  hud->setRemoveFromSuperViewOnHide(true);
  hud->hide(true);
  advance(100ms);
  hud->show(true);
  advance(1s);
  EXPECT_EQ(hud->superview(), window());
  EXPECT_TRUE(hud->isShowing());
  EXPECT_EQ(hud->alpha(), 1);
}

TEST_F(ProgressHUDTest, TakesTouchesWhileShownAndDrawsItsBox) {
  auto hud = ProgressHUD::showHUDAddedTo(nullptr, false);
  hud->setLabelText("加载中");
  EXPECT_EQ(window()->hitTest({10, 10}), hud);
  auto shot = ui::Renderer::render(*window(), 1);
  ui::Point c = hud->boxRect().center();
  ui::Color inBox = shot->pixelAt(static_cast<int>(hud->boxRect().x() + 3), static_cast<int>(c.y));
  EXPECT_LT(inBox.red, 0.3);
  EXPECT_GT(inBox.alpha, 0.7);

  hud->hide(false);
  EXPECT_TRUE(hud->isHidden());
  EXPECT_NE(window()->hitTest({10, 10}), hud);
}

}  // namespace
