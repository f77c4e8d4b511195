// Shaping for the measurer and the canvas: a text is itemized and shaped once
// in a font, and the glyphs serve both its width and its drawing.
#include <glib.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/ui/TextMeasurerPango.h"

namespace ui::detail {

ShapedText::ShapedText(std::string text, Font font, std::vector<PangoGlyphItem> runs, int width)
    : text_(std::move(text)), font_(std::move(font)), runs_(std::move(runs)), width_(width) {
  bytes_ = sizeof *this + text_.capacity();
  for (const PangoGlyphItem& run : runs_) {
    for (int i = 0; i < run.glyphs->num_glyphs; ++i) {
      if (run.glyphs->glyphs[i].glyph & PANGO_GLYPH_UNKNOWN_FLAG) missingGlyphs_ = true;
    }
    bytes_ += sizeof(PangoGlyphItem) + sizeof(PangoItem) + sizeof(PangoGlyphString) +
              static_cast<std::size_t>(run.glyphs->num_glyphs) * (sizeof(PangoGlyphInfo) + sizeof(gint));
  }
}

ShapedText::~ShapedText() {
  for (PangoGlyphItem& run : runs_) {
    pango_item_free(run.item);
    pango_glyph_string_free(run.glyphs);
  }
}

namespace {
void drawThroughLayout(cairo_t* cr, const std::string& text, const Font& font);
}  // namespace

void ShapedText::draw(cairo_t* cr) const {
  if (runs_.empty()) return;
  if (missingGlyphs_) {
    drawThroughLayout(cr, text_, font_);
    return;
  }
  double x = 0, y = 0;
  cairo_get_current_point(cr, &x, &y);
  // As a layout line draws its runs: each after the advances of those before
  // (in pango units), raised by its baseline shift.
  int offset = 0;
  bool moved = false;
  for (const PangoGlyphItem& run : runs_) {
    offset += run.start_x_offset;
    if (offset != 0 || run.y_offset != 0) {
      cairo_move_to(cr, x + static_cast<double>(offset) / PANGO_SCALE, y - static_cast<double>(run.y_offset) / PANGO_SCALE);
      moved = true;
    }
    // Pango reads the run only; its signature predates const.
    pango_cairo_show_glyph_item(cr, text_.c_str(), const_cast<PangoGlyphItem*>(&run));
    offset += pango_glyph_string_get_width(run.glyphs) + run.end_x_offset;
  }
  if (moved) cairo_move_to(cr, x, y);
}

namespace {

// Whether a one-line layout would do more with `utf8` than itemize and shape
// it left to right: lay out tabs, break at paragraph or line separators,
// reorder right-to-left runs, or mend invalid UTF-8. Those texts go through
// a layout.
bool needsLayout(std::string_view utf8) {
  if (!g_utf8_validate(utf8.data(), static_cast<gssize>(utf8.size()), nullptr)) return true;
  const auto* text = reinterpret_cast<const std::uint8_t*>(utf8.data());
  const auto length = static_cast<std::int32_t>(utf8.size());
  for (std::int32_t i = 0; i < length;) {
    if (text[i] < 0x80) {
      if (text[i] < 0x20 || text[i] == 0x7F) return true;  // tabs, breaks and other controls
      ++i;
      continue;
    }
    UChar32 c = 0;
    U8_NEXT(text, i, length, c);
    if (c == 0x85 || c == 0x2028 || c == 0x2029) return true;
    switch (u_charDirection(c)) {
      case U_LEFT_TO_RIGHT:
      case U_EUROPEAN_NUMBER:
      case U_EUROPEAN_NUMBER_SEPARATOR:
      case U_EUROPEAN_NUMBER_TERMINATOR:
      case U_COMMON_NUMBER_SEPARATOR:
      case U_WHITE_SPACE_NEUTRAL:
      case U_OTHER_NEUTRAL:
      case U_DIR_NON_SPACING_MARK:
      case U_BOUNDARY_NEUTRAL:
        break;
      default:  // right to left, Arabic numbers, embeddings, isolates, separators
        return true;
    }
  }
  return false;
}

// The texts one thread shaped last, with the pango context they were shaped
// in (unhinted, at one unit a point, so the glyphs hold at every scale).
class Shaper {
 public:
  static constexpr std::size_t kKeptTexts = 1024;
  static constexpr std::size_t kKeptBytes = 4u << 20;
  static constexpr std::size_t kKeptFonts = 32;

  Shaper() : context_(pango_font_map_create_context(pangoFontMap())) { configurePangoContext(context_); }
  ~Shaper() {
    kept_.clear();
    index_.clear();
    for (auto& [key, desc] : fonts_) pango_font_description_free(desc);
    if (base_) pango_font_description_free(base_);
    g_object_unref(context_);
  }
  Shaper(const Shaper&) = delete;
  Shaper& operator=(const Shaper&) = delete;

  std::shared_ptr<const ShapedText> get(std::string_view utf8, const Font& font) {
    key_.clear();
    // The size's own bytes: printing a double for every lookup costs more than the lookup.
    const double size = font.pointSize();
    key_.append(font.isBold() ? "b" : "r").append(reinterpret_cast<const char*>(&size), sizeof size).append(utf8);
    if (const auto found = index_.find(key_); found != index_.end()) {
      kept_.splice(kept_.begin(), kept_, found->second);
      return found->second->second;
    }
    std::shared_ptr<const ShapedText> shaped = shape(utf8, font);
    keep(shaped);
    return shaped;
  }

 private:
  using Entry = std::pair<std::string, std::shared_ptr<const ShapedText>>;

  void keep(const std::shared_ptr<const ShapedText>& shaped) {
    if (shaped->bytes() > kKeptBytes / 8) return;  // a whole article on one line: not worth the room
    kept_.emplace_front(key_, shaped);
    // The key's characters live in the list node, which never moves.
    index_.emplace(std::string_view(kept_.front().first), kept_.begin());
    keptBytes_ += shaped->bytes();
    while (kept_.size() > kKeptTexts || keptBytes_ > kKeptBytes) {
      keptBytes_ -= kept_.back().second->bytes();
      index_.erase(std::string_view(kept_.back().first));
      kept_.pop_back();
    }
  }

  // The font's description (the context's own, with the shipped family, the
  // weight and the size), made once.
  const PangoFontDescription* description(const Font& font) {
    const std::pair<bool, double> key{font.isBold(), font.pointSize()};
    for (auto& [k, desc] : fonts_) {
      if (k == key) return desc;
    }
    // Shrinking to fit tries many sizes: past the bound, start over.
    if (fonts_.size() >= kKeptFonts) {
      if (current_) pango_context_set_font_description(context_, base());
      current_ = nullptr;
      for (auto& [k, desc] : fonts_) pango_font_description_free(desc);
      fonts_.clear();
    }
    PangoFontDescription* desc = pango_font_description_copy(base());
    PangoFontDescription* own = pangoFontDescription(font);
    pango_font_description_merge(desc, own, TRUE);
    pango_font_description_free(own);
    fonts_.emplace_back(key, desc);
    return desc;
  }

  // The context's description as made, before any font was set.
  const PangoFontDescription* base() {
    if (!base_) base_ = pango_font_description_copy(pango_context_get_font_description(context_));
    return base_;
  }

  std::shared_ptr<const ShapedText> shape(std::string_view utf8, const Font& font) {
    const PangoFontDescription* desc = description(font);
    if (needsLayout(utf8)) return shapeWithLayout(utf8, font, desc);
    if (current_ != desc) {
      pango_context_set_font_description(context_, desc);
      current_ = desc;
    }
    PangoAttrList* attributes = emojiAttributes(utf8);
    if (attributes) {  // emoji come in a font of their own
      pango_attr_list_unref(attributes);
      return shapeWithLayout(utf8, font, desc);
    }
    std::string text(utf8);
    const int length = static_cast<int>(text.size());
    GList* items = pango_itemize(context_, text.c_str(), 0, length, nullptr, nullptr);
    std::vector<PangoGlyphItem> runs;
    int width = 0;
    for (GList* l = items; l; l = l->next) {
      PangoGlyphItem run{};
      run.item = static_cast<PangoItem*>(l->data);
      run.glyphs = pango_glyph_string_new();
      pango_shape_item(run.item, text.c_str(), length, nullptr, run.glyphs, PANGO_SHAPE_NONE);
      width += pango_glyph_string_get_width(run.glyphs);
      runs.push_back(run);
    }
    g_list_free(items);  // the items now belong to the runs
    auto shaped = std::make_shared<const ShapedText>(std::move(text), font, std::move(runs), width);
    // A layout puts the runs of other fonts (emoji, fallbacks) on the first
    // run's baseline: those texts go through one.
    for (const PangoGlyphItem& run : shaped->runs()) {
      if (run.item->analysis.font != shaped->runs().front().item->analysis.font) return shapeWithLayout(utf8, font, desc);
    }
    return shaped;
  }

  // Through a one-line layout: its first line's runs, its full width.
  std::shared_ptr<const ShapedText> shapeWithLayout(std::string_view utf8, const Font& font,
                                                   const PangoFontDescription* desc) {
    PangoLayout* layout = pango_layout_new(context_);
    pango_layout_set_font_description(layout, desc);
    setLayoutText(layout, utf8);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    std::vector<PangoGlyphItem> runs;
    if (PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0)) {
      for (GSList* l = line->runs; l; l = l->next) {
        PangoGlyphItem run = *static_cast<PangoGlyphItem*>(l->data);
        run.item = pango_item_copy(run.item);
        run.glyphs = pango_glyph_string_copy(run.glyphs);
        runs.push_back(run);
      }
    }
    std::string text = pango_layout_get_text(layout);  // as the layout mended it
    g_object_unref(layout);
    return std::make_shared<const ShapedText>(std::move(text), font, std::move(runs), logical.width);
  }

  PangoContext* context_;
  PangoFontDescription* base_ = nullptr;
  const PangoFontDescription* current_ = nullptr;  // set on the context
  std::vector<std::pair<std::pair<bool, double>, PangoFontDescription*>> fonts_;
  std::list<Entry> kept_;  // most recent first
  std::unordered_map<std::string_view, std::list<Entry>::iterator> index_;
  std::size_t keptBytes_ = 0;
  std::string key_;
};

// A context for the rare text drawn through a layout made where it is drawn.
class DrawingContext {
 public:
  DrawingContext() : context_(pango_font_map_create_context(pangoFontMap())) {}
  ~DrawingContext() { g_object_unref(context_); }
  DrawingContext(const DrawingContext&) = delete;
  DrawingContext& operator=(const DrawingContext&) = delete;
  PangoContext* context() const { return context_; }

 private:
  PangoContext* context_;
};

void drawThroughLayout(cairo_t* cr, const std::string& text, const Font& font) {
  thread_local DrawingContext drawing;
  pango_cairo_update_context(cr, drawing.context());
  configurePangoContext(drawing.context());
  PangoLayout* layout = pango_layout_new(drawing.context());
  PangoFontDescription* desc = pangoFontDescription(font);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  setLayoutText(layout, text);
  if (PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0)) pango_cairo_show_layout_line(cr, line);
  g_object_unref(layout);
}

Shaper& threadShaper() {
  // Pango contexts are not shared between threads: each thread that draws text has its own.
  thread_local Shaper shaper;
  return shaper;
}

}  // namespace

std::shared_ptr<const ShapedText> shapedText(std::string_view utf8, const Font& font) {
  return threadShaper().get(utf8, font);
}

}  // namespace ui::detail
