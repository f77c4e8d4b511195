// Text is drawn on several threads at once, each through a shaper of its own
// over the fonts they all share: a thread shapes a text, cuts the beginning
// it shows before an ellipsis from those glyphs, and ends (its shaper with
// it) while the others go on drawing.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/Canvas.h"
#include "platform/ui/TextMeasurer.h"

namespace {

// A title as a list row shows it: whole on a wide row, cut with an ellipsis
// on a narrow one. Both are laid out here, on the thread the measurer is for.
struct Title {
  ui::TextLayout whole;
  ui::TextLayout cut;
};

Title title(int n) {
  ui::TextLayoutOptions options;
  options.font = ui::Font::systemFont(12);
  options.color = ui::Color::gray(0.2);
  options.numberOfLines = 1;
  options.lineBreakMode = ui::LineBreakMode::TruncateTail;
  const std::string text = "第" + std::to_string(n) + "条 同步练习答案 AVAWAY";
  Title t;
  options.maxWidth = 400;
  t.whole = ui::layoutText(text, options);
  options.maxWidth = 90;
  t.cut = ui::layoutText(text, options);
  return t;
}

// Both layouts drawn, the whole one first (as a list measures, then draws).
std::vector<std::uint8_t> pixels(const Title& t) {
  ui::Canvas canvas({200, 40}, 2);
  canvas.drawText(t.whole, {2.25, 2}, 196, ui::TextAlignment::Left);
  canvas.drawText(t.cut, {2.25, 20}, 90, ui::TextAlignment::Left);
  const std::uint8_t* data = canvas.data();
  return {data, data + static_cast<std::ptrdiff_t>(canvas.stride()) * 80};
}

TEST(TextThreads, TextsDrawnOnSeveralThreadsAtOnceAreDrawnAsOnOne) {
  std::vector<Title> titles;
  std::vector<std::vector<std::uint8_t>> expected;
  for (int n = 0; n < 48; ++n) {
    titles.push_back(title(100000 + n * 37));
    ASSERT_TRUE(titles.back().cut.truncated);
  }
  // Drawn here on a thread that has shaped none of them yet, as a worker has not.
  std::thread([&] {
    for (const Title& t : titles) expected.push_back(pixels(t));
  }).join();
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // Two rounds a thread, each in a thread of its own: the first ends while others draw.
    threads.emplace_back([&, t] {
      for (int round = 0; round < 2; ++round) {
        std::thread([&] {
          for (std::size_t i = 0; i < titles.size(); ++i) {
            const std::size_t k = (i + static_cast<std::size_t>(t) * 11) % titles.size();
            if (pixels(titles[k]) != expected[k]) ++wrong;
          }
        }).join();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
