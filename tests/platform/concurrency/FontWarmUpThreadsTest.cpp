// The fonts get ready on a thread of their own beside the launch: text
// measured or drawn meanwhile waits for them, and a process that ends while
// they are still getting ready ends cleanly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/ui/Canvas.h"
#include "platform/ui/FontWarmUp.h"
#include "platform/ui/TextMeasurer.h"

namespace {

const std::string kText = "扫一扫，找答案";

// Draws kText and tells whether anything dark came out where it stands.
bool drawsText() {
  ui::Canvas canvas({120, 30}, 2);
  canvas.drawText(kText, {4, 4}, ui::Font::systemFont(14), ui::Color::black());
  for (int x = 0; x < 240; ++x) {
    for (int y = 0; y < 60; ++y) {
      if (canvas.pixelAt(x, y).alpha > 0.5) return true;
    }
  }
  return false;
}

TEST(FontWarmUp, TextMeasuredAndDrawnWhileTheFontsGetReadyWaitsForThem) {
  ui::prepareFonts();
  const double width = ui::textMeasurer().advance(kText, ui::Font::systemFont(14));
  const bool drawn = drawsText();
  ui::prepareFonts();  // once only: nothing starts again
  EXPECT_GT(width, 14 * 5);
  EXPECT_TRUE(drawn);
}

TEST(FontWarmUpDeathTest, AProcessThatEndsWhileTheFontsGetReadyEndsCleanly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ui::prepareFonts();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
