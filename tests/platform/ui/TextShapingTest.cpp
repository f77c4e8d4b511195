// A text is shaped once for measuring and drawing: the glyphs, their places
// and the width are what a one-line pango layout gives, and the pixels drawn
// from them are the ones a layout draws.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/TextMeasurer.h"
#include "platform/ui/TextMeasurerPango.h"

namespace text_shaping_test {

using ui::Font;

struct LayoutLine {
  PangoContext* context;
  PangoLayout* layout;
  PangoLayoutLine* line;
  int width;
  LayoutLine(const std::string& text, const Font& font)
      : context(pango_font_map_create_context(ui::detail::pangoFontMap())) {
    ui::detail::configurePangoContext(context);
    layout = pango_layout_new(context);
    PangoFontDescription* desc = ui::detail::pangoFontDescription(font);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    ui::detail::setLayoutText(layout, text);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    width = logical.width;
    line = pango_layout_get_line_readonly(layout, 0);
  }
  ~LayoutLine() {
    g_object_unref(layout);
    g_object_unref(context);
  }
};

std::vector<std::uint8_t> pixels(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  const auto* data = cairo_image_surface_get_data(surface);
  return {data, data + static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) *
                           static_cast<std::size_t>(cairo_image_surface_get_height(surface))};
}

// What a layout draws and what the shaped text draws (through the shaper, as
// a canvas asks, then from the text it keeps), at scale 2 from a point off
// the pixel grid, as a canvas does.
std::vector<std::vector<std::uint8_t>> drawnEachWay(const std::string& text, const Font& font) {
  std::vector<std::vector<std::uint8_t>> out(3);
  for (int which = 0; which < 3; ++which) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 80);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 2, 2);
    cairo_set_source_rgba(cr, 0.2, 0.2, 0.2, 1);
    cairo_move_to(cr, 3.25, 24.5);
    if (which == 0) {
      LayoutLine reference(text, font);
      PangoContext* drawing = pango_font_map_create_context(ui::detail::pangoFontMap());
      pango_cairo_update_context(cr, drawing);
      ui::detail::configurePangoContext(drawing);
      PangoLayout* layout = pango_layout_new(drawing);
      PangoFontDescription* desc = ui::detail::pangoFontDescription(font);
      pango_layout_set_font_description(layout, desc);
      pango_font_description_free(desc);
      ui::detail::setLayoutText(layout, text);
      pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(layout, 0));
      g_object_unref(layout);
      g_object_unref(drawing);
    } else if (which == 1) {
      ui::detail::drawShapedText(cr, text, font);
    } else {
      ui::detail::shapedText(text, font)->draw(cr);
    }
    out[which] = pixels(surface);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  return out;
}

// Texts that take each way through the shaper: one font, several scripts,
// emoji and fallback fonts, right to left, tabs and breaks, broken UTF-8.
const std::vector<std::string>& texts() {
  static const std::vector<std::string> all = {
      "第1234条 同步练习答案",
      "今天天气很好，我们去公园吧！",
      "Hello, world — office ffi",
      "《语文》七年级（上）第3课",
      "答案很详细，谢谢老师 👍😄🎉",
      "家庭 👨‍👩‍👧 1️⃣ ❤️",
      "e\xcc\x81t\xc3\xa9 na\xc3\xafve",  // a combining accent and precomposed ones
      "\xd8\xa7\xd9\x84\xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a\xd8\xa9 abc",  // Arabic before Latin
      "abc \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d def",  // Hebrew inside Latin
      "\xe0\xb8\xaa\xe0\xb8\xa7\xe0\xb8\xb1\xe0\xb8\xaa\xe0\xb8\x94\xe0\xb8\xb5",  // Thai
      "a\tb\tc",
      "first\rsecond",
      "one\xe2\x80\xa8two",
      "soft\xc2\xadhyphen zero\xe2\x80\x8bwidth",
      "broken \xff\xfe utf-8",
      " ",
      "。",
  };
  return all;
}

// The shaped text's runs, glyphs, places and width against a layout's.
void expectTheLayouts(const ui::detail::ShapedText& shaped, const std::string& text, const Font& font) {
  const LayoutLine reference(text, font);
  EXPECT_EQ(shaped.width() * PANGO_SCALE, reference.width);
  EXPECT_EQ(ui::detail::shapedWidth(text, font) * PANGO_SCALE, reference.width);
  std::vector<const PangoGlyphItem*> runs;
  for (GSList* l = reference.line->runs; l; l = l->next) runs.push_back(static_cast<PangoGlyphItem*>(l->data));
  ASSERT_EQ(shaped.runs().size(), runs.size());
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const PangoGlyphItem& ours = shaped.runs()[r];
    const PangoGlyphItem& theirs = *runs[r];
    EXPECT_EQ(ours.item->offset, theirs.item->offset);
    EXPECT_EQ(ours.item->length, theirs.item->length);
    EXPECT_EQ(ours.item->num_chars, theirs.item->num_chars);
    EXPECT_EQ(ours.item->analysis.font, theirs.item->analysis.font);
    EXPECT_EQ(ours.item->analysis.script, theirs.item->analysis.script);
    EXPECT_EQ(ours.item->analysis.language, theirs.item->analysis.language);
    EXPECT_EQ(ours.y_offset, theirs.y_offset);
    ASSERT_EQ(ours.glyphs->num_glyphs, theirs.glyphs->num_glyphs);
    for (int g = 0; g < ours.glyphs->num_glyphs; ++g) {
      const PangoGlyphInfo& a = ours.glyphs->glyphs[g];
      const PangoGlyphInfo& b = theirs.glyphs->glyphs[g];
      EXPECT_EQ(a.glyph, b.glyph);
      EXPECT_EQ(a.geometry.width, b.geometry.width);
      EXPECT_EQ(a.geometry.x_offset, b.geometry.x_offset);
      EXPECT_EQ(a.geometry.y_offset, b.geometry.y_offset);
      EXPECT_EQ(a.attr.is_cluster_start, b.attr.is_cluster_start);
      EXPECT_EQ(a.attr.is_color, b.attr.is_color);
      EXPECT_EQ(ours.glyphs->log_clusters[g], theirs.glyphs->log_clusters[g]);
    }
  }
}

// Where `text` may end, character by character, longest first.
std::vector<std::size_t> characterEnds(const std::string& text) {
  std::vector<std::size_t> ends;
  for (std::size_t i = text.size(); i > 0; --i) {
    if ((static_cast<unsigned char>(text[i - 1]) & 0xC0) != 0x80) ends.push_back(i - 1);
  }
  ends.erase(std::remove(ends.begin(), ends.end(), std::size_t{0}), ends.end());
  return ends;
}

TEST(TextShaping, GlyphsPlacesAndWidthAreTheLayouts) {
  for (const Font& font : {Font::systemFont(12), Font::boldSystemFont(17), Font::systemFont(9.5)}) {
    for (const std::string& text : texts()) {
      SCOPED_TRACE(testing::Message() << "\"" << text << "\" at " << font.pointSize() << (font.isBold() ? " bold" : ""));
      expectTheLayouts(*ui::detail::shapedText(text, font), text, font);
    }
  }
}

// Plain Chinese and English of every kind the shaper cuts: kerned and joined
// Latin letters, numbers before the first character of a script (which take
// the script of what follows), brackets, kana, full-width forms, spaces.
std::vector<std::string> plainTexts() {
  std::vector<std::string> all = {
      "第12345条 同步练习答案",
      "AVAWAY To Wa 1234567890",
      "office ffi fl — “quoted” words…",
      "12中文 and 34",
      "  leading spaces 前面有空格",
      "（上）《语文》七年级【第3课】",
      "abc中文def，ghi。",
      "ひらがなとカタカナ、ー々〆",
      "ＡＢＣ１２３，全角！？",
      "100% · 3×4÷2 ‰ ※",
      "((12)) 中",
      "123",
      "- 中",
  };
  // And made up ones, from pieces of those.
  const std::vector<std::string> pieces = {"第", "条", "同步", "练习", "答案", "A", "V", "To", "Wa", "f", "fi",
                                           "1",  "23", " ",  "，",   "。",   "（", "）", "“",  "”",  "…",  "—",
                                           "ー", "カ", "ひ", "Ｂ",   "９",   "(",  ")",  ".",  "%",  "-"};
  std::uint32_t state = 12345;
  for (int i = 0; i < 120; ++i) {
    std::string text;
    const int length = 2 + static_cast<int>(i % 11);
    for (int k = 0; k < length; ++k) {
      state = state * 1664525u + 1013904223u;
      text += pieces[(state >> 8) % pieces.size()];
    }
    all.push_back(text);
  }
  return all;
}

TEST(TextShaping, TheBeginningsOfAShapedTextAreTheLayoutsOfThemAlone) {
  // Each text shaped, then each of its beginnings asked for (the widths
  // first, as line breaking asks, then the glyphs, as drawing does): most
  // are cut from the text's glyphs, and all are what a layout gives them.
  const std::size_t cutBefore = ui::detail::shaperCounts().cut;
  for (const Font& font : {Font::systemFont(12), Font::boldSystemFont(15.5)}) {
    for (const std::string& text : plainTexts()) {
      ui::detail::shapedText(text, font);
      for (const std::size_t end : characterEnds(text)) {
        const std::string beginning = text.substr(0, end);
        SCOPED_TRACE(testing::Message() << "\"" << beginning << "\" of \"" << text << "\" at " << font.pointSize());
        EXPECT_EQ(ui::detail::shapedWidth(beginning, font) * PANGO_SCALE, LayoutLine(beginning, font).width);
        expectTheLayouts(*ui::detail::shapedText(beginning, font), beginning, font);
      }
    }
  }
  EXPECT_GT(ui::detail::shaperCounts().cut - cutBefore, 1000u);
}

TEST(TextShaping, DrawsTheLayoutsPixels) {
  for (const std::string& text : texts()) {
    SCOPED_TRACE(testing::Message() << "\"" << text << "\"");
    const auto drawn = drawnEachWay(text, Font::systemFont(15));
    EXPECT_TRUE(drawn[0] == drawn[1]);
    EXPECT_TRUE(drawn[0] == drawn[2]);
  }
  // Beginnings drawn from a longer text's glyphs, then cut from them and kept.
  for (const std::string text : {"第12345条 同步练习答案（上）", "AVAWAY To office, 12中文"}) {
    for (const std::size_t end : characterEnds(text)) {
      ui::detail::shapedText(text, Font::systemFont(15));
      SCOPED_TRACE(testing::Message() << "\"" << text.substr(0, end) << "\"");
      const auto drawn = drawnEachWay(text.substr(0, end), Font::systemFont(15));
      EXPECT_TRUE(drawn[0] == drawn[1]);
      EXPECT_TRUE(drawn[0] == drawn[2]);
    }
  }
}

TEST(TextShaping, TheMeasurerGivesTheShapedWidthsForEveryFont) {
  // More fonts than the per-character table numbers, each character asked in
  // every one, then all again: what comes back is what shaping gives.
  auto pango = ui::makePangoTextMeasurer();
  const std::vector<std::string> characters = {"a", "W", "今", "，", "👍", "é"};
  std::vector<Font> fonts;
  for (std::size_t i = 0; i < ui::CharWidthCache::kFonts + 8; ++i) {
    fonts.push_back(Font(Font::kSystemFamily, 8 + 0.25 * static_cast<double>(i), i % 3 == 0));
  }
  for (int round = 0; round < 2; ++round) {
    for (const Font& font : fonts) {
      for (const std::string& c : characters) {
        ASSERT_EQ(pango->advance(c, font), ui::detail::shapedText(c, font)->width())
            << c << " at " << font.pointSize() << " round " << round;
      }
    }
  }
}

}  // namespace text_shaping_test
