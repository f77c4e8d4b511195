#include <gtest/gtest.h>

#include "platform/ui/BarrageRenderer.h"
#include "platform/ui/GestureRecognizer.h"
#include "tests/platform/ui/TouchFixture.h"

namespace {

using namespace std::chrono_literals;
using touchtest::Fingers;
using ui::Rect;

// The kind a screen would write: 100 x 20 on the track its model names,
// tracks spread over the canvas with 5 points above the first and below the last.
class TrackSprite : public ui::BarrageSprite {
 public:
  std::shared_ptr<ui::View> bindingView() override {
    auto view = std::make_shared<ui::View>();
    auto tap = std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { ++taps; });
    view->addGestureRecognizer(tap);
    return view;
  }
  ui::Size size() const override { return {100, 20}; }
  ui::Point originInBounds(const Rect& b, const std::vector<std::shared_ptr<ui::BarrageSprite>>&) override {
    const int n = trackNumber();
    const double y = std::any_cast<int>(model()) * ((b.height() - 5 - 30.0 * n) / (n - 1) + 30) + 5;
    setStartPoint({b.maxX(), y});
    setEndPoint({b.minX() - 100, y});
    return startPoint();
  }
  int taps = 0;
};

ui::BarrageDescriptor item(int row, double delay) {
  ui::BarrageDescriptor d;
  d.spriteName = "TrackSprite";
  d.model = row;
  d.trackNumber = 3;
  d.speed = (100 + 320) / 5.0;  // crosses in 5 s
  d.delay = delay;
  d.backgroundColor = ui::Color::hex(0x606060);
  return d;
}

class BarrageTest : public ::testing::Test {
 protected:
  BarrageTest() {
    ui::BarrageRenderer::registerSpriteKind("TrackSprite", [] { return std::make_shared<TrackSprite>(); });
    below_->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { ++belowTaps_; }));
    fingers_.window()->addSubview(below_);
    renderer_.setMasked(false);
    fingers_.window()->addSubview(renderer_.view());
    renderer_.setCanvasMargin({568 - 120, 0, 0, 0});
  }

  TrackSprite& sprite(std::size_t i) { return static_cast<TrackSprite&>(*renderer_.sprites().at(i)); }
  double x(std::size_t i) { return sprite(i).view()->frame().x(); }

  Fingers fingers_;
  std::shared_ptr<ui::View> below_ = std::make_shared<ui::View>(Rect{0, 0, 320, 568});
  int belowTaps_ = 0;
  ui::BarrageRenderer renderer_;
};

TEST_F(BarrageTest, SpritesEnterAfterTheirDelayAndCrossAtTheirSpeed) {
  EXPECT_EQ(renderer_.view()->frame(), (Rect{0, 448, 320, 120}));
  renderer_.load({item(0, 0), item(1, 0.5), item(2, 1.0)});
  fingers_.wait(2s);
  EXPECT_TRUE(renderer_.sprites().empty());  // counted from the start

  renderer_.start();
  ASSERT_EQ(renderer_.sprites().size(), 1u);
  EXPECT_EQ(sprite(0).view()->frame(), (Rect{320, 5, 100, 20}));
  EXPECT_EQ(sprite(0).view()->backgroundColor(), ui::Color::hex(0x606060));

  fingers_.wait(500ms);
  ASSERT_EQ(renderer_.sprites().size(), 2u);
  EXPECT_DOUBLE_EQ(x(0), 320 - 84 * 0.5);
  EXPECT_DOUBLE_EQ(sprite(1).view()->frame().y(), 47.5);
  fingers_.wait(500ms);
  ASSERT_EQ(renderer_.sprites().size(), 3u);
  EXPECT_DOUBLE_EQ(sprite(2).view()->frame().y(), 90);

  // The first leaves when its right edge reaches the left edge, 5 s after it
  // entered (on the first frame from then).
  fingers_.wait(3984ms);
  ASSERT_EQ(renderer_.sprites().size(), 3u);
  EXPECT_NEAR(x(0), -100, 84 * 0.032);  // placed on the last frame
  fingers_.wait(32ms);
  EXPECT_EQ(renderer_.sprites().size(), 2u);
  EXPECT_EQ(sprite(0).view()->frame().y(), 47.5);

  // Loaded while running: counted from the load.
  renderer_.load({item(0, 0.5)});
  fingers_.wait(496ms);
  EXPECT_EQ(renderer_.waitingCount(), 1u);
  fingers_.wait(16ms);
  EXPECT_EQ(renderer_.waitingCount(), 0u);

  renderer_.stop();
  EXPECT_TRUE(renderer_.sprites().empty());
  EXPECT_TRUE(renderer_.view()->subviews().empty());
  fingers_.wait(1s);
  EXPECT_TRUE(renderer_.view()->subviews().empty());
}

TEST_F(BarrageTest, TouchesReachSpritesAndPassThroughElsewhere) {
  renderer_.load({item(0, 0)});
  renderer_.start();
  fingers_.wait(1s);  // the sprite is at x 236 on the first track
  fingers_.tap({236 + 50, 448 + 15});
  EXPECT_EQ(sprite(0).taps, 1);
  EXPECT_EQ(belowTaps_, 0);

  fingers_.tap({100, 448 + 100});  // on the canvas, away from the sprite
  EXPECT_EQ(belowTaps_, 1);

  renderer_.setMasked(true);
  fingers_.tap({100, 448 + 100});
  EXPECT_EQ(belowTaps_, 1);
}

TEST_F(BarrageTest, MarginsMoveTheCanvasAndUnknownKindsAreSkipped) {
  renderer_.setMarginAnimationDuration(0.25);
  renderer_.setCanvasMargin({568 - 120 - 300, 0, 300, 0});  // riding over a keyboard
  EXPECT_EQ(renderer_.view()->frame(), (Rect{0, 148, 320, 120}));

  auto unknown = item(0, 0);
  unknown.spriteName = "NoSuchSprite";
  renderer_.load({unknown});
  renderer_.start();
  EXPECT_TRUE(renderer_.sprites().empty());
  EXPECT_EQ(renderer_.waitingCount(), 0u);
}

}  // namespace
