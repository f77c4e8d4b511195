#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"
#include "tests/platform/ui/KeyboardFixture.h"
#include "tests/support/Screenshots.h"

namespace {

using namespace std::chrono_literals;

using ui::Keyboard;
using ui::Rect;

class KeyboardTest : public kbtest::KeyboardTestBase {
 protected:
  std::shared_ptr<ui::TextField> addField(Rect frame) {
    auto field = std::make_shared<ui::TextField>(frame);
    window()->addSubview(field);
    return field;
  }
};

TEST_F(KeyboardTest, ShowAndHideAnnounceTheFramesAndTheDuration) {
  auto field = addField({20, 100, 280, 40});
  field->becomeFirstResponder();
  EXPECT_EQ(heard_.names(), (std::vector<std::string>{ui::kKeyboardWillShowNotification,
                                                      ui::kTextFieldTextDidBeginEditingNotification}));
  const auto& willShow = heard_.all[0];
  EXPECT_EQ(*willShow.value<Rect>(ui::kKeyboardFrameEndUserInfoKey), (Rect{0, 352, 320, 216}));
  EXPECT_EQ(*willShow.value<Rect>(ui::kKeyboardFrameBeginUserInfoKey), (Rect{0, 568, 320, 216}));
  EXPECT_EQ(*willShow.value<double>(ui::kKeyboardAnimationDurationUserInfoKey), 0.25);
  EXPECT_EQ(Keyboard::shared().frame(), (Rect{0, 352, 320, 216}));
  EXPECT_EQ(Keyboard::shared().window(), window());

  // Did-show comes when the slide would end.
  advance(249ms);
  EXPECT_TRUE(heard_.named(ui::kKeyboardDidShowNotification).empty());
  advance(1ms);
  EXPECT_EQ(heard_.named(ui::kKeyboardDidShowNotification).size(), 1u);

  heard_.clear();
  field->resignFirstResponder();
  auto willHide = heard_.named(ui::kKeyboardWillHideNotification);
  ASSERT_EQ(willHide.size(), 1u);
  EXPECT_EQ(*willHide[0].value<Rect>(ui::kKeyboardFrameEndUserInfoKey), (Rect{0, 568, 320, 216}));
  EXPECT_EQ(*willHide[0].value<double>(ui::kKeyboardAnimationDurationUserInfoKey), 0.25);
  EXPECT_FALSE(Keyboard::shared().isVisible());
  advance(250ms);
  EXPECT_EQ(heard_.named(ui::kKeyboardDidHideNotification).size(), 1u);
}

TEST_F(KeyboardTest, FrameFollowsTheDeviceScreen) {
  ui::ScopedDevice device(ui::DeviceProfile::screen375x667());
  window()->setFrame({0, 0, 375, 667});
  auto field = addField({20, 100, 280, 40});
  field->becomeFirstResponder();
  EXPECT_EQ(*heard_.all[0].value<Rect>(ui::kKeyboardFrameEndUserInfoKey), (Rect{0, 451, 375, 216}));
}

TEST_F(KeyboardTest, MovingFocusBetweenInputsKeepsTheKeyboardUp) {
  auto a = addField({20, 100, 280, 40});
  auto b = std::make_shared<ui::TextView>(Rect{20, 200, 280, 80});
  window()->addSubview(b);
  a->becomeFirstResponder();
  advance(1s);
  heard_.clear();

  b->becomeFirstResponder();
  EXPECT_TRUE(heard_.named(ui::kKeyboardWillHideNotification).empty());
  auto shows = heard_.named(ui::kKeyboardWillShowNotification);
  ASSERT_EQ(shows.size(), 1u);
  EXPECT_EQ(*shows[0].value<Rect>(ui::kKeyboardFrameBeginUserInfoKey), (Rect{0, 352, 320, 216}));
  EXPECT_EQ(Keyboard::shared().input(), b);
  EXPECT_FALSE(a->isEditing());
  advance(1s);
  EXPECT_TRUE(heard_.named(ui::kKeyboardDidHideNotification).empty());
}

TEST_F(KeyboardTest, HidingBeforeTheSlideEndsCancelsDidShow) {
  auto field = addField({20, 100, 280, 40});
  field->becomeFirstResponder();
  advance(100ms);
  field->resignFirstResponder();
  advance(1s);
  EXPECT_TRUE(heard_.named(ui::kKeyboardDidShowNotification).empty());
  EXPECT_EQ(heard_.named(ui::kKeyboardDidHideNotification).size(), 1u);
}

TEST_F(KeyboardTest, AnEditingFieldThatGoesTakesTheKeyboardWithIt) {
  auto field = addField({20, 100, 280, 40});
  field->becomeFirstResponder();
  heard_.clear();  // the notifications hold the field
  field->removeFromSuperview();
  field.reset();
  EXPECT_FALSE(Keyboard::shared().isVisible());
  EXPECT_EQ(heard_.named(ui::kKeyboardWillHideNotification).size(), 1u);
}

// --- The keyboard manager's policy ------------------------------------------

class Screen : public ui::ViewController {
  UI_CLASS(Screen, ViewController)
};
class KPFeedBackViewController : public ui::ViewController {
  UI_CLASS(KPFeedBackViewController, ViewController)
};
class EditViewController : public ui::ViewController {
  UI_CLASS(EditViewController, ViewController)
};
class AdviceScreen : public EditViewController {
  UI_CLASS(AdviceScreen, EditViewController)
};

class KeyboardManagerTest : public KeyboardTest {
 protected:
  // Start-up's settings.
  void setUpManager() {
    auto& manager = ui::KeyboardManager::shared();
    manager.setEnable(true);
    manager.setEnableAutoToolbar(false);
    manager.setShouldResignOnTouchOutside(true);
    manager.addDisabledClass("KPFeedBackViewController");
    manager.addDisabledClass("EditViewController");
  }

  std::shared_ptr<ui::TextField> show(const std::shared_ptr<ui::ViewController>& screen) {
    app_->setRootViewController(window(), screen);
    auto field = std::make_shared<ui::TextField>(Rect{20, 100, 280, 40});
    screen->view()->addSubview(field);
    fingers_.main()->runUntilIdle();
    return field;
  }
};

TEST_F(KeyboardManagerTest, TapOutsideResignsExceptOnTheScreensThatHandleTheKeyboard) {
  setUpManager();
  struct Case {
    std::shared_ptr<ui::ViewController> screen;
    bool resigns;
  };
  std::vector<Case> cases{{std::make_shared<Screen>(), true},
                          {std::make_shared<KPFeedBackViewController>(), false},
                          {std::make_shared<EditViewController>(), false},
                          {std::make_shared<AdviceScreen>(), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen->className());
    auto field = show(c.screen);
    fingers_.tap({160, 120});  // on the field: starts editing
    ASSERT_TRUE(field->isFirstResponder());
    fingers_.tap({150, 300});  // well away from it
    EXPECT_EQ(!field->isFirstResponder(), c.resigns);
    EXPECT_EQ(!Keyboard::shared().isVisible(), c.resigns);
    field->resignFirstResponder();
  }
}

TEST_F(KeyboardManagerTest, TouchesOutsideStillReachWhatTheyLandOn) {
  setUpManager();
  auto screen = std::make_shared<Screen>();
  auto field = show(screen);
  int pressed = 0;
  auto button = std::make_shared<ui::Button>();
  button->setFrame({20, 250, 100, 44});
  button->addTarget([&](ui::Control&) { ++pressed; }, ui::ControlEvent::TouchUpInside);
  screen->view()->addSubview(button);

  field->becomeFirstResponder();
  fingers_.tap({70, 272});
  EXPECT_EQ(pressed, 1);
  // A control takes its own tap; the field keeps the keyboard.
  EXPECT_TRUE(field->isFirstResponder());

  // Touches inside the field never resign it, nor does a drag.
  fingers_.tap({100, 110});
  EXPECT_TRUE(field->isFirstResponder());
  fingers_.drag({150, 400}, {150, 200});
  EXPECT_TRUE(field->isFirstResponder());
}

TEST_F(KeyboardManagerTest, OffByDefaultAndWhenDisabled) {
  auto field = show(std::make_shared<Screen>());
  field->becomeFirstResponder();
  fingers_.tap({150, 300});
  EXPECT_TRUE(field->isFirstResponder());

  setUpManager();
  fingers_.tap({150, 300});
  EXPECT_FALSE(field->isFirstResponder());

  ui::KeyboardManager::shared().setEnable(false);
  field->becomeFirstResponder();
  fingers_.tap({150, 300});
  EXPECT_TRUE(field->isFirstResponder());
  EXPECT_TRUE(window()->gestureRecognizers().empty());
}

TEST_F(KeyboardManagerTest, LowInputsSlideTheScreenUpExceptOnExcludedScreens) {
  setUpManager();
  for (bool excluded : {false, true}) {
    SCOPED_TRACE(excluded);
    std::shared_ptr<ui::ViewController> screen;
    if (excluded) {
      screen = std::make_shared<AdviceScreen>();
    } else {
      screen = std::make_shared<Screen>();
    }
    show(screen);
    auto low = std::make_shared<ui::TextField>(Rect{20, 500, 280, 40});
    auto high = std::make_shared<ui::TextField>(Rect{20, 50, 280, 40});
    screen->view()->addSubview(low);
    screen->view()->addSubview(high);

    low->becomeFirstResponder();
    // The field's bottom (540) kept 10 above the keyboard's top (352).
    EXPECT_EQ(screen->view()->frame().y(), excluded ? 0 : -198);
    // Focus moving to a field that is in sight brings the screen back down.
    high->becomeFirstResponder();
    EXPECT_EQ(screen->view()->frame().y(), 0);
    low->becomeFirstResponder();
    high->becomeFirstResponder();
    high->resignFirstResponder();
    low->becomeFirstResponder();
    low->resignFirstResponder();
    advance(1s);
    EXPECT_EQ(screen->view()->frame().y(), 0);
  }
}

TEST_F(KeyboardManagerTest, TheKeyboardTakesTheTouchesOnItAndLiesBelowOverlays) {
  setUpManager();
  auto screen = std::make_shared<Screen>();
  // An overlay already over the screen (a HUD) stays over the keyboard that comes after it.
  auto hud = std::make_shared<ui::View>(Rect{100, 400, 120, 60});
  window()->addSubview(hud);
  auto field = show(screen);
  int pressed = 0;
  auto under = std::make_shared<ui::Button>();
  under->setFrame({20, 480, 100, 44});  // where the keyboard comes up
  under->addTarget([&](ui::Control&) { ++pressed; }, ui::ControlEvent::TouchUpInside);
  screen->view()->addSubview(under);

  field->becomeFirstResponder();
  advance(250ms);
  auto panel = Keyboard::shared().view();
  ASSERT_EQ(panel->superview(), window());
  const auto& layers = window()->subviews();
  EXPECT_EQ(layers, (std::vector<std::shared_ptr<ui::View>>{screen->view(), panel, hud}));

  // A tap on the button under the keys does nothing, and typing goes on.
  fingers_.tap({70, 502});
  EXPECT_EQ(pressed, 0);
  EXPECT_TRUE(field->isFirstResponder());
  // An alert shown now covers the keyboard too.
  auto alert = std::make_shared<ui::View>(window()->bounds());
  window()->addSubview(alert);
  EXPECT_LT(std::find(layers.begin(), layers.end(), panel), std::find(layers.begin(), layers.end(), alert));
  alert->removeFromSuperview();

  // Once the keyboard has slid away the button is pressed again, and the panel has left the window.
  field->resignFirstResponder();
  advance(250ms);
  EXPECT_EQ(panel->superview(), nullptr);
  fingers_.tap({70, 502});
  EXPECT_EQ(pressed, 1);
}

// --- What the screen shows ---------------------------------------------------

TEST_F(KeyboardTest, ScreenshotShowsTheFieldTextAndTheKeyboard) {
  ui::ScopedTextMeasurer pango(ui::makePangoTextMeasurer());
  window()->setBackgroundColor(ui::Color::hex(0xF0F0F0));
  auto field = addField({20, 100, 280, 40});
  field->setBorderStyle(ui::TextBorderStyle::RoundedRect);
  field->setFont(ui::Font::systemFont(17));
  field->setPlaceholder("请输入关键字");
  field->becomeFirstResponder();
  field->insertText("数学");
  field->setMarkedText("shu", 3);
  advance(250ms);  // the keyboard has slid in

  auto shot = ui::Renderer::render(*window(), 2);
  ASSERT_TRUE(shot);
  ASSERT_TRUE(ui::writeFile(ui::testing::screenshotPath("text-field.png"), ui::encodePng(*shot)));

  auto near = [](ui::Color a, ui::Color b) {
    return std::abs(a.red - b.red) < 0.03 && std::abs(a.green - b.green) < 0.03 &&
           std::abs(a.blue - b.blue) < 0.03;
  };
  // The keyboard's panel along the bottom, with white keys on it below the candidate bar.
  EXPECT_TRUE(near(shot->pixelAt(2, 2 * 567), ui::Color::hex(0xD1D5DB)));
  EXPECT_TRUE(near(shot->pixelAt(2 * 20, 2 * 410), ui::Color::white()));
  // Above the keyboard the window shows.
  EXPECT_TRUE(near(shot->pixelAt(2, 2 * 340), ui::Color::hex(0xF0F0F0)));
  // Dark text inside the field (the typed characters), none in its right half.
  int inkLeft = 0, inkRight = 0;
  for (int y = 2 * 100; y < 2 * 140; ++y) {
    for (int x = 2 * 20; x < 2 * 300; ++x) {
      ui::Color c = shot->pixelAt(x, y);
      bool ink = c.red < 0.4 && c.green < 0.4 && c.blue < 0.4;
      if (ink && x < 2 * 160) ++inkLeft;
      if (ink && x >= 2 * 160) ++inkRight;
    }
  }
  EXPECT_GT(inkLeft, 200);
  EXPECT_EQ(inkRight, 0);
  // No keyboard once editing ends.
  field->resignFirstResponder();
  advance(250ms);
  auto after = ui::Renderer::render(*window(), 2);
  EXPECT_TRUE(near(after->pixelAt(2, 2 * 567), ui::Color::hex(0xF0F0F0)));
}

}  // namespace
