#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/MainQueue.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextMeasurer.h"

namespace {

using ui::AttributedString;
using ui::Color;
using ui::Font;
using ui::Label;
using ui::LineBreakMode;
using ui::Size;
using ui::TextAttributes;

TextAttributes withFont(double size) {
  TextAttributes a;
  a.font = Font::systemFont(size);
  return a;
}

TextAttributes withColor(Color c) {
  TextAttributes a;
  a.color = c;
  return a;
}

TEST(AttributedStringTest, RangesCountUtf16UnitsAndMergeIntoRuns) {
  // "红" is one unit, the emoji two: ranges count as the application does.
  AttributedString s("a红\U0001F600b");
  EXPECT_EQ(s.length(), 5u);
  s.addAttributes({1, 3}, withFont(20));
  s.addAttributes({2, 3}, withColor(Color::hex(0xFF0000)));
  const auto runs = s.runs();
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(s.string().substr(runs[0].byteBegin, runs[0].byteEnd - runs[0].byteBegin), "a");
  EXPECT_EQ(s.string().substr(runs[1].byteBegin, runs[1].byteEnd - runs[1].byteBegin), "红");
  EXPECT_EQ(s.string().substr(runs[2].byteBegin, runs[2].byteEnd - runs[2].byteBegin), "\U0001F600");
  EXPECT_EQ(runs[2].attributes.font, Font::systemFont(20));
  EXPECT_EQ(runs[2].attributes.color, Color::hex(0xFF0000));
  EXPECT_EQ(runs[3].range, (ui::TextRange{4, 1}));
  EXPECT_FALSE(runs[3].attributes.font.has_value());

  // Setting replaces, and equal neighbours join up again.
  s.setAttributes({0, 5}, {});
  EXPECT_EQ(s.runs().size(), 1u);
}

TEST(AttributedStringTest, RangesPastTheEndAreCutNotFatal) {
  AttributedString s("abc");
  s.addAttributes({1, 100}, withFont(30));
  s.addAttributes({50, 2}, withFont(40));
  ASSERT_EQ(s.runs().size(), 2u);
  EXPECT_EQ(s.runs()[1].range, (ui::TextRange{1, 2}));
  EXPECT_EQ(s.attributesAt(2).font, Font::systemFont(30));

  AttributedString joined("ab", withFont(10));
  joined.append("cd", withFont(10));
  EXPECT_EQ(joined.runs().size(), 1u);
  EXPECT_EQ(joined.length(), 4u);
}

class FixedLayoutTest : public testing::Test {
 protected:
  // Font 10: every UTF-16 unit is 10 points wide and a line 12 high.
  ui::ScopedTextMeasurer measurer_{std::make_shared<ui::FixedTextMeasurer>()};
};

struct LayoutCase {
  std::string text;
  double width;
  double height;
  int lines;
  LineBreakMode mode;
  std::string shown;
  bool truncated;
};

TEST_F(FixedLayoutTest, BreaksAndTruncatesLines) {
  using M = LineBreakMode;
  const std::vector<LayoutCase> cases = {
      {"hello world", 60, 0, 0, M::WordWrap, "hello\nworld", false},
      {"hello world", 0, 0, 0, M::WordWrap, "hello world", false},
      {"hello world", 60, 0, 1, M::TruncateTail, "hello\u2026", true},
      {"hello world", 60, 0, 1, M::TruncateHead, "\u2026world", true},
      {"hello world", 60, 0, 1, M::TruncateMiddle, "hel\u2026ld", true},
      {"hello world", 60, 0, 1, M::Clip, "hello world", true},
      {"hello world", 60, 0, 1, M::WordWrap, "hello", true},
      {"abcdefghij", 40, 0, 0, M::WordWrap, "abcd\nefgh\nij", false},
      {"ab cdefghij", 40, 0, 0, M::CharWrap, "ab c\ndefg\nhij", false},
      {"aaa bbb ccc", 30, 0, 2, M::TruncateTail, "aaa\nbb\u2026", true},
      // The height decides how many lines show: two of 12 fit in 30.
      {"aaa bbb ccc", 30, 30, 0, M::TruncateTail, "aaa\nbb\u2026", true},
      {"ab\ncd", 0, 0, 0, M::TruncateTail, "ab\ncd", false},
      {"ab\ncd", 0, 0, 1, M::TruncateTail, "ab\u2026", true},
      // Chinese breaks between characters, but a comma never starts a line.
      {"今天天气很好", 30, 0, 0, M::WordWrap, "今天天\n气很好", false},
      {"你好，世界", 20, 0, 0, M::WordWrap, "你\n好，\n世界", false},
  };
  for (const auto& c : cases) {
    ui::TextLayoutOptions options;
    options.font = Font::systemFont(10);
    options.maxWidth = c.width;
    options.maxHeight = c.height;
    options.numberOfLines = c.lines;
    options.lineBreakMode = c.mode;
    const ui::TextLayout layout = ui::layoutText(c.text, options);
    EXPECT_EQ(layout.text(), c.shown) << c.text << " width " << c.width << " lines " << c.lines;
    EXPECT_EQ(layout.truncated, c.truncated) << c.text << " width " << c.width;
  }
}

TEST_F(FixedLayoutTest, MeasuresSingleAndBoundedText) {
  EXPECT_EQ(ui::measureText("hello", Font::systemFont(10)), (Size{50, 12}));
  EXPECT_EQ(ui::measureText("", Font::systemFont(10)), (Size{0, 0}));
  // The widest line, trailing spaces left out.
  EXPECT_EQ(ui::measureText("hi big world", Font::systemFont(10), {75, 0}), (Size{60, 24}));
  // A line limit, or a height that holds one line, keeps the lines that fit.
  EXPECT_EQ(ui::measureText("hi big world", Font::systemFont(10), {75, 0}, 1), (Size{60, 12}));
  EXPECT_EQ(ui::measureText("hi big world", Font::systemFont(10), {75, 20}), (Size{60, 12}));

  AttributedString spaced("aaa bbb ccc", withFont(10));
  spaced.setLineSpacing(7);
  EXPECT_EQ(ui::measureText(spaced, Font::systemFont(10), {30, 0}), (Size{30, 3 * 12 + 2 * 7}));
}

TEST_F(FixedLayoutTest, RunsKeepTheirFontsAndColours) {
  AttributedString s("ab", withFont(10));
  TextAttributes big = withFont(20);
  big.underline = ui::UnderlineStyle::Single;
  s.append("cd", big);
  ui::TextLayoutOptions options;
  options.color = Color::hex(0x336699);
  const auto layout = ui::layoutText(s, options);
  ASSERT_EQ(layout.lines.size(), 1u);
  const auto& segs = layout.lines[0].segments;
  ASSERT_EQ(segs.size(), 2u);
  EXPECT_EQ(segs[0].width, 20);
  EXPECT_EQ(segs[1].x, 20);
  EXPECT_EQ(segs[1].width, 40);
  EXPECT_EQ(segs[1].underline, ui::UnderlineStyle::Single);
  EXPECT_EQ(segs[0].color, Color::hex(0x336699));
  // The tallest run sets the line.
  EXPECT_EQ(layout.size, (Size{60, 24}));
}

TEST_F(FixedLayoutTest, LabelShrinksToItsFloorThenTruncates) {
  auto label = std::make_shared<Label>(ui::Rect{0, 0, 50, 20});
  label->setFont(Font::systemFont(10));
  label->setText("abcdefghij");  // 100 wide at full size
  EXPECT_TRUE(label->textLayout().truncated);

  label->setAdjustsFontSizeToFitWidth(true);
  label->setMinimumScaleFactor(0.5);
  auto shrunk = label->textLayout();
  EXPECT_FALSE(shrunk.truncated);
  EXPECT_NEAR(shrunk.fontScale, 0.5, 0.011);
  EXPECT_EQ(shrunk.text(), "abcdefghij");

  label->setMinimumScaleFactor(0.8);
  auto floor = label->textLayout();
  EXPECT_TRUE(floor.truncated);
  EXPECT_DOUBLE_EQ(floor.fontScale, 0.8);
  EXPECT_EQ(floor.text(), "abcde\u2026");  // 8 per unit: five letters and the ellipsis make 48
}

TEST_F(FixedLayoutTest, LabelSizeThatFits) {
  auto label = std::make_shared<Label>(ui::Rect{10, 20, 40, 10});
  label->setFont(Font::systemFont(10));
  label->setText("hello world");
  // One line: the whole text, whatever the width.
  EXPECT_EQ(label->sizeThatFits({40, 10}), (Size{110, 12}));
  label->setNumberOfLines(0);
  EXPECT_EQ(label->sizeThatFits({60, 0}), (Size{50, 24}));
  label->setFont(Font::systemFont(10.5));  // 52.5 x 25.2 rounds up
  EXPECT_EQ(label->sizeThatFits({60, 0}), (Size{53, 26}));
  label->setFrame({10, 20, 60, 10});
  label->sizeToFit();  // wraps at the current width
  EXPECT_EQ(label->frame(), (ui::Rect{10, 20, 53, 26}));

  label->setText("");
  EXPECT_EQ(label->sizeThatFits({60, 0}), (Size{0, 0}));
}

TEST_F(FixedLayoutTest, LabelTextReplacesAttributedTextAndBack) {
  Label label;
  AttributedString s("abc", withColor(Color::hex(0xFF0000)));
  label.setAttributedText(s);
  EXPECT_EQ(label.text(), "abc");
  EXPECT_TRUE(label.hasAttributedText());
  label.setText("xyz");
  EXPECT_FALSE(label.hasAttributedText());
  EXPECT_EQ(label.attributedText().attributesAt(0).color, Color::black());
  EXPECT_FALSE(label.isUserInteractionEnabled());
  EXPECT_TRUE(label.isKindOf("View"));
}

TEST_F(FixedLayoutTest, LabelPlacesTextByAlignmentAndCentresItVertically) {
  Label label(ui::Rect{0, 0, 100, 40});
  label.setFont(Font::systemFont(10));
  label.setText("abc");
  EXPECT_EQ(label.textRect(), (ui::Rect{0, 14, 30, 12}));
  label.setTextAlignment(ui::TextAlignment::Center);
  EXPECT_EQ(label.textRect().x(), 35);
  label.setTextAlignment(ui::TextAlignment::Right);
  EXPECT_EQ(label.textRect().x(), 70);
}

TEST(PangoTextTest, MeasuresChineseWithTheShippedFont) {
  auto pango = ui::makePangoTextMeasurer();
  const Font font = Font::systemFont(17);
  const double chinese = pango->advance("今天天气很好", font);
  // Ideographs are about one em each.
  EXPECT_GT(chinese, 6 * 17 * 0.85);
  EXPECT_LT(chinese, 6 * 17 * 1.15);
  const double latin = pango->advance("abcdef", font);
  EXPECT_GT(latin, 0);
  EXPECT_LT(latin, chinese);
  EXPECT_GE(pango->advance("abcdef", Font::boldSystemFont(17)), latin);
  // Sizes scale linearly: no hinting, no rounding to device pixels.
  EXPECT_NEAR(pango->advance("今天天气很好", Font::systemFont(34)), 2 * chinese, 0.01);
  EXPECT_DOUBLE_EQ(pango->metrics(font).lineHeight, 17 * 1.2);

  // Through the process's measurer, wrapping by width.
  ui::ScopedTextMeasurer scoped(pango);
  const Size bounded = ui::measureText("今天天气很好今天天气很好", font, {100, 0});
  EXPECT_EQ(bounded.height, 17 * 1.2 * 3);
  EXPECT_LE(bounded.width, 100);
}

}  // namespace
