#pragma once

#include <pango/pangocairo.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Font.h"
#include "platform/ui/TextMeasurer.h"

// Shared by the pango measurer and the canvas, so text is measured and drawn
// through the same font map with the same settings.
namespace ui::detail {

// A private fontconfig font map at 72 dpi: one point is one user unit, whatever the display says.
PangoFontMap* pangoFontMap();
// Unhinted metrics and unrounded glyph positions, so widths do not change with the scale.
void configurePangoContext(PangoContext* context);
// The shipped family, the weight and an absolute size in points. Free with pango_font_description_free.
PangoFontDescription* pangoFontDescription(const Font& font);
// Sets `utf8` as the layout's text, its emoji runs in the colour emoji font.
void setLayoutText(PangoLayout* layout, std::string_view utf8);
// The family attributes that put the emoji runs of `utf8` in the colour emoji
// font; null when it has none. Unref with pango_attr_list_unref.
PangoAttrList* emojiAttributes(std::string_view utf8);

// A text shaped on one line in one font: its runs' glyphs in the order they
// show, and its advance. Measuring and drawing share it, so a text is shaped
// once for both.
class ShapedText {
 public:
  // `cuts`, when given, has a byte for each place in the text and one for its
  // end: non-zero where the text may be cut (see cutsAt).
  ShapedText(std::string text, Font font, std::vector<PangoGlyphItem> runs, int width,
             std::vector<std::uint8_t> cuts = {});
  ~ShapedText();
  ShapedText(const ShapedText&) = delete;
  ShapedText& operator=(const ShapedText&) = delete;

  double width() const { return static_cast<double>(width_) / PANGO_SCALE; }
  // The glyphs, the left end of their baseline at cairo's current point, in its current source.
  void draw(cairo_t* cr) const;
  // Those of the first `length` bytes, where cutsAt(length).
  void draw(cairo_t* cr, std::size_t length) const;
  std::size_t bytes() const { return bytes_; }
  const std::vector<PangoGlyphItem>& runs() const { return runs_; }
  const std::string& text() const { return text_; }
  const Font& font() const { return font_; }

  // Whether the first `length` bytes of the text, shaped alone, give the
  // glyphs they have here: the same items, and a place where harfbuzz says
  // the glyphs on either side stay as they are when shaped apart.
  bool cutsAt(std::size_t length) const { return length < cuts_.size() && cuts_[length] != 0; }
  bool cuttable() const { return !cuts_.empty(); }
  // Where cutsAt: the advance of those bytes (pango units), and the text they make.
  int widthBefore(std::size_t length) const;
  std::shared_ptr<const ShapedText> before(std::size_t length) const;

 private:
  std::string text_;  // what the runs' items index
  Font font_;
  std::vector<PangoGlyphItem> runs_;  // owned: items and glyphs freed with the text
  int width_;  // pango units
  std::vector<std::uint8_t> cuts_;
  std::size_t bytes_ = 0;
  // Characters no font has, drawn as boxes with their code: pango sizes
  // those boxes to the device's pixels, so they are laid out where drawn.
  bool missingGlyphs_ = false;
};

// `utf8` shaped in `font` as a one-line pango layout would shape it (line 0
// of it, for a text with paragraph breaks, as wide as its widest line). The
// calling thread keeps the texts it shaped last, so a text measured is drawn
// from the same glyphs.
std::shared_ptr<const ShapedText> shapedText(std::string_view utf8, const Font& font);
// Its width alone: the same as shapedText(utf8, font)->width(), and for the
// beginning of a text shaped just before, read from that text's glyphs where
// they may be cut there (nothing is shaped or kept).
double shapedWidth(std::string_view utf8, const Font& font);
// shapedText(utf8, font)->draw(cr), drawing the beginning of a text shaped
// just before from that text's glyphs rather than keeping it apart.
void drawShapedText(cairo_t* cr, std::string_view utf8, const Font& font);
// That width when it can be read from a text shaped just before; nothing otherwise.
std::optional<double> cutWidth(std::string_view utf8, const Font& font);
// What the calling thread's shaper did: texts shaped, and texts (or their
// widths) taken from the glyphs of a longer one.
struct ShaperCounts {
  std::size_t shaped = 0;
  std::size_t cut = 0;
};
ShaperCounts shaperCounts();
// Line metrics in the platform's proportions (a line is 1.2 x the size), so
// heights that screens were laid out for hold with the shipped font.
FontMetrics platformLineMetrics(const Font& font);

}  // namespace ui::detail
