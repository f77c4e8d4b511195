// Shaping for the measurer and the canvas: a text is itemized and shaped once
// in a font, and the glyphs serve both its width and its drawing.
#include <glib.h>
#include <hb-ot.h>
#include <hb.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/ui/TextMeasurerPango.h"

namespace ui::detail {

ShapedText::ShapedText(std::string text, Font font, std::vector<PangoGlyphItem> runs, int width,
                       std::vector<std::uint8_t> cuts)
    : text_(std::move(text)), font_(std::move(font)), runs_(std::move(runs)), width_(width), cuts_(std::move(cuts)) {
  bytes_ = sizeof *this + text_.capacity() + cuts_.capacity();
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

// How many of the run's glyphs lie before byte `end` of the text (glyphs run
// left to right here, their clusters in order).
int glyphsBefore(const PangoGlyphItem& run, int end) {
  int n = 0;
  while (n < run.glyphs->num_glyphs && run.item->offset + run.glyphs->log_clusters[n] < end) ++n;
  return n;
}

}  // namespace

int ShapedText::widthBefore(std::size_t length) const {
  const int end = static_cast<int>(length);
  int width = 0;
  for (const PangoGlyphItem& run : runs_) {
    if (run.item->offset >= end) break;
    const int n = glyphsBefore(run, end);
    for (int i = 0; i < n; ++i) width += run.glyphs->glyphs[i].geometry.width;
  }
  return width;
}

std::shared_ptr<const ShapedText> ShapedText::before(std::size_t length) const {
  const int end = static_cast<int>(length);
  std::vector<PangoGlyphItem> runs;
  int width = 0;
  for (const PangoGlyphItem& run : runs_) {
    if (run.item->offset >= end) break;
    PangoGlyphItem part = run;
    part.item = pango_item_copy(run.item);
    if (run.item->offset + run.item->length <= end) {
      part.glyphs = pango_glyph_string_copy(run.glyphs);
    } else {
      part.item->length = end - run.item->offset;
      part.item->num_chars = static_cast<int>(g_utf8_strlen(text_.data() + run.item->offset, part.item->length));
      const int n = glyphsBefore(run, end);
      part.glyphs = pango_glyph_string_new();
      pango_glyph_string_set_size(part.glyphs, n);
      std::memcpy(part.glyphs->glyphs, run.glyphs->glyphs, sizeof(PangoGlyphInfo) * static_cast<std::size_t>(n));
      std::memcpy(part.glyphs->log_clusters, run.glyphs->log_clusters, sizeof(int) * static_cast<std::size_t>(n));
    }
    width += pango_glyph_string_get_width(part.glyphs);
    runs.push_back(part);
  }
  return std::make_shared<const ShapedText>(text_.substr(0, length), font_, std::move(runs), width);
}

void ShapedText::draw(cairo_t* cr) const { draw(cr, text_.size()); }

void ShapedText::draw(cairo_t* cr, std::size_t length) const {
  if (runs_.empty()) return;
  if (missingGlyphs_) {
    drawThroughLayout(cr, text_, font_);
    return;
  }
  const int end = static_cast<int>(length);
  double x = 0, y = 0;
  cairo_get_current_point(cr, &x, &y);
  // As a layout line draws its runs: each after the advances of those before
  // (in pango units), raised by its baseline shift, from cairo's current point
  // as pango's renderer reads it back (cairo keeps it in fixed point).
  double baseX = x, baseY = y;
  int offset = 0;
  bool moved = false;
  PangoFont* installed = nullptr;
  thread_local std::vector<cairo_glyph_t> glyphs;  // reused: a draw allocates nothing
  for (const PangoGlyphItem& run : runs_) {
    if (run.item->offset >= end) break;
    offset += run.start_x_offset;
    if (offset != 0 || run.y_offset != 0) {
      cairo_move_to(cr, x + static_cast<double>(offset) / PANGO_SCALE, y - static_cast<double>(run.y_offset) / PANGO_SCALE);
      cairo_get_current_point(cr, &baseX, &baseY);
      moved = true;
    }
    const int count = run.item->offset + run.item->length <= end ? run.glyphs->num_glyphs : glyphsBefore(run, end);
    PangoFont* font = run.item->analysis.font;
    cairo_scaled_font_t* scaled =
        PANGO_IS_CAIRO_FONT(font) ? pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font)) : nullptr;
    bool direct = scaled && cairo_scaled_font_status(scaled) == CAIRO_STATUS_SUCCESS;
    for (int i = 0; direct && i < count; ++i) direct = !run.glyphs->glyphs[i].attr.is_color;
    if (direct) {
      // What pango's renderer hands cairo for the run: each glyph after the
      // widths of those before, empty ones left out, in the run's font.
      glyphs.clear();
      int position = 0;
      for (int i = 0; i < count; ++i) {
        const PangoGlyphInfo& glyph = run.glyphs->glyphs[i];
        if (glyph.glyph != PANGO_GLYPH_EMPTY) {
          const double gx = baseX + static_cast<double>(position + glyph.geometry.x_offset) / PANGO_SCALE;
          const double gy = glyph.geometry.y_offset == 0
                                ? baseY
                                : baseY + static_cast<double>(glyph.geometry.y_offset) / PANGO_SCALE;
          glyphs.push_back({glyph.glyph, gx, gy});
        }
        position += glyph.geometry.width;
      }
      if (font != installed) {
        cairo_set_scaled_font(cr, scaled);
        installed = font;
      }
      cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
    } else {
      // Colour glyphs (emoji, which are never cut) and fonts cairo has no face
      // for: pango's renderer, as a layout draws them. It reads the run only.
      pango_cairo_show_glyph_item(cr, text_.c_str(), const_cast<PangoGlyphItem*>(&run));
    }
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

// Characters of plain Chinese and English text: ASCII, common punctuation,
// kana and the unified ideographs. No marks, joiners, selectors, emoji or
// characters a layout treats apart, and only scripts harfbuzz shapes without
// looking past the text (no joining, no reordering).
bool plainCharacter(UChar32 c) {
  if (c >= 0x20 && c <= 0x7E) return true;
  if (c < 0x2010) return c == 0xB7 || c == 0xD7 || c == 0xF7;
  return (c <= 0x2027) || (c >= 0x2030 && c <= 0x203A) || (c >= 0x3000 && c <= 0x3029) ||
         (c >= 0x3031 && c <= 0x303C) || (c >= 0x3041 && c <= 0x3096) || (c >= 0x309B && c <= 0x30FF) ||
         (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xFF01 && c <= 0xFF65);
}

// Whether every character of `utf8` is plain; `firstScript` then is where
// the first character of a script of its own (not common, not inherited)
// starts, or npos. Before it, pango gives the first run the script of what
// follows, so a beginning that ends there is no cut of the text's items.
bool plainText(std::string_view utf8, std::size_t& firstScript) {
  firstScript = std::string_view::npos;
  const auto* text = reinterpret_cast<const std::uint8_t*>(utf8.data());
  const auto length = static_cast<std::int32_t>(utf8.size());
  for (std::int32_t i = 0; i < length;) {
    const std::int32_t start = i;
    UChar32 c = 0;
    U8_NEXT(text, i, length, c);
    if (!plainCharacter(c)) return false;
    if (firstScript == std::string_view::npos) {
      const GUnicodeScript script = g_unichar_get_script(static_cast<gunichar>(c));
      if (script != G_UNICODE_SCRIPT_COMMON && script != G_UNICODE_SCRIPT_INHERITED &&
          script != G_UNICODE_SCRIPT_UNKNOWN)
        firstScript = static_cast<std::size_t>(start);
    }
  }
  return true;
}

// The texts one thread shaped last, with the pango context they were shaped
// in (unhinted, at one unit a point, so the glyphs hold at every scale).
class Shaper {
 public:
  static constexpr std::size_t kKeptTexts = 1024;
  static constexpr std::size_t kKeptBytes = 4u << 20;
  static constexpr std::size_t kKeptFonts = 32;

  // Texts whose beginnings are looked for in the glyphs of the last ones
  // shaped: a line is measured with a character more, then without it.
  static constexpr std::size_t kParents = 4;

  Shaper() : context_(pango_font_map_create_context(pangoFontMap())), buffer_(hb_buffer_create()) {
    configurePangoContext(context_);
  }
  ~Shaper() {
    kept_.clear();
    index_.clear();
    parents_ = {};
    forgetFirstFonts();
    hb_buffer_destroy(buffer_);
    for (auto& [key, desc] : fonts_) pango_font_description_free(desc);
    if (base_) pango_font_description_free(base_);
    g_object_unref(context_);
  }
  Shaper(const Shaper&) = delete;
  Shaper& operator=(const Shaper&) = delete;

  std::shared_ptr<const ShapedText> get(std::string_view utf8, const Font& font) {
    if (const auto* kept = find(utf8, font)) return *kept;
    if (const ShapedText* parent = parentOf(utf8, font)) {
      ++counts_.cut;
      std::shared_ptr<const ShapedText> cut = parent->before(utf8.size());
      keep(cut);
      return cut;
    }
    return shapeAndKeep(utf8, font);
  }

  void draw(cairo_t* cr, std::string_view utf8, const Font& font) {
    if (const auto* kept = find(utf8, font)) {
      (*kept)->draw(cr);
    } else if (const ShapedText* parent = parentOf(utf8, font)) {
      ++counts_.cut;
      parent->draw(cr, utf8.size());
    } else {
      shapeAndKeep(utf8, font)->draw(cr);
    }
  }

  // Read from a parent first: that needs no lookup, and keeps nothing.
  std::optional<double> cutWidth(std::string_view utf8, const Font& font) {
    const ShapedText* parent = parentOf(utf8, font);
    if (!parent) return std::nullopt;
    ++counts_.cut;
    return static_cast<double>(parent->widthBefore(utf8.size())) / PANGO_SCALE;
  }

  double width(std::string_view utf8, const Font& font) {
    if (const auto cut = cutWidth(utf8, font)) return *cut;
    if (const auto* kept = find(utf8, font)) return (*kept)->width();
    return shapeAndKeep(utf8, font)->width();
  }

  ShaperCounts counts() const { return counts_; }

 private:
  using Entry = std::pair<std::string, std::shared_ptr<const ShapedText>>;
  struct FirstFont {
    const PangoFontDescription* desc;  // one of fonts_
    PangoLanguage* language;
    PangoFont* font;  // a reference of its own
    PangoCoverage* coverage;  // the font's, a reference of its own
  };

  // The kept text, made the most recent; null when not kept. Leaves its key in key_.
  const std::shared_ptr<const ShapedText>* find(std::string_view utf8, const Font& font) {
    key_.clear();
    // The size's own bytes: printing a double for every lookup costs more than the lookup.
    const double size = font.pointSize();
    key_.append(font.isBold() ? "b" : "r").append(reinterpret_cast<const char*>(&size), sizeof size).append(utf8);
    const auto found = index_.find(key_);
    if (found == index_.end()) return nullptr;
    kept_.splice(kept_.begin(), kept_, found->second);
    return &found->second->second;
  }

  // One of the last texts shaped in `font` that begins with `utf8` and may be cut after it.
  const ShapedText* parentOf(std::string_view utf8, const Font& font) const {
    for (const auto& parent : parents_) {
      if (!parent || parent->text().size() <= utf8.size() || !parent->cutsAt(utf8.size())) continue;
      if (parent->font().isBold() != font.isBold() || parent->font().pointSize() != font.pointSize()) continue;
      if (std::memcmp(parent->text().data(), utf8.data(), utf8.size()) == 0) return parent.get();
    }
    return nullptr;
  }

  std::shared_ptr<const ShapedText> shapeAndKeep(std::string_view utf8, const Font& font) {
    ++counts_.shaped;
    std::shared_ptr<const ShapedText> shaped = shape(utf8, font);
    keep(shaped);
    if (shaped->cuttable() && shaped->bytes() <= kKeptBytes / 8) {
      parents_[nextParent_] = shaped;
      nextParent_ = (nextParent_ + 1) % kParents;
    }
    return shaped;
  }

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
      forgetFirstFonts();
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
    // Plain text has nothing a layout or the emoji font would take.
    std::size_t firstScript = 0;
    const bool plain = !utf8.empty() && plainText(utf8, firstScript);
    if (!plain && needsLayout(utf8)) return shapeWithLayout(utf8, font, desc);
    if (current_ != desc) {
      pango_context_set_font_description(context_, desc);
      current_ = desc;
    }
    if (PangoAttrList* attributes = plain ? nullptr : emojiAttributes(utf8)) {  // emoji come in a font of their own
      pango_attr_list_unref(attributes);
      return shapeWithLayout(utf8, font, desc);
    }
    std::string text(utf8);
    const int length = static_cast<int>(text.size());
    // Plain text in the fonts pango tries first is itemized and shaped here
    // as pango would, keeping where harfbuzz says its glyphs may be cut.
    std::vector<std::uint8_t> cuts;
    GList* items = plain ? itemizePlain(text, desc) : nullptr;
    if (items) cuts.assign(text.size() + 1, 0);
    if (!items) items = pango_itemize(context_, text.c_str(), 0, length, nullptr, nullptr);
    std::vector<PangoGlyphItem> runs;
    int width = 0;
    for (GList* l = items; l; l = l->next) {
      PangoGlyphItem run{};
      run.item = static_cast<PangoItem*>(l->data);
      run.glyphs = pango_glyph_string_new();
      if (cuts.empty() || !shapePlainItem(run.item, text.c_str(), length, run.glyphs, cuts)) {
        cuts.clear();
        pango_shape_item(run.item, text.c_str(), length, nullptr, run.glyphs, PANGO_SHAPE_NONE);
      }
      width += pango_glyph_string_get_width(run.glyphs);
      runs.push_back(run);
    }
    g_list_free(items);  // the items now belong to the runs
    if (!cuts.empty()) {
      // Only after the first character of a script of its own (see plainText), and within the text.
      const std::size_t from = firstScript == std::string_view::npos ? 1 : firstScript + 1;
      std::fill(cuts.begin(), cuts.begin() + static_cast<std::ptrdiff_t>(std::min(from, cuts.size())), 0);
      cuts.back() = 0;
    }
    auto shaped = std::make_shared<const ShapedText>(std::move(text), font, std::move(runs), width, std::move(cuts));
    // A layout puts the runs of other fonts (emoji, fallbacks) on the first
    // run's baseline: those texts go through one.
    for (const PangoGlyphItem& run : shaped->runs()) {
      if (run.item->analysis.font != shaped->runs().front().item->analysis.font) return shapeWithLayout(utf8, font, desc);
    }
    return shaped;
  }

  // What pango_itemize gives plain text (see plainText) in `desc`, the
  // context's font: one item a run of a script (common characters going
  // with the run they are in), in the run's language, in the first font
  // pango would try for it, which it takes when the font has the character
  // (spaces take the font of their item). Null, for pango to itemize, when
  // that font lacks a character.
  GList* itemizePlain(const std::string& text, const PangoFontDescription* desc) {
    PangoScriptIter* scripts = pango_script_iter_new(text.data(), static_cast<int>(text.size()));
    GList* items = nullptr;
    bool covered = true;
    do {
      const char* start = nullptr;
      const char* end = nullptr;
      PangoScript script = PANGO_SCRIPT_COMMON;
      pango_script_iter_get_range(scripts, &start, &end, &script);
      PangoLanguage* language = derivedLanguage(script);
      const FirstFont& first = firstFont(desc, language);
      PangoFont* font = first.font;
      auto has = [&](gunichar c) {
        return pango_coverage_get(first.coverage, static_cast<int>(c)) == PANGO_COVERAGE_EXACT;
      };
      int chars = 0;
      bool spacesOnly = true;
      covered = font && first.coverage;
      for (const char* p = start; covered && p < end; p = g_utf8_next_char(p), ++chars) {
        const gunichar c = g_utf8_get_char(p);
        if (c == 0x20 || c == 0x3000) continue;  // the space separators of plain text
        spacesOnly = false;
        covered = has(c);
      }
      if (covered && spacesOnly) covered = has(' ');
      if (!covered) break;
      PangoItem* item = pango_item_new();
      item->offset = static_cast<int>(start - text.data());
      item->length = static_cast<int>(end - start);
      item->num_chars = chars;
      item->analysis.font = PANGO_FONT(g_object_ref(font));
      item->analysis.level = 0;
      item->analysis.gravity = PANGO_GRAVITY_SOUTH;
      item->analysis.script = static_cast<guint8>(script);
      item->analysis.language = language;
      items = g_list_prepend(items, item);
    } while (pango_script_iter_next(scripts));
    pango_script_iter_free(scripts);
    if (!covered) {
      g_list_free_full(items, [](gpointer item) { pango_item_free(static_cast<PangoItem*>(item)); });
      return nullptr;
    }
    return g_list_reverse(items);
  }

  // The language pango gives a run of `script`: the context's when it writes
  // the script, else the script's own.
  PangoLanguage* derivedLanguage(PangoScript script) {
    for (const auto& [known, language] : languages_) {
      if (known == script) return language;
    }
    PangoLanguage* context = pango_context_get_language(context_);
    PangoLanguage* language = context && pango_language_includes_script(context, script)
                                  ? context
                                  : pango_script_get_sample_language(script);
    if (!language) language = pango_language_from_string("xx");
    languages_.emplace_back(script, language);
    return language;
  }

  // The first font of the fontset pango itemizes `desc` with for `language`
  // (the description turned upright, as pango turns it), and the characters
  // it has as the fontset sees them; null without one.
  const FirstFont& firstFont(const PangoFontDescription* desc, PangoLanguage* language) {
    for (const FirstFont& known : firstFonts_) {
      if (known.desc == desc && known.language == language) return known;
    }
    PangoFontDescription* upright = pango_font_description_copy(desc);
    pango_font_description_set_gravity(upright, PANGO_GRAVITY_SOUTH);
    PangoFontset* fontset = pango_context_load_fontset(context_, upright, language);
    pango_font_description_free(upright);
    PangoFont* first = nullptr;
    if (fontset) {
      pango_fontset_foreach(
          fontset,
          [](PangoFontset*, PangoFont* font, gpointer data) -> gboolean {
            *static_cast<PangoFont**>(data) = font;
            return TRUE;
          },
          &first);
      if (first) g_object_ref(first);
      g_object_unref(fontset);
    }
    PangoCoverage* coverage = first ? pango_font_get_coverage(first, language) : nullptr;
    firstFonts_.push_back({desc, language, first, coverage});
    return firstFonts_.back();
  }

  void forgetFirstFonts() {
    for (const FirstFont& known : firstFonts_) {
      if (known.coverage) pango_coverage_unref(known.coverage);
      if (known.font) g_object_unref(known.font);
    }
    firstFonts_.clear();
  }

  // What pango_shape_item gives for an item of plain text (see plainText),
  // shaped by harfbuzz the way pango calls it, with the places where
  // harfbuzz says the glyphs may be cut marked in `cuts`. False, leaving
  // the glyphs to pango, for an item pango would do more with: attributes,
  // another direction or gravity, colour glyphs, characters the font lacks.
  bool shapePlainItem(const PangoItem* item, const char* text, int length, PangoGlyphString* glyphs,
                      std::vector<std::uint8_t>& cuts) {
    const PangoAnalysis& analysis = item->analysis;
    if (!analysis.font || analysis.level != 0 || analysis.gravity != PANGO_GRAVITY_SOUTH || analysis.extra_attrs ||
        (analysis.flags & (PANGO_ANALYSIS_FLAG_CENTERED_BASELINE | PANGO_ANALYSIS_FLAG_NEED_HYPHEN |
                           PANGO_ANALYSIS_FLAG_IS_ELLIPSIS)) != 0)
      return false;
    hb_font_t* font = pango_font_get_hb_font(analysis.font);
    if (!font) return false;
    // Colour glyphs pango marks for drawing apart.
    hb_face_t* face = hb_font_get_face(font);
    if (hb_ot_color_has_layers(face) || hb_ot_color_has_png(face) || hb_ot_color_has_svg(face)) return false;
    hb_buffer_reset(buffer_);
    hb_buffer_set_direction(buffer_, HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer_, static_cast<hb_script_t>(
                                      g_unicode_script_to_iso15924(static_cast<GUnicodeScript>(analysis.script))));
    // The function, not the macro of the same name (a C cast).
    hb_buffer_set_language(buffer_, hb_language_from_string((pango_language_to_string)(analysis.language), -1));
    hb_buffer_set_cluster_level(buffer_, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
    hb_buffer_set_flags(buffer_, static_cast<hb_buffer_flags_t>(HB_BUFFER_FLAG_BOT | HB_BUFFER_FLAG_EOT));
    hb_buffer_set_invisible_glyph(buffer_, PANGO_GLYPH_EMPTY);
    // The item with the rest of the text around it as context, as pango gives it.
    hb_buffer_add_utf8(buffer_, text, item->offset, static_cast<unsigned>(item->offset), 0);
    hb_buffer_add_utf8(buffer_, text, item->offset + item->length, static_cast<unsigned>(item->offset),
                       item->length);
    hb_buffer_add_utf8(buffer_, text, length, static_cast<unsigned>(item->offset + item->length), 0);
    std::array<hb_feature_t, 32> features{};
    guint featureCount = 0;
    pango_font_get_features(analysis.font, features.data(), static_cast<guint>(features.size()), &featureCount);
    hb_shape(font, buffer_, features.data(), featureCount);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer_, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer_, nullptr);
    if (count == 0) return false;
    for (unsigned i = 0; i < count; ++i) {
      if (infos[i].codepoint == 0) return false;  // pango draws a box with the character's code
    }
    pango_glyph_string_set_size(glyphs, static_cast<int>(count));
    int lastCluster = -1;
    for (unsigned i = 0; i < count; ++i) {
      PangoGlyphInfo& glyph = glyphs->glyphs[i];
      const int cluster = static_cast<int>(infos[i].cluster) - item->offset;
      glyph.glyph = infos[i].codepoint;
      glyph.geometry.width = positions[i].x_advance;
      glyph.geometry.x_offset = positions[i].x_offset;
      glyph.geometry.y_offset = -positions[i].y_offset;
      if (glyph.geometry.width < 0) {  // as pango turns them
        glyph.geometry.width = -glyph.geometry.width;
        glyph.geometry.x_offset += glyph.geometry.width;
      }
      glyph.attr.is_cluster_start = cluster != lastCluster;
      glyph.attr.is_color = 0;
      glyphs->log_clusters[i] = cluster;
      if (cluster != lastCluster && (hb_glyph_info_get_glyph_flags(&infos[i]) & HB_GLYPH_FLAG_UNSAFE_TO_BREAK) == 0)
        cuts[infos[i].cluster] = 1;
      lastCluster = cluster;
    }
    cuts[static_cast<std::size_t>(item->offset)] = 1;  // between items
    return true;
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
  hb_buffer_t* buffer_;
  std::vector<FirstFont> firstFonts_;
  std::vector<std::pair<PangoScript, PangoLanguage*>> languages_;
  std::array<std::shared_ptr<const ShapedText>, kParents> parents_;  // the last texts shaped with cuts
  std::size_t nextParent_ = 0;
  ShaperCounts counts_;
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

double shapedWidth(std::string_view utf8, const Font& font) { return threadShaper().width(utf8, font); }

void drawShapedText(cairo_t* cr, std::string_view utf8, const Font& font) { threadShaper().draw(cr, utf8, font); }

std::optional<double> cutWidth(std::string_view utf8, const Font& font) {
  return threadShaper().cutWidth(utf8, font);
}

ShaperCounts shaperCounts() { return threadShaper().counts(); }

}  // namespace ui::detail
