// What the small controls look like in each of their states, read back from
// the renderer's pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/ui/PageControl.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Switch.h"
#include "tests/platform/ui/TouchFixture.h"

namespace control_drawing_test {

using namespace touchtest;
using ui::Color;
using ui::Point;
using ui::Rect;

const Color kTint = Color::hex(0x007AFF);
const Color kRed = Color::hex(0xFF0000);
const Color kGreen = Color::hex(0x00FF00);

bool near(const Color& a, const Color& b, double tolerance = 0.03) {
  return std::abs(a.red - b.red) < tolerance && std::abs(a.green - b.green) < tolerance &&
         std::abs(a.blue - b.blue) < tolerance;
}

// `c` over white at `alpha`.
Color overWhite(const Color& c, double alpha) {
  return {1 - (1 - c.red) * alpha, 1 - (1 - c.green) * alpha, 1 - (1 - c.blue) * alpha, 1};
}

class ControlDrawingTest : public testing::Test {
 protected:
  ControlDrawingTest() { fingers_.window()->setBackgroundColor(Color::white()); }

  // The window drawn now, read at a point.
  Color at(Point p) {
    if (!shot_) shot_ = ui::Renderer::render(*fingers_.window(), 2);
    return shot_->pixelAt(static_cast<int>(p.x * 2), static_cast<int>(p.y * 2));
  }
  void redraw() { shot_.reset(); }
  // Pixels of `rect` (points) that are near `colour`.
  int count(const Rect& rect, const Color& colour) {
    if (!shot_) at({0, 0});
    int n = 0;
    for (int y = static_cast<int>(rect.minY() * 2); y < static_cast<int>(rect.maxY() * 2); ++y) {
      for (int x = static_cast<int>(rect.minX() * 2); x < static_cast<int>(rect.maxX() * 2); ++x) {
        if (near(shot_->pixelAt(x, y), colour, 0.1)) ++n;
      }
    }
    return n;
  }

  Fingers fingers_;
  ui::ImagePtr shot_;
};

TEST_F(ControlDrawingTest, SegmentedControlFillsTheSelectedSegmentAndTintsTheOneUnderAFinger) {
  auto modes = std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"题目", "答案", "解析"});
  modes->setFrame({20, 100, 240, 29});
  fingers_.window()->addSubview(modes);

  // Nothing selected: an outline with lines between the segments, white inside, titles in the tint.
  EXPECT_TRUE(near(at({20.5, 114}), kTint)) << "left edge";
  EXPECT_TRUE(near(at({100, 114}), kTint)) << "line between the first two";
  EXPECT_TRUE(near(at({26, 104}), Color::white())) << "inside the first";
  EXPECT_GT(count(modes->rectForSegment(0).offset(20, 100).inset(6, 4), kTint), 40) << "its title";

  modes->setSelectedSegmentIndex(1);
  redraw();
  const Rect second = modes->rectForSegment(1).offset(20, 100);
  EXPECT_TRUE(near(at({second.x() + 4, second.midY()}), kTint)) << "the selected one is filled";
  EXPECT_GT(count(second.inset(6, 4), Color::white()), 40) << "its title in white";
  EXPECT_TRUE(near(at({26, 104}), Color::white()));

  // A finger on the third tints it lightly until it lifts; then it is the selected one.
  const Rect third = modes->rectForSegment(2).offset(20, 100);
  fingers_.down({third.midX(), third.midY()});
  redraw();
  EXPECT_TRUE(near(at({third.x() + 4, third.midY()}), overWhite(kTint, 0.2)));
  fingers_.up({third.midX(), third.midY()});
  redraw();
  EXPECT_TRUE(near(at({third.x() + 4, third.midY()}), kTint));
  EXPECT_TRUE(near(at({second.x() + 4, second.midY()}), Color::white()));

  // Disabled, it fades.
  modes->setEnabled(false);
  redraw();
  EXPECT_TRUE(near(at({third.x() + 4, third.midY()}), overWhite(kTint, 0.4)));
}

TEST_F(ControlDrawingTest, SwitchShowsItsKnobAtTheEndOfItsState) {
  auto light = std::make_shared<ui::Switch>(Rect{40, 100, 0, 0});
  fingers_.window()->addSubview(light);
  const Point left{40 + 15, 115.5}, right{40 + 36, 115.5};

  struct Case {
    bool on;
    Color atLeft, atRight;
  };
  const Color onTint = Color::hex(0x4CD964);
  for (const Case& c : {Case{false, Color::white(), Color::white()}, Case{true, onTint, Color::white()}}) {
    light->setOn(c.on);
    redraw();
    EXPECT_TRUE(near(at(left), c.atLeft)) << "on " << c.on;
    EXPECT_TRUE(near(at(right), c.atRight)) << "on " << c.on;
  }
  // Off, the track is outlined in the tint; a tap turns it on.
  light->setOn(false);
  redraw();
  EXPECT_TRUE(near(at({40 + 25, 100.5}), Color::hex(0xE5E5E5)));
  fingers_.tap({65, 115});
  redraw();
  EXPECT_TRUE(light->isOn());
  EXPECT_TRUE(near(at(left), onTint));
}

TEST_F(ControlDrawingTest, ProgressViewFillsItsShareOfTheTrack) {
  auto bar = std::make_shared<ui::ProgressView>(Rect{20, 100, 200, 4});
  bar->setProgressTintColor(kRed);
  bar->setTrackTintColor(kGreen);
  fingers_.window()->addSubview(bar);
  struct Case {
    double progress;
    bool filledAt30, filledAt130;
  };
  for (const Case& c : {Case{0, false, false}, Case{0.25, true, false}, Case{0.75, true, true}}) {
    bar->setProgress(c.progress);
    redraw();
    EXPECT_TRUE(near(at({50, 102}), c.filledAt30 ? kRed : kGreen)) << c.progress;
    EXPECT_TRUE(near(at({150, 102}), c.filledAt130 ? kRed : kGreen)) << c.progress;
  }
  // Pictures in place of the colours.
  bar->setTrackImage(ui::Image::withColor(kTint, {4, 4}));
  bar->setProgressImage(ui::Image::withColor(Color::black(), {4, 4}));
  redraw();
  EXPECT_TRUE(near(at({50, 102}), Color::black()));
  EXPECT_TRUE(near(at({200, 102}), kTint));
}

TEST_F(ControlDrawingTest, PageControlMarksTheCurrentPage) {
  auto pages = std::make_shared<ui::PageControl>(Rect{0, 100, 320, ui::PageControl::kHeight});
  pages->setPageIndicatorTintColor(kGreen);
  pages->setCurrentPageIndicatorTintColor(kRed);
  pages->setNumberOfPages(5);
  fingers_.window()->addSubview(pages);
  auto dot = [&](int page) {
    const Rect r = pages->rectForIndicator(page);
    return at({r.midX(), 100 + r.midY()});
  };
  for (int current : {0, 2, 4}) {
    pages->setCurrentPage(current);
    redraw();
    for (int page = 0; page < 5; ++page)
      EXPECT_TRUE(near(dot(page), page == current ? kRed : kGreen)) << page;
  }
  // A tap right of the current dot turns a page; a single page can hide its dot.
  pages->setCurrentPage(1);
  fingers_.tap({300, 118});
  redraw();
  EXPECT_TRUE(near(dot(2), kRed));
  pages->setNumberOfPages(1);
  pages->setHidesForSinglePage(true);
  redraw();
  EXPECT_TRUE(near(dot(0), Color::white()));
}

}  // namespace control_drawing_test
