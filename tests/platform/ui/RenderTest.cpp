#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>

#include "platform/foundation/MainQueue.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayerShadow.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextMeasurer.h"
#include "platform/ui/Window.h"

namespace render_test {

using ui::Color;
using ui::ImagePtr;
using ui::Point;
using ui::Rect;
using ui::Renderer;
using ui::View;

const Color kRed = Color::hex(0xFF0000);
const Color kGreen = Color::hex(0x00FF00);
const Color kBlue = Color::hex(0x0000FF);

void expectColor(const Color& actual, const Color& expected, double tolerance = 2.0 / 255) {
  EXPECT_NEAR(actual.red, expected.red, tolerance);
  EXPECT_NEAR(actual.green, expected.green, tolerance);
  EXPECT_NEAR(actual.blue, expected.blue, tolerance);
  EXPECT_NEAR(actual.alpha, expected.alpha, tolerance);
}

// The colour under a point of a picture at its own scale.
Color at(const ImagePtr& image, Point p) {
  return image->pixelAt(static_cast<int>(p.x * image->scale()), static_cast<int>(p.y * image->scale()));
}

std::shared_ptr<View> box(const Rect& frame, const Color& color) {
  auto v = std::make_shared<View>(frame);
  v->setBackgroundColor(color);
  return v;
}

class RenderTest : public testing::Test {
 protected:
  fnd::ScopedMainQueue main_;
  std::shared_ptr<ui::Window> window_ = std::make_shared<ui::Window>(Rect{0, 0, 100, 100});
  RenderTest() { window_->setBackgroundColor(Color::white()); }
};

TEST_F(RenderTest, BackgroundsBordersAlphaAndHiddenViews) {
  auto red = box({10, 10, 30, 30}, kRed);
  red->setBorderWidth(2);
  red->setBorderColor(kGreen);
  window_->addSubview(red);
  auto hidden = box({10, 10, 30, 30}, kBlue);
  hidden->setHidden(true);
  window_->addSubview(hidden);
  auto dim = box({50, 10, 20, 20}, Color::black());
  dim->setAlpha(0.5);
  window_->addSubview(dim);
  // A translucent parent composites its children as one layer: the red under the blue never shows.
  auto group = box({50, 50, 40, 40}, Color::clear());
  group->setAlpha(0.5);
  group->addSubview(box({0, 0, 40, 40}, kRed));
  group->addSubview(box({0, 0, 40, 40}, kBlue));
  window_->addSubview(group);

  const auto image = Renderer::render(*window_);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->scale(), 2);
  EXPECT_EQ(image->pixelWidth(), 200);
  expectColor(at(image, {25, 25}), kRed);
  expectColor(at(image, {11, 25}), kGreen);
  expectColor(at(image, {5, 5}), Color::white());
  expectColor(at(image, {60, 20}), Color::gray(0.5), 3.0 / 255);
  expectColor(at(image, {70, 70}), Color::rgb(0.5, 0.5, 1), 3.0 / 255);
}

TEST_F(RenderTest, CornerRadiusClipsTheCornersAway) {
  auto card = box({0, 0, 60, 40}, kRed);
  card->setCornerRadius(10);
  card->setClipsToBounds(true);
  card->addSubview(box({0, 0, 60, 40}, kGreen));
  const auto clipped = Renderer::render(*card, 1);
  ASSERT_NE(clipped, nullptr);
  EXPECT_EQ(clipped->pixelWidth(), 60);
  expectColor(at(clipped, {1, 1}), Color::clear());
  expectColor(at(clipped, {58, 38}), Color::clear());
  expectColor(at(clipped, {30, 20}), kGreen);
  expectColor(at(clipped, {30, 1}), kGreen);

  // Not clipping: the background is still rounded, the subview is not.
  card->setClipsToBounds(false);
  card->subviews()[0]->setHidden(true);
  const auto unclipped = Renderer::render(*card, 1);
  expectColor(at(unclipped, {1, 1}), Color::clear());
  expectColor(at(unclipped, {30, 20}), kRed);
  card->subviews()[0]->setHidden(false);
  expectColor(at(Renderer::render(*card, 1), {1, 1}), kGreen);
}

TEST_F(RenderTest, AShadowLiesUnderTheViewMovedAndSoftened) {
  auto card = box({20, 20, 40, 40}, kRed);
  ui::LayerShadow shadow;
  shadow.opacity = 0.5;
  shadow.radius = 4;
  shadow.offset = {10, 10};
  ui::setLayerShadow(*card, shadow);
  window_->addSubview(card);
  const auto image = Renderer::render(*window_, 1);
  expectColor(at(image, {40, 40}), kRed);  // the view over its own shadow
  // Well inside the moved shape: black at the opacity over white.
  expectColor(at(image, {65, 65}), Color::gray(0.5), 3.0 / 255);
  // The edge fades: darker inside it than outside, nothing past the radius.
  const double inside = at(image, {68, 50}).red, outside = at(image, {72, 50}).red;
  EXPECT_LT(inside, outside);
  EXPECT_LT(outside, 1);
  expectColor(at(image, {76, 50}), Color::white());
  // Without opacity there is none, and a view that never had one has none.
  shadow.opacity = 0;
  ui::setLayerShadow(*card, shadow);
  expectColor(at(Renderer::render(*window_, 1), {65, 65}), Color::white());
  EXPECT_FALSE(ui::layerShadow(*box({0, 0, 1, 1}, kRed)));
}

// A layer that holds only the pixels its drawing can reach puts down the
// same bytes as one over the whole canvas: under a turn, at fractional
// places, with the shadow's added rings and a faded put-down.
TEST(CanvasLayerTest, ALayerBoundedToItsReachGivesTheBytesOfAWholeCanvasLayer) {
  struct Case {
    double angle;
    ui::Point shift;
    Rect reach;
    double alpha;
  };
  for (const Case& c : {Case{0, {0, 0}, {10, 10, 30, 20}, 0.5}, Case{0, {0.3, 0.7}, {9.6, 10.25, 30.5, 20.2}, 1},
                        Case{0.4, {3.1, -2.2}, {8, 9, 28, 18}, 0.35}}) {
    auto draw = [&](ui::Canvas& canvas, bool bounded) {
      canvas.clear(Color::white());
      canvas.fillRect({0, 0, 50, 25}, kBlue.withAlpha(0.6));
      canvas.save();
      canvas.translate(c.shift.x, c.shift.y);
      canvas.concat(ui::AffineTransform::rotation(c.angle));
      if (bounded) {
        canvas.beginLayer(c.reach);
      } else {
        canvas.beginLayer();
      }
      for (int i = 0; i < 4; ++i) {
        const Rect ring = c.reach.inset(1.5 * i + 0.25, 1.5 * i + 0.25);
        canvas.fillRoundedRect(ring, 3.3, kRed.withAlpha(0.2));
      }
      canvas.fillEllipse(c.reach.inset(6, 4), kGreen);
      canvas.endLayer(c.alpha);
      canvas.restore();
    };
    ui::Canvas whole({60, 50}, 2), bounded({60, 50}, 2);
    draw(whole, false);
    draw(bounded, true);
    for (int y = 0; y < whole.pixelHeight(); ++y) {
      ASSERT_TRUE(std::equal(whole.data() + y * whole.stride(), whole.data() + y * whole.stride() + whole.pixelWidth() * 4,
                             bounded.data() + y * bounded.stride()))
          << "row " << y << " at angle " << c.angle;
    }
  }
}

TEST_F(RenderTest, TransformsTurnTheDrawing) {
  // Red left half, blue right half; turned a quarter clockwise, red is on top.
  auto bar = std::make_shared<View>(Rect{20, 40, 60, 20});
  bar->addSubview(box({0, 0, 30, 20}, kRed));
  bar->addSubview(box({30, 0, 30, 20}, kBlue));
  bar->setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
  window_->addSubview(bar);
  const auto image = Renderer::render(*window_);
  expectColor(at(image, {50, 30}), kRed);
  expectColor(at(image, {50, 70}), kBlue);
  expectColor(at(image, {25, 50}), Color::white());
  expectColor(at(image, {75, 50}), Color::white());

  // A scale of zero hides the view rather than breaking the drawing.
  bar->setTransform(ui::AffineTransform::scaling(0, 0));
  expectColor(at(Renderer::render(*window_), {50, 30}), Color::white());
}

TEST_F(RenderTest, ScrollOffsetMovesTheSubviews) {
  auto scroller = box({0, 0, 100, 100}, Color::clear());
  scroller->addSubview(box({0, 60, 100, 20}, kRed));
  window_->addSubview(scroller);
  scroller->setBounds({0, 50, 100, 100});
  const auto image = Renderer::render(*window_);
  expectColor(at(image, {50, 15}), kRed);
  expectColor(at(image, {50, 70}), Color::white());
}

// How many pixels of `image` are dark, inside and outside `rect` (points).
std::pair<int, int> darkPixels(const ImagePtr& image, const Rect& rect) {
  int inside = 0, outside = 0;
  for (int y = 0; y < image->pixelHeight(); ++y) {
    for (int x = 0; x < image->pixelWidth(); ++x) {
      const Color c = image->pixelAt(x, y);
      if (c.red + c.green + c.blue > 1.5) continue;
      const Point p{(x + 0.5) / image->scale(), (y + 0.5) / image->scale()};
      (rect.contains(p) ? inside : outside)++;
    }
  }
  return {inside, outside};
}

TEST_F(RenderTest, LabelTextStaysInsideTheLabel) {
  auto label = std::make_shared<ui::Label>(Rect{10, 30, 70, 30});
  label->setFont(ui::Font::systemFont(15));
  // Far wider than the label: clipped mode shows it cut at the edge.
  label->setText("今天天气很好 and a long tail of words");
  label->setLineBreakMode(ui::LineBreakMode::Clip);
  window_->addSubview(label);
  auto [inside, outside] = darkPixels(Renderer::render(*window_), label->frame());
  EXPECT_GT(inside, 200);
  EXPECT_EQ(outside, 0);
}

TEST_F(RenderTest, EmojiShowInColour) {
  // In black text among Chinese, as a comment would have it.
  auto label = std::make_shared<ui::Label>(Rect{0, 20, 100, 40});
  label->setFont(ui::Font::systemFont(24));
  label->setText("好👍");
  window_->addSubview(label);
  const auto image = Renderer::render(*window_);
  int coloured = 0;
  for (int y = 0; y < image->pixelHeight(); ++y) {
    for (int x = 0; x < image->pixelWidth(); ++x) {
      const Color c = image->pixelAt(x, y);
      const double hi = std::max({c.red, c.green, c.blue}), lo = std::min({c.red, c.green, c.blue});
      if (hi - lo > 0.4) ++coloured;  // far from any grey
    }
  }
  EXPECT_GT(coloured, 100);
  // The emoji takes room of its own beside the character.
  EXPECT_GT(label->sizeThatFits({0, 0}).width, 24 * 1.8);
  // Digits, which the emoji font has too (for keycaps), stay in the text font: narrow.
  EXPECT_LT(ui::measureText("2026", ui::Font::systemFont(20)).width, 4 * 20 * 0.7);
}

TEST_F(RenderTest, AttributedRunsDrawInTheirColours) {
  auto label = std::make_shared<ui::Label>(Rect{0, 0, 100, 40});
  ui::AttributedString text("红红");
  text.append("蓝蓝", {.color = kBlue});
  text.addAttributes({0, 2}, {.color = kRed});
  label->setAttributedText(text);
  label->setFont(ui::Font::boldSystemFont(20));
  window_->addSubview(label);
  const auto image = Renderer::render(*window_);
  int reds = 0, blues = 0, misplaced = 0;
  const double split = label->textRect().midX();
  for (int y = 0; y < image->pixelHeight(); ++y) {
    for (int x = 0; x < image->pixelWidth(); ++x) {
      const Color c = image->pixelAt(x, y);
      const bool left = x / image->scale() < split;
      if (c.red > 0.8 && c.green < 0.3 && c.blue < 0.3) (left ? reds : misplaced)++;
      if (c.blue > 0.8 && c.green < 0.3 && c.red < 0.3) (left ? misplaced : blues)++;
    }
  }
  EXPECT_GT(reds, 50);
  EXPECT_GT(blues, 50);
  EXPECT_EQ(misplaced, 0);
}

TEST_F(RenderTest, UnderlinesRunUnderTheirText) {
  // The fixed measurer places the run exactly: 40 wide, its baseline 28 down (centred 24-high line, ascent
  // 20).
  ui::ScopedTextMeasurer fixed;
  auto label = std::make_shared<ui::Label>(Rect{0, 0, 100, 40});
  label->setFont(ui::Font::systemFont(20));
  label->setAttributedText(
      ui::AttributedString("ab", {.color = kRed, .underline = ui::UnderlineStyle::Single}));
  window_->addSubview(label);
  auto image = Renderer::render(*window_);
  expectColor(at(image, {2, 30.5}), kRed);
  expectColor(at(image, {38, 30.5}), kRed);
  expectColor(at(image, {42, 30.5}), Color::white());

  label->setAttributedText(ui::AttributedString("ab", {.color = kRed}));
  expectColor(at(Renderer::render(*window_), {2, 30.5}), Color::white());
}

TEST_F(RenderTest, ImageViewsDrawByContentMode) {
  auto picture = ui::Image::withColor(kRed, {10, 10});
  auto view = std::make_shared<ui::ImageView>(Rect{0, 0, 40, 20});
  view->setImage(picture);
  view->setContentMode(ui::ContentMode::ScaleAspectFit);
  window_->addSubview(view);
  auto image = Renderer::render(*window_);
  expectColor(at(image, {20, 10}), kRed);
  expectColor(at(image, {5, 10}), Color::white());

  view->setContentMode(ui::ContentMode::TopLeft);
  image = Renderer::render(*window_);
  expectColor(at(image, {5, 5}), kRed);
  expectColor(at(image, {15, 5}), Color::white());
}

// A view class drawing its own content through the hook, in its bounds' coordinates.
class Cross : public View {
  UI_CLASS(Cross, View)

 public:
  using View::View;
  void drawContent(ui::Canvas& canvas) const override {
    canvas.fillRect({bounds().midX() - 1, bounds().y(), 2, bounds().height()}, kBlue);
  }
};

TEST_F(RenderTest, ViewsDrawTheirOwnContentAndWindowsGetTheirStrips) {
  // A window across the whole (small) screen gets the status bar strip.
  ui::ScopedDevice small({{100, 100}, 2, "9.3"});
  window_->addSubview(std::make_shared<Cross>(Rect{40, 40, 20, 20}));
  int statusBars = 0;
  Renderer::setStatusBarHook([&](const ui::Window& w, ui::Canvas& canvas) {
    ++statusBars;
    canvas.fillRect({0, 0, w.bounds().width(), 20}, kGreen);
  });
  const auto image = Renderer::render(*window_);
  expectColor(at(image, {50, 50}), kBlue);
  expectColor(at(image, {45, 50}), Color::white());
  expectColor(at(image, {50, 10}), kGreen);
  // Only a window gets the strip.
  Renderer::render(*window_->subviews()[0]);
  EXPECT_EQ(statusBars, 1);
  Renderer::setStatusBarHook({});

  // The device's scale unless one is given.
  {
    ui::ScopedDevice plus(ui::DeviceProfile::screen414x736());
    EXPECT_EQ(Renderer::render(*window_)->pixelWidth(), 300);
    EXPECT_EQ(ui::Image::withColor(kRed)->pixelWidth(), 3);
  }
  EXPECT_EQ(Renderer::render(*window_, 1)->pixelWidth(), 100);

  const auto path =
      std::filesystem::temp_directory_path() / ("ui-render-" + std::to_string(getpid()) + ".png");
  ASSERT_TRUE(Renderer::renderToPng(*window_, path));
  const auto back = ui::Image::fromFile(path, 2);
  std::filesystem::remove(path);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->pixelWidth(), 200);
  expectColor(at(back, {50, 50}), kBlue);
}

}  // namespace render_test
