#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "platform/foundation/MainQueue.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace {

using namespace std::chrono_literals;
using ui::Rect;
using ui::View;

class ViewAnimationTest : public testing::Test {
 protected:
  ViewAnimationTest() {
    previousObserver_ = ui::setAnimationObserver([this](const ui::Animation& a) { records_.push_back(a); });
  }
  ~ViewAnimationTest() override { ui::setAnimationObserver(std::move(previousObserver_)); }

  fnd::ScopedMainQueue main_;
  std::shared_ptr<View> view_ = std::make_shared<View>(Rect{0, 0, 100, 100});
  std::vector<std::string> done_;
  std::vector<ui::Animation> records_;
  ui::AnimationObserver previousObserver_;
};

TEST_F(ViewAnimationTest, ValuesAreFinalAtOnceAndCompletionRunsAfterTheDuration) {
  ui::animate(
      0.3,
      [&] {
        view_->setAlpha(0);
        view_->setFrame({10, 10, 50, 50});
        EXPECT_DOUBLE_EQ(view_->alpha(), 0);
      },
      [&](bool finished) { done_.push_back(finished ? "finished" : "stopped"); });
  EXPECT_DOUBLE_EQ(view_->alpha(), 0);
  EXPECT_EQ(view_->frame(), (Rect{10, 10, 50, 50}));
  EXPECT_FALSE(ui::isAnimating());

  main_->runUntilIdle();
  main_->advance(299ms);
  EXPECT_TRUE(done_.empty());
  main_->advance(1ms);
  EXPECT_EQ(done_, (std::vector<std::string>{"finished"}));
}

TEST_F(ViewAnimationTest, NestedBlocksCompleteOnTheirOwnTimes) {
  ui::animate(
      0.5,
      [&] {
        view_->setAlpha(0.5);
        ui::animate(
            0.1,
            [&] {
              view_->setCenter({1, 1});
            },
            [&](bool) { done_.push_back("inner"); });
        EXPECT_TRUE(ui::isAnimating());
      },
      [&](bool) { done_.push_back("outer"); });
  ui::animate(
      0.2, 0.3, ui::AnimationOptions::CurveLinear, [&] { view_->setHidden(true); },
      [&](bool) { done_.push_back("delayed"); });
  EXPECT_TRUE(view_->isHidden());

  main_->advance(100ms);
  EXPECT_EQ(done_, (std::vector<std::string>{"inner"}));
  main_->advance(400ms);
  EXPECT_EQ(done_, (std::vector<std::string>{"inner", "outer", "delayed"}));
}

TEST_F(ViewAnimationTest, CompletionNeverRunsInsideTheCall) {
  for (double duration : {0.0, -1.0}) {
    bool ran = false;
    ui::animate(
        duration, [] {}, [&](bool) { ran = true; });
    EXPECT_FALSE(ran);
    main_->runUntilIdle();
    EXPECT_TRUE(ran) << duration;
  }
}

TEST_F(ViewAnimationTest, RecordsWhereEachChangedViewStarted) {
  auto other = std::make_shared<View>(Rect{0, 0, 10, 10});
  view_->setAlpha(0.8);  // outside a block: not animated
  ui::animate(0.25, [&] {
    view_->setAlpha(0.2);
    view_->setAlpha(0.1);
    ui::animate(0.1, [&] { other->setBackgroundColor(ui::Color::white()); });
    view_->setTransform(ui::AffineTransform::scaling(2, 2));
  });
  ui::animate(0.25, [&] { view_->setAlpha(0.1); });  // no change, no record

  // The inner block ends first.
  ASSERT_EQ(records_.size(), 2u);
  EXPECT_EQ(records_[0].duration, 100ms);
  ASSERT_EQ(records_[0].changes.size(), 1u);
  EXPECT_EQ(records_[0].changes[0].view.lock(), other);
  EXPECT_TRUE(records_[0].changes[0].from.backgroundColor.isClear());

  EXPECT_EQ(records_[1].duration, 250ms);
  EXPECT_EQ(records_[1].start, main_->clock().now());
  ASSERT_EQ(records_[1].changes.size(), 1u);
  EXPECT_DOUBLE_EQ(records_[1].changes[0].from.alpha, 0.8);
  EXPECT_TRUE(records_[1].changes[0].from.transform.isIdentity());
  EXPECT_DOUBLE_EQ(view_->alpha(), 0.1);
}

TEST_F(ViewAnimationTest, AThrowingBlockClosesItself) {
  EXPECT_THROW(ui::animate(0.1, [] { throw std::runtime_error("boom"); }), std::runtime_error);
  EXPECT_FALSE(ui::isAnimating());
  view_->setAlpha(0.3);
  EXPECT_TRUE(records_.empty());
}

// ---- What is drawn in between

class PresentationTest : public ViewAnimationTest {
 protected:
  ui::ViewState shown() const { return ui::presentationState(*view_, main_.clock().now()); }
};

TEST_F(PresentationTest, RunningValuesShowInBetweenOnTheCurveAndEndAtTheModel) {
  const auto linear = ui::AnimationOptions::CurveLinear;
  ui::animate(1, 0, linear, [&] {
    view_->setFrame({100, 0, 100, 100});
    view_->setAlpha(0);
    view_->setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
  });
  EXPECT_TRUE(ui::hasRunningAnimations(main_.clock().now()));
  main_->advance(250ms);
  EXPECT_DOUBLE_EQ(shown().center.x, 75);
  EXPECT_DOUBLE_EQ(shown().alpha, 0.75);
  // An eighth of a turn a quarter of the way, at full size.
  const auto t = shown().transform;
  EXPECT_NEAR(std::atan2(t.b, t.a), std::numbers::pi / 8, 1e-9);
  EXPECT_NEAR(std::hypot(t.a, t.b), 1, 1e-9);
  main_->advance(750ms);
  EXPECT_DOUBLE_EQ(shown().center.x, 150);
  EXPECT_DOUBLE_EQ(shown().alpha, 0);
  EXPECT_FALSE(ui::hasRunningAnimations(main_.clock().now()));

  // The default curve eases in and out, symmetric about the middle.
  EXPECT_LT(ui::animationCurveValue(ui::AnimationOptions::None, 0.25), 0.25);
  EXPECT_NEAR(ui::animationCurveValue(ui::AnimationOptions::None, 0.5), 0.5, 1e-6);
  EXPECT_GT(ui::animationCurveValue(ui::AnimationOptions::CurveEaseOut, 0.25), 0.25);
  EXPECT_LT(ui::animationCurveValue(ui::AnimationOptions::CurveEaseIn, 0.25), 0.25);
}

TEST_F(PresentationTest, DelaysWaitAtTheStartAndANewBlockGoesOnFromWhereTheOldOneGot) {
  const auto linear = ui::AnimationOptions::CurveLinear;
  ui::animate(1, 0.5, linear, [&] { view_->setCenter({150, 50}); });
  main_->advance(400ms);
  EXPECT_DOUBLE_EQ(shown().center.x, 50);  // still waiting
  main_->advance(600ms);
  EXPECT_DOUBLE_EQ(shown().center.x, 100);  // half way

  // Turned back mid-way: from 100, not from the old target or the old start.
  ui::animate(1, 0, linear, [&] { view_->setCenter({50, 50}); });
  EXPECT_DOUBLE_EQ(shown().center.x, 100);
  main_->advance(500ms);
  EXPECT_DOUBLE_EQ(shown().center.x, 75);

  // A value set outside a block shows at once; the running one goes on.
  view_->setAlpha(0.5);
  EXPECT_DOUBLE_EQ(shown().alpha, 0.5);
  EXPECT_DOUBLE_EQ(shown().center.x, 75);
}

TEST_F(PresentationTest, ASpringOvershootsAndSettlesAtItsPlaceWhenTheDurationEnds) {
  bool finished = false;
  ui::animateWithSpring(
      0.4, 0, 0.5, 0, ui::AnimationOptions::CurveEaseIn, [&] { view_->setCenter({150, 50}); },
      [&](bool) { finished = true; });
  ASSERT_EQ(records_.size(), 1u);
  EXPECT_DOUBLE_EQ(records_[0].springDamping, 0.5);
  EXPECT_DOUBLE_EQ(view_->center().x, 150);  // the model value at once
  double furthest = 50;
  for (int i = 0; i < 40; ++i) {
    main_->advance(10ms);
    furthest = std::max(furthest, shown().center.x);
  }
  EXPECT_GT(furthest, 150.5);  // beyond its place and back
  EXPECT_DOUBLE_EQ(shown().center.x, 150);
  EXPECT_FALSE(ui::hasRunningAnimations(main_.clock().now()));
  main_->runUntilIdle();
  EXPECT_TRUE(finished);

  // A start speed carries it further early on; the end is the place.
  EXPECT_GT(ui::springCurveValue(0.85, 25, 0.35, 0.1), ui::springCurveValue(0.85, 0, 0.35, 0.1));
  EXPECT_DOUBLE_EQ(ui::springCurveValue(0.85, 25, 0.35, 1), 1);
  EXPECT_DOUBLE_EQ(ui::springCurveValue(0.85, 25, 0.35, 0), 0);
  EXPECT_NEAR(ui::springCurveValue(1, 0, 0.35, 0.999), 1, 0.01);
}

TEST_F(PresentationTest, TheRendererDrawsTheInBetweenFrame) {
  auto window = std::make_shared<ui::Window>(Rect{0, 0, 100, 20});
  window->setBackgroundColor(ui::Color::white());
  auto box = std::make_shared<View>(Rect{0, 0, 20, 20});
  box->setBackgroundColor(ui::Color::hex(0xFF0000));
  window->addSubview(box);
  ui::animate(1, 0, ui::AnimationOptions::CurveLinear, [&] { box->setFrame({80, 0, 20, 20}); });
  auto redAt = [&](double x) {
    const auto image = ui::Renderer::render(*window, 1);
    return image->pixelAt(static_cast<int>(x), 10) == ui::Color::hex(0xFF0000);
  };
  EXPECT_TRUE(redAt(10));
  main_->advance(500ms);
  EXPECT_FALSE(redAt(10));
  EXPECT_TRUE(redAt(50));
  EXPECT_FALSE(redAt(90));
  main_->advance(500ms);
  EXPECT_TRUE(redAt(90));
  // A view that goes takes its animation with it.
  ui::animate(1, [&] { box->setAlpha(0); });
  box->removeFromSuperview();
  box.reset();
  EXPECT_FALSE(ui::hasRunningAnimations(main_.clock().now()));
}

TEST_F(PresentationTest, AnAnimationOfAnotherClockIsOver) {
  auto window = std::make_shared<ui::Window>(Rect{0, 0, 200, 20});
  auto box = std::make_shared<View>(Rect{0, 0, 20, 20});
  box->setBackgroundColor(ui::Color::hex(0xFF0000));
  window->addSubview(box);
  ui::animate(1, [&] { box->setFrame({180, 0, 20, 20}); });
  main_->advance(500ms);
  // Views that outlive their test's queue are drawn at their model values on the next one.
  fnd::ScopedMainQueue next;
  EXPECT_EQ(ui::Renderer::render(*window, 1)->pixelAt(190, 10), ui::Color::hex(0xFF0000));
  EXPECT_FALSE(ui::hasRunningAnimations(next.clock().now()));
}

}  // namespace
