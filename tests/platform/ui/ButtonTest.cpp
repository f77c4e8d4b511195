#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/TextMeasurer.h"
#include "tests/platform/ui/TouchFixture.h"

namespace button_test {

using namespace touchtest;
using ui::Button;
using ui::ControlState;
using ui::EdgeInsets;
using ui::Rect;
using ui::Size;
using S = ui::ControlState;

ui::ImagePtr picture(Size size) { return ui::Image::withColor(ui::Color::gray(0.5), size, 2); }

class ButtonTest : public testing::Test {
 protected:
  // Each character of a 15-point title is 15 wide; a line is 18 high.
  ui::ScopedTextMeasurer measurer_;
  Fingers fingers_;
};

TEST_F(ButtonTest, StateValuesFallBackToNormal) {
  auto button = std::make_shared<Button>();
  auto normal = picture({10, 10});
  auto selected = picture({12, 12});
  button->setTitle("收藏");
  button->setTitle("已收藏", S::Selected);
  button->setTitle("按下", S::Highlighted);
  button->setImage(normal);
  button->setImage(selected, S::Selected);
  button->setTitleColor(ui::Color::hex(0x333333));
  button->setTitleColor(ui::Color::hex(0xEE4545), S::Selected);

  struct Case {
    bool selected, highlighted, enabled;
    std::string title;
    ui::ImagePtr image;
    ui::Color color;
  };
  const Case cases[] = {
      {false, false, true, "收藏", normal, ui::Color::hex(0x333333)},
      {true, false, true, "已收藏", selected, ui::Color::hex(0xEE4545)},
      {false, true, true, "按下", normal, ui::Color::hex(0x333333)},
      // A combined state is a state of its own: unset, it shows the normal values.
      {true, true, true, "收藏", normal, ui::Color::hex(0x333333)},
      {false, false, false, "收藏", normal, ui::Color::hex(0x333333)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    button->setSelected(c.selected);
    button->setHighlighted(c.highlighted);
    button->setEnabled(c.enabled);
    EXPECT_EQ(button->currentTitle(), c.title);
    EXPECT_EQ(button->currentImage(), c.image);
    EXPECT_EQ(button->currentTitleColor(), c.color);
    // The views that show them follow.
    EXPECT_EQ(button->titleLabel()->text(), c.title);
    EXPECT_EQ(button->imageView()->image(), c.image);
    EXPECT_EQ(button->titleLabel()->textColor(), c.color);
  }

  button->setTitle("取消", S::Selected | S::Highlighted);
  button->setEnabled(true);
  button->setSelected(true);
  button->setHighlighted(true);
  EXPECT_EQ(button->currentTitle(), "取消");
  button->setTitle(std::nullopt, S::Selected | S::Highlighted);
  EXPECT_EQ(button->currentTitle(), "收藏");

  // Without any colour: white on a custom button, the tint on a system one.
  EXPECT_EQ(Button().currentTitleColor(), ui::Color::white());
  Button system(ui::ButtonType::System);
  system.setTintColor(ui::Color::hex(0x1F1F1F));
  EXPECT_EQ(system.currentTitleColor(), ui::Color::hex(0x1F1F1F));
}

TEST_F(ButtonTest, TapOnTheTitleReachesTheButton) {
  auto button = std::make_shared<Button>(Rect{20, 20, 100, 40});
  button->setTitle("下载");
  button->setImage(picture({20, 20}));
  fingers_.window()->addSubview(button);
  button->layoutIfNeeded();
  int taps = 0;
  button->addTarget([&](ui::Control&) { ++taps; }, ui::ControlEvent::TouchUpInside);
  fingers_.tap(button->convertPoint(button->titleLabel()->center(), fingers_.window()));
  fingers_.tap(button->convertPoint(button->imageView()->center(), fingers_.window()));
  EXPECT_EQ(taps, 2);
}

// Drops every highlight change, as a subclass that never looks pressed does.
class FlatButton : public Button {
 public:
  using Button::Button;
  void setHighlighted(bool) override {}
};

TEST_F(ButtonTest, HighlightPolicyAndOverridesDecideThePressedLook) {
  // The application's rule: only buttons that adjust their image look pressed.
  Button::setHighlightPolicy([](const Button& b, bool) { return b.adjustsImageWhenHighlighted(); });
  struct Case {
    const char* name;
    std::shared_ptr<Button> button;
    bool adjusts;
    bool pressedLook;
  };
  const Case cases[] = {
      {"adjusting", std::make_shared<Button>(Rect{0, 0, 100, 40}), true, true},
      {"not adjusting", std::make_shared<Button>(Rect{0, 0, 100, 40}), false, false},
      {"overridden", std::make_shared<FlatButton>(Rect{0, 0, 100, 40}), true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.button->setTitle("normal");
    c.button->setTitle("pressed", S::Highlighted);
    c.button->setAdjustsImageWhenHighlighted(c.adjusts);
    int taps = 0;
    c.button->addTarget([&](ui::Control&) { ++taps; }, ui::ControlEvent::TouchUpInside);
    fingers_.window()->addSubview(c.button);
    fingers_.down({10, 10});
    EXPECT_EQ(c.button->isHighlighted(), c.pressedLook);
    EXPECT_EQ(c.button->currentTitle(), c.pressedLook ? "pressed" : "normal");
    fingers_.up({10, 10});
    EXPECT_EQ(taps, 1);  // it still works
    c.button->removeFromSuperview();
  }
  Button::setHighlightPolicy(nullptr);
}

TEST_F(ButtonTest, ContentLayoutWithInsetsAndAlignment) {
  using H = ui::ContentHorizontalAlignment;
  using V = ui::ContentVerticalAlignment;
  struct Case {
    const char* name;
    Size size;
    std::string title;  // 15 wide a character, 18 high
    EdgeInsets content, image, title_;
    H horizontal;
    V vertical;
    Rect imageRect, titleRect;
  };
  // A 20 x 20 image and a title side by side, centred as a pair by default.
  const Case cases[] = {
      {"plain", {200, 50}, "abcd", {}, {}, {}, H::Center, V::Center, {60, 15, 20, 20}, {80, 16, 60, 18}},
      {"content insets",
       {200, 50},
       "abcd",
       {10, 20, 10, 0},
       {},
       {},
       H::Center,
       V::Center,
       {70, 15, 20, 20},
       {90, 16, 60, 18}},
      {"image insets move the image by half",
       {200, 50},
       "abcd",
       {},
       {0, 0, 0, 10},
       {},
       H::Center,
       V::Center,
       {55, 15, 20, 20},
       {80, 16, 60, 18}},
      {"title insets move the title by half",
       {200, 50},
       "abcd",
       {},
       {},
       {0, 10, 0, 0},
       H::Center,
       V::Center,
       {60, 15, 20, 20},
       {85, 16, 60, 18}},
      {"left",
       {200, 50},
       "abcd",
       {0, 5, 0, 0},
       {},
       {},
       H::Left,
       V::Center,
       {5, 15, 20, 20},
       {25, 16, 60, 18}},
      {"right", {200, 50}, "abcd", {}, {}, {}, H::Right, V::Center, {120, 15, 20, 20}, {140, 16, 60, 18}},
      {"top", {200, 50}, "abcd", {}, {}, {}, H::Center, V::Top, {60, 0, 20, 20}, {80, 0, 60, 18}},
      {"bottom", {200, 50}, "abcd", {}, {}, {}, H::Center, V::Bottom, {60, 30, 20, 20}, {80, 32, 60, 18}},
      // The usual recipe for an image above its title.
      {"image above title",
       {60, 80},
       "ab",
       {},
       {-18, 0, 0, -30},
       {0, -20, -20, 0},
       H::Center,
       V::Center,
       {20, 21, 20, 20},
       {15, 41, 30, 18}},
      {"title cut to the space",
       {200, 50},
       "abcdefghijklmn",
       {},
       {},
       {},
       H::Center,
       V::Center,
       {0, 15, 20, 20},
       {20, 16, 180, 18}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto button = std::make_shared<Button>(Rect{{0, 0}, c.size});
    button->setImage(picture({20, 20}));
    button->setTitle(c.title);
    button->setContentEdgeInsets(c.content);
    button->setImageEdgeInsets(c.image);
    button->setTitleEdgeInsets(c.title_);
    button->setContentHorizontalAlignment(c.horizontal);
    button->setContentVerticalAlignment(c.vertical);
    button->layoutIfNeeded();
    EXPECT_EQ(button->imageView()->frame(), c.imageRect);
    EXPECT_EQ(button->titleLabel()->frame(), c.titleRect);
  }
}

// Places image and title each in the whole button less its own insets.
class InsetButton : public Button {
 public:
  using Button::Button;
  Rect imageRectForContentRect(const Rect&) const override { return bounds().inset(imageEdgeInsets()); }
  Rect titleRectForContentRect(const Rect&) const override { return bounds().inset(titleEdgeInsets()); }
};

TEST_F(ButtonTest, OverriddenRectsAndSizeThatFits) {
  auto inset = std::make_shared<InsetButton>(Rect{0, 0, 60, 80});
  inset->setImage(picture({20, 20}));
  inset->setTitle("分享");
  inset->setImageEdgeInsets({0, 0, 20, 0});
  inset->setTitleEdgeInsets({60, 0, 0, 0});
  inset->layoutIfNeeded();
  EXPECT_EQ(inset->imageView()->frame(), (Rect{0, 0, 60, 60}));
  EXPECT_EQ(inset->titleLabel()->frame(), (Rect{0, 60, 60, 20}));

  Button button;
  button.setImage(picture({20, 20}));
  button.setTitle("abcd");
  button.setContentEdgeInsets({5, 10, 5, 10});
  EXPECT_EQ(button.sizeThatFits({}), (Size{100, 30}));
  EXPECT_EQ(Button().sizeThatFits({}), (Size{0, 0}));
}

}  // namespace button_test
