// Line breaking finds its breaks in one pass and confirms them with exact
// widths; kept widths and layouts are used again rather than measured again.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/MainQueue.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextMeasurer.h"

namespace {

using ui::Font;

std::size_t codePoints(std::string_view s) {
  std::size_t n = 0;
  for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// Each character is the font size wide alone; set beside others, each pair
// of neighbours moves `pair` points closer (negative: further apart), so a
// line's width is not the sum of its characters'. Counts what it measures.
class KerningMeasurer final : public ui::TextMeasurer {
 public:
  explicit KerningMeasurer(double pair) : pair_(pair) {}
  double advance(std::string_view utf8, const Font& font) const override {
    ++calls;
    const std::size_t n = codePoints(utf8);
    measured += n;
    return n == 0 ? 0 : static_cast<double>(n) * font.pointSize() - static_cast<double>(n - 1) * pair_;
  }
  ui::FontMetrics metrics(const Font& font) const override {
    return {font.pointSize(), font.pointSize() * 0.2, font.pointSize() * 1.2};
  }
  mutable std::size_t calls = 0;
  mutable std::size_t measured = 0;  // characters measured, all calls together

 private:
  double pair_;
};

std::vector<std::size_t> lineLengths(const ui::TextLayout& layout) {
  std::vector<std::size_t> lengths;
  for (const auto& line : layout.lines) lengths.push_back(codePoints(line.text()));
  return lengths;
}

ui::TextLayoutOptions wrapping(double width, ui::LineBreakMode mode = ui::LineBreakMode::WordWrap) {
  ui::TextLayoutOptions options;
  options.font = Font::systemFont(10);
  options.maxWidth = width;
  options.lineBreakMode = mode;
  return options;
}

TEST(TextLayoutCost, BreaksAreWhereExactWidthsPutThemNotWhereTheCharactersSumsDo) {
  struct Row {
    const char* name;
    double pair;
    std::string text;
    double width;
    std::vector<std::size_t> lines;
  };
  const std::string chinese = "一二三四五六七八九十一二三四";  // 14 characters
  const std::vector<Row> rows = {
      // Alone 10 each: 5 fit in 56 by their sums; set together 6 are 55 wide.
      {"tighter than the sums", 1, chinese, 56, {6, 6, 2}},
      // Together 5 are 54 wide, past 50 though their sums reach 50 exactly.
      {"looser than the sums", -1, chinese, 50, {4, 4, 4, 2}},
      // A word with no break in it is cut where the exact width ends.
      {"a word cut, tighter", 1, "abcdefghijklmn", 56, {6, 6, 2}},
      {"a word cut, looser", -1, "abcdefghijklmn", 50, {4, 4, 4, 2}},
      // Words break at the spaces, which a line's width leaves out.
      {"words, looser", -1, "abc defg hi jklmn", 56, {3, 4, 2, 5}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ui::ScopedTextMeasurer scoped(std::make_shared<KerningMeasurer>(row.pair));
    const ui::TextLayout layout = ui::layoutText(row.text, wrapping(row.width));
    EXPECT_EQ(lineLengths(layout), row.lines) << layout.text();
    for (const auto& line : layout.lines) EXPECT_LE(line.width, row.width);
  }
}

TEST(TextLayoutCost, MeasuringGrowsWithTheTextsLengthNotItsSquare) {
  auto measured = [](std::size_t length) {
    std::string text;
    const std::string sentence = "老师同学们认真思考问题然后写出自己的想法，";
    while (codePoints(text) < length) text += sentence;
    auto measurer = std::make_shared<KerningMeasurer>(0.5);
    ui::ScopedTextMeasurer scoped(measurer);
    const ui::TextLayout layout = ui::layoutText(text, wrapping(300));
    EXPECT_GT(layout.lines.size(), length / 40);
    return static_cast<double>(measurer->measured) / static_cast<double>(codePoints(text));
  };
  const double perCharacterShort = measured(1000);
  const double perCharacterLong = measured(16000);
  // A few measurements of each line's length: a handful of characters measured per character shown.
  EXPECT_LT(perCharacterShort, 8);
  EXPECT_LT(perCharacterLong, perCharacterShort * 1.2);
}

TEST(TextLayoutCost, TheWidthCacheLetsTheLeastRecentlyUsedGo) {
  ui::WidthCache cache(2);
  cache.insert("a", 1);
  cache.insert("b", 2);
  EXPECT_EQ(cache.find("a"), 1);  // "a" is now the most recent
  cache.insert("c", 3);
  EXPECT_EQ(cache.find("b"), std::nullopt);
  EXPECT_EQ(cache.find("a"), 1);
  EXPECT_EQ(cache.find("c"), 3);
  cache.insert("c", 4);  // replaced in place
  EXPECT_EQ(cache.find("c"), 4);
  EXPECT_EQ(cache.size(), 2u);
}

TEST(TextLayoutCost, ALabelLaysItsTextOutOnceUntilSomethingItShowsChanges) {
  fnd::ScopedMainQueue main;
  auto measurer = std::make_shared<KerningMeasurer>(0);
  ui::ScopedTextMeasurer scoped(measurer);
  ui::Label label(ui::Rect{0, 0, 100, 40});
  label.setNumberOfLines(0);
  label.setText("今天天气很好今天天气很好");
  ui::Canvas canvas({100, 40}, 1);
  label.drawContent(canvas);
  const std::size_t first = measurer->calls;
  ASSERT_GT(first, 0u);
  label.drawContent(canvas);
  (void)label.textRect();
  EXPECT_EQ(measurer->calls, first) << "drawn again from the kept layout";

  struct Change {
    const char* name;
    std::function<void()> apply;
  };
  const std::vector<Change> changes = {
      {"text", [&] { label.setText("明天天气也很好"); }},
      {"font", [&] { label.setFont(Font::systemFont(12)); }},
      {"size", [&] { label.setFrame({0, 0, 60, 40}); }},
      {"lines", [&] { label.setNumberOfLines(1); }},
      {"measurer", [&] { ui::ScopedTextMeasurer other(measurer); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    change.apply();
    const std::size_t before = measurer->calls;
    label.drawContent(canvas);
    EXPECT_GT(measurer->calls, before);
  }
}

}  // namespace
