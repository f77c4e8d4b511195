// A text is shaped once for measuring and drawing: the glyphs, their places
// and the width are what a one-line pango layout gives, and the pixels drawn
// from them are the ones a layout draws.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/TextMeasurer.h"
#include "platform/ui/TextMeasurerPango.h"

namespace {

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

// What a layout draws and what the shaped text draws, at scale 2 from a
// point off the pixel grid, as a canvas does.
std::pair<std::vector<std::uint8_t>, std::vector<std::uint8_t>> drawnBoth(const std::string& text, const Font& font) {
  std::vector<std::uint8_t> out[2];
  for (int which = 0; which < 2; ++which) {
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
    } else {
      ui::detail::shapedText(text, font)->draw(cr);
    }
    out[which] = pixels(surface);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  return {out[0], out[1]};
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

TEST(TextShaping, GlyphsPlacesAndWidthAreTheLayouts) {
  for (const Font& font : {Font::systemFont(12), Font::boldSystemFont(17), Font::systemFont(9.5)}) {
    for (const std::string& text : texts()) {
      SCOPED_TRACE(testing::Message() << "\"" << text << "\" at " << font.pointSize() << (font.isBold() ? " bold" : ""));
      const LayoutLine reference(text, font);
      const auto shaped = ui::detail::shapedText(text, font);
      EXPECT_EQ(shaped->width() * PANGO_SCALE, reference.width);
      std::vector<const PangoGlyphItem*> runs;
      for (GSList* l = reference.line->runs; l; l = l->next) runs.push_back(static_cast<PangoGlyphItem*>(l->data));
      ASSERT_EQ(shaped->runs().size(), runs.size());
      for (std::size_t r = 0; r < runs.size(); ++r) {
        const PangoGlyphItem& ours = shaped->runs()[r];
        const PangoGlyphItem& theirs = *runs[r];
        EXPECT_EQ(ours.item->offset, theirs.item->offset);
        EXPECT_EQ(ours.item->length, theirs.item->length);
        EXPECT_EQ(ours.item->analysis.font, theirs.item->analysis.font);
        EXPECT_EQ(ours.y_offset, theirs.y_offset);
        ASSERT_EQ(ours.glyphs->num_glyphs, theirs.glyphs->num_glyphs);
        for (int g = 0; g < ours.glyphs->num_glyphs; ++g) {
          const PangoGlyphInfo& a = ours.glyphs->glyphs[g];
          const PangoGlyphInfo& b = theirs.glyphs->glyphs[g];
          EXPECT_EQ(a.glyph, b.glyph);
          EXPECT_EQ(a.geometry.width, b.geometry.width);
          EXPECT_EQ(a.geometry.x_offset, b.geometry.x_offset);
          EXPECT_EQ(a.geometry.y_offset, b.geometry.y_offset);
          EXPECT_EQ(ours.glyphs->log_clusters[g], theirs.glyphs->log_clusters[g]);
        }
      }
    }
  }
}

TEST(TextShaping, DrawsTheLayoutsPixels) {
  for (const std::string& text : texts()) {
    SCOPED_TRACE(testing::Message() << "\"" << text << "\"");
    const auto [layout, shaped] = drawnBoth(text, Font::systemFont(15));
    EXPECT_TRUE(layout == shaped);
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

}  // namespace
