#include "platform/ui/TextMeasurer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "platform/ui/TextMeasurerPango.h"

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig keeps its caches for the life of the process and frees some only
// in FcFini, which cannot run while pango may still hold fonts; the leak
// checker would fail every test that measures text.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

namespace ui {

namespace detail {

PangoFontMap* pangoFontMap() {
  static PangoFontMap* map = [] {
    PangoFontMap* m = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    if (!m) m = pango_cairo_font_map_new();
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(m), 72);
    return m;
  }();
  return map;
}

void configurePangoContext(PangoContext* context) {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  pango_cairo_context_set_resolution(context, 72);
  pango_context_set_round_glyph_positions(context, FALSE);
  pango_context_set_language(context, pango_language_from_string("zh-cn"));
}

PangoFontDescription* pangoFontDescription(const Font& font) {
  PangoFontDescription* desc = pango_font_description_new();
  // Every family maps to the shipped font: other names would resolve differently from machine to machine.
  // Emoji, which it lacks, come from the colour emoji font before any other fallback, so they show
  // in colour as on a phone rather than as another font's outlines.
  static const std::string families = std::string(Font::kSystemFamily) + "," + Font::kEmojiFamily;
  pango_font_description_set_family(desc, families.c_str());
  pango_font_description_set_weight(desc, font.isBold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_absolute_size(desc, font.pointSize() * PANGO_SCALE);
  return desc;
}

FontMetrics platformLineMetrics(const Font& font) {
  const double size = font.pointSize();
  return {size * 0.96, size * 0.24, size * 1.2};
}

}  // namespace detail

namespace {

class PangoTextMeasurer final : public TextMeasurer {
 public:
  PangoTextMeasurer() : context_(pango_font_map_create_context(detail::pangoFontMap())) {
    detail::configurePangoContext(context_);
    layout_ = pango_layout_new(context_);
  }
  ~PangoTextMeasurer() override {
    g_object_unref(layout_);
    g_object_unref(context_);
  }
  PangoTextMeasurer(const PangoTextMeasurer&) = delete;
  PangoTextMeasurer& operator=(const PangoTextMeasurer&) = delete;

  double advance(std::string_view utf8, const Font& font) const override {
    if (utf8.empty()) return 0;
    std::string key;
    key.reserve(utf8.size() + 24);
    key.append(font.isBold() ? "b" : "r").append(std::to_string(font.pointSize())).append("|").append(utf8);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    PangoFontDescription* desc = detail::pangoFontDescription(font);
    pango_layout_set_font_description(layout_, desc);
    pango_font_description_free(desc);
    pango_layout_set_text(layout_, utf8.data(), static_cast<int>(utf8.size()));
    PangoRectangle logical;
    pango_layout_get_extents(layout_, nullptr, &logical);
    const double width = static_cast<double>(logical.width) / PANGO_SCALE;
    // A plain bound on memory: screens measure the same few strings over and over.
    if (cache_.size() > 8192) cache_.clear();
    cache_.emplace(std::move(key), width);
    return width;
  }

  FontMetrics metrics(const Font& font) const override { return detail::platformLineMetrics(font); }

 private:
  PangoContext* context_;
  PangoLayout* layout_;
  mutable std::unordered_map<std::string, double> cache_;
};

std::shared_ptr<TextMeasurer>& currentMeasurer() {
  static std::shared_ptr<TextMeasurer> measurer;
  return measurer;
}

}  // namespace

std::shared_ptr<TextMeasurer> makePangoTextMeasurer() { return std::make_shared<PangoTextMeasurer>(); }

double FixedTextMeasurer::advance(std::string_view utf8, const Font& font) const {
  return static_cast<double>(utf16Length(std::string(utf8))) * font.pointSize() * advanceFactor_;
}

FontMetrics FixedTextMeasurer::metrics(const Font& font) const {
  return {font.pointSize(), font.pointSize() * 0.2, font.pointSize() * 1.2};
}

TextMeasurer& textMeasurer() {
  auto& m = currentMeasurer();
  if (!m) m = makePangoTextMeasurer();
  return *m;
}

std::shared_ptr<TextMeasurer> setTextMeasurer(std::shared_ptr<TextMeasurer> measurer) {
  auto previous = std::move(currentMeasurer());
  currentMeasurer() = std::move(measurer);
  return previous;
}

}  // namespace ui
