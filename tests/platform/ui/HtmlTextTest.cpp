#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/HtmlText.h"

namespace {

using ui::HtmlText;

TEST(HtmlTextTest, TextOfTheMarkup) {
  struct Case {
    const char* html;
    const char* text;
  };
  const Case cases[] = {
      {"<p>第一段</p><p>第二段</p>", "第一段\n第二段"},
      {"a<br>b<br/><br />c", "a\nb\n\nc"},
      {"  many   spaces\n and\tlines  ", "many spaces and lines"},
      {"<p> lead and trail </p>", "lead and trail"},
      {"&lt;b&gt; &amp; &quot;q&quot; &#39;s&#39; &#x4E2D;&#25991; &ldquo;x&rdquo;",
       "<b> & \"q\" 's' 中文 “x”"},
      {"a&nbsp;&nbsp;b", "a\u00A0\u00A0b"},
      {"&unknown; &amp", "&unknown; &amp"},
      {"<h1>标题</h1>正文", "标题\n正文"},
      {"<div>x<custom foo='1'>y</custom></div><blink>z</blink>", "xy\nz"},
      {"before<script>alert('x')</script>after", "beforeafter"},
      {"<head><title>t</title><style>p{color:red}</style></head><body>shown</body>", "shown"},
      {"a<!-- note --><!DOCTYPE html>b", "ab"},
      {"<img src=\"http://example.com/p.png\">pic", "pic"},
      {"1 < 2 and 3 > 2", "1 < 2 and 3 > 2"},
      {"<p>unclosed", "unclosed"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HtmlText::attributedString(c.html).string(), c.text) << c.html;
  }
}

// Screens put this in front of a composition's text to style all of it.
TEST(HtmlTextTest, FontPrefixStylesTheWholeText) {
  auto text =
      HtmlText::attributedString("<font size=\"4\" color=\"#333333\"/font><p>春天来了</p><p>花开了</p>");
  EXPECT_EQ(text.string(), "春天来了\n花开了");
  auto runs = text.runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].attributes.font->pointSize(), 13.5);
  EXPECT_EQ(*runs[0].attributes.color, ui::Color::hex(0x333333));
}

TEST(HtmlTextTest, RunsCarryFontColourBoldAndUnderline) {
  HtmlText::Style base{ui::Font::systemFont(15), ui::Color::hex(0x666666)};
  auto text = HtmlText::attributedString(
      "plain <b>bold <font color=red>red</font></b> <u>under</u> <span style=\"color: #00f; font-size: "
      "20px\">css</span>",
      base);
  EXPECT_EQ(text.string(), "plain bold red under css");
  auto at = [&](std::size_t i) { return text.attributesAt(i); };
  EXPECT_EQ(*at(0).font, ui::Font::systemFont(15));
  EXPECT_EQ(*at(0).color, ui::Color::hex(0x666666));
  EXPECT_TRUE(at(6).font->isBold());
  EXPECT_TRUE(at(11).font->isBold());
  EXPECT_EQ(*at(11).color, ui::Color::hex(0xFF0000));
  EXPECT_FALSE(at(15).font->isBold());
  EXPECT_EQ(at(15).underline, ui::UnderlineStyle::Single);
  EXPECT_EQ(*at(21).color, ui::Color::hex(0x0000FF));
  EXPECT_EQ(at(21).font->pointSize(), 15);  // 20 px
  EXPECT_FALSE(at(21).underline.has_value());
}

TEST(HtmlTextTest, ColoursAndSizes) {
  EXPECT_EQ(HtmlText::parseColor("#abc"), ui::Color::hex(0xAABBCC));
  EXPECT_EQ(HtmlText::parseColor(" #FF8000 "), ui::Color::hex(0xFF8000));
  EXPECT_EQ(HtmlText::parseColor("rgb(255, 0, 51)"), ui::Color::hex(0xFF0033));
  EXPECT_EQ(HtmlText::parseColor("Gray"), ui::Color::hex(0x808080));
  EXPECT_EQ(HtmlText::parseColor("#12345"), std::nullopt);
  EXPECT_EQ(HtmlText::parseColor("javascript:x"), std::nullopt);
  EXPECT_EQ(HtmlText::fontSizePoints("3"), 12);
  EXPECT_EQ(HtmlText::fontSizePoints("+2"), 18);
  EXPECT_EQ(HtmlText::fontSizePoints("9"), 36);
  EXPECT_EQ(HtmlText::fontSizePoints("big"), std::nullopt);
  // A bad attribute leaves the style as it was.
  auto text = HtmlText::attributedString("<font size=x color=nope>t</font>");
  EXPECT_EQ(text.attributesAt(0).font->pointSize(), 12);
  EXPECT_EQ(*text.attributesAt(0).color, ui::Color::black());
}

TEST(HtmlTextTest, ClosingTagsPopToTheirOwnElement) {
  // A stray or mis-nested close never pops the base style.
  auto text = HtmlText::attributedString("</b></font><b>x<font color=red>y</b>z");
  EXPECT_EQ(text.string(), "xyz");
  EXPECT_TRUE(text.attributesAt(1).font->isBold());
  EXPECT_FALSE(text.attributesAt(2).font->isBold());
  EXPECT_EQ(*text.attributesAt(2).color, ui::Color::black());
}

}  // namespace
