#include "platform/ui/TextMeasurer.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "platform/ui/FontWarmUp.h"
#include "platform/ui/TextMeasurerPango.h"

// g++ says so with a macro, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define TQN_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TQN_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(TQN_ADDRESS_SANITIZER)
// Fontconfig keeps its caches for the life of the process and frees some only
// in FcFini, which cannot run while pango may still hold fonts; the leak
// checker would fail every test that measures text.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

namespace ui {

namespace detail {

namespace {

PangoFontMap* makeFontMap() {
  static PangoFontMap* map = [] {
    PangoFontMap* m = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    if (!m) m = pango_cairo_font_map_new();
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(m), 72);
    return m;
  }();
  return map;
}

// The warm-up's thread; until it is done, it alone uses the font map (it
// reaches it through makeFontMap, never through pangoFontMap).
struct FontWarmUp {
  std::mutex mutex;
  std::thread thread;
  std::atomic<bool> pending{false};

  ~FontWarmUp() { wait(); }
  void wait() {
    if (!pending.load(std::memory_order_acquire)) return;
    const std::lock_guard<std::mutex> lock(mutex);
    if (thread.joinable()) thread.join();
    pending.store(false, std::memory_order_release);
  }
};

FontWarmUp& fontWarmUp() {
  static FontWarmUp warmUp;
  return warmUp;
}

// What the first frames draw first: the status bar's digits and a line of
// Chinese in both weights, measured and drawn at the screen's scale.
void warmUpFonts() {
  PangoContext* context = pango_font_map_create_context(makeFontMap());
  configurePangoContext(context);
  PangoLayout* layout = pango_layout_new(context);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, 2, 2);
  for (const bool bold : {false, true}) {
    PangoFontDescription* desc = pangoFontDescription(bold ? Font::boldSystemFont(12) : Font::systemFont(12));
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    setLayoutText(layout, "0123456789:% 扫一扫，找答案");
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    pango_cairo_update_context(cr, context);
    pango_layout_context_changed(layout);
    pango_cairo_show_layout(cr, layout);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  g_object_unref(layout);
  g_object_unref(context);
}

}  // namespace

PangoFontMap* pangoFontMap() {
  fontWarmUp().wait();
  return makeFontMap();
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
  pango_font_description_set_family(desc, Font::kSystemFamily);
  pango_font_description_set_weight(desc, font.isBold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_absolute_size(desc, font.pointSize() * PANGO_SCALE);
  return desc;
}

namespace {

// Whether `c` shows as an emoji by itself, or stays one when it follows one
// (joiners, the emoji variation selector, skin tones, the keycap mark, tags).
bool emojiByDefault(UChar32 c) { return u_hasBinaryProperty(c, UCHAR_EMOJI_PRESENTATION); }
bool continuesEmoji(UChar32 c) {
  return c == 0x200D || c == 0xFE0F || c == 0x20E3 || u_hasBinaryProperty(c, UCHAR_EMOJI_MODIFIER) ||
         (c >= 0xE0020 && c <= 0xE007F);
}

}  // namespace

PangoAttrList* emojiAttributes(std::string_view utf8) {
  // Emoji come from the colour emoji font, as on a phone. Naming it in the
  // font's family list instead lets fontconfig prefer it for digits too.
  PangoAttrList* attributes = nullptr;
  const auto* text = reinterpret_cast<const std::uint8_t*>(utf8.data());
  const auto length = static_cast<std::int32_t>(utf8.size());
  std::int32_t i = 0, runStart = -1;
  UChar32 previous = 0;
  auto endRun = [&](std::int32_t end) {
    if (runStart < 0) return;
    if (!attributes) attributes = pango_attr_list_new();
    PangoAttribute* family = pango_attr_family_new(Font::kEmojiFamily);
    family->start_index = static_cast<guint>(runStart);
    family->end_index = static_cast<guint>(end);
    pango_attr_list_insert(attributes, family);
    runStart = -1;
  };
  while (i < length) {
    const std::int32_t start = i;
    UChar32 c = 0;
    U8_NEXT(text, i, length, c);
    // Plain ASCII outside an emoji run, not followed by a selector or keycap mark (whose UTF-8
    // starts EF or E2): nothing to look up.
    if (c < 0x80 && runStart < 0 && (i == length || (text[i] != 0xEF && text[i] != 0xE2))) {
      previous = c;
      continue;
    }
    UChar32 next = 0;
    if (i < length) {
      std::int32_t j = i;
      U8_NEXT(text, j, length, next);
    }
    // A text character asked to show as an emoji (a keycap's digit, a heart with the selector).
    const bool asked = next == 0xFE0F || next == 0x20E3;
    if (emojiByDefault(c) || (asked && u_hasBinaryProperty(c, UCHAR_EMOJI))) {
      if (runStart < 0) runStart = start;
    } else if (runStart >= 0 && (continuesEmoji(c) || previous == 0x200D)) {
      // part of the sequence
    } else {
      endRun(start);
    }
    previous = c;
  }
  endRun(length);
  return attributes;
}

void setLayoutText(PangoLayout* layout, std::string_view utf8) {
  pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
  PangoAttrList* attributes = emojiAttributes(utf8);
  pango_layout_set_attributes(layout, attributes);
  if (attributes) pango_attr_list_unref(attributes);
}

FontMetrics platformLineMetrics(const Font& font) {
  const double size = font.pointSize();
  return {size * 0.96, size * 0.24, size * 1.2};
}

}  // namespace detail

std::optional<double> WidthCache::find(std::string_view key) {
  const auto found = index_.find(key);
  if (found == index_.end()) return std::nullopt;
  order_.splice(order_.begin(), order_, found->second);
  return found->second->second;
}

void WidthCache::insert(std::string_view key, double width) {
  if (const auto found = index_.find(key); found != index_.end()) {
    found->second->second = width;
    order_.splice(order_.begin(), order_, found->second);
    return;
  }
  if (capacity_ == 0) return;
  if (order_.size() >= capacity_) {
    index_.erase(std::string_view(order_.back().first));
    order_.pop_back();
  }
  order_.emplace_front(std::string(key), width);
  // The key's characters live in the list node, which never moves.
  index_.emplace(std::string_view(order_.front().first), order_.begin());
}

std::uint64_t CharWidthCache::fontNumber(const Font& font, bool add) {
  const std::pair<bool, double> key{font.isBold(), font.pointSize()};
  if (lastFont_ < fonts_.size() && fonts_[lastFont_] == key) return lastFont_ + 1;
  for (std::size_t i = 0; i < fonts_.size(); ++i) {
    if (fonts_[i] == key) {
      lastFont_ = i;
      return i + 1;
    }
  }
  if (!add) return 0;
  if (fonts_.size() >= kFonts) {  // every number goes, and the widths kept under them
    fonts_.clear();
    std::fill(slots_.begin(), slots_.end(), Slot{});
    used_ = 0;
  }
  fonts_.push_back(key);
  lastFont_ = fonts_.size() - 1;
  return fonts_.size();
}

std::size_t CharWidthCache::slotFor(std::uint64_t key) const {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 40) & (kSlots - 1);
}

std::optional<double> CharWidthCache::find(const Font& font, char32_t c) {
  const std::uint64_t number = fontNumber(font, false);
  if (number == 0) return std::nullopt;
  const std::uint64_t key = number << 21 | c;
  for (std::size_t i = slotFor(key);; i = (i + 1) & (kSlots - 1)) {
    if (slots_[i].key == key) return slots_[i].width;
    if (slots_[i].key == 0) return std::nullopt;
  }
}

void CharWidthCache::insert(const Font& font, char32_t c, double width) {
  if (used_ >= kSlots / 4 * 3) {
    std::fill(slots_.begin(), slots_.end(), Slot{});
    used_ = 0;
  }
  const std::uint64_t key = fontNumber(font, true) << 21 | c;
  for (std::size_t i = slotFor(key);; i = (i + 1) & (kSlots - 1)) {
    if (slots_[i].key == key) {
      slots_[i].width = width;
      return;
    }
    if (slots_[i].key == 0) {
      slots_[i] = {key, width};
      ++used_;
      return;
    }
  }
}

namespace {

// The one code point `utf8` holds, if it holds exactly one.
std::optional<char32_t> singleCodePoint(std::string_view utf8) {
  if (utf8.empty() || utf8.size() > 4) return std::nullopt;
  const auto* text = reinterpret_cast<const std::uint8_t*>(utf8.data());
  const auto length = static_cast<std::int32_t>(utf8.size());
  std::int32_t i = 0;
  UChar32 c = 0;
  U8_NEXT(text, i, length, c);
  if (c < 0 || i != length) return std::nullopt;
  return static_cast<char32_t>(c);
}

class PangoTextMeasurer final : public TextMeasurer {
 public:
  double advance(std::string_view utf8, const Font& font) const override {
    if (utf8.empty()) return 0;
    const std::optional<char32_t> single = singleCodePoint(utf8);
    if (single) {
      if (const auto width = chars_.find(font, *single)) return *width;
      const double width = detail::shapedWidth(utf8, font);
      chars_.insert(font, *single, width);
      return width;
    }
    // The beginning of a text just shaped (a line tried a character longer,
    // a text cut for an ellipsis) is read from its glyphs, before any lookup.
    if (const auto cut = detail::cutWidth(utf8, font)) return *cut;
    key_.clear();
    // The size's own bytes: printing a double for every lookup costs more than the lookup.
    const double size = font.pointSize();
    key_.append(font.isBold() ? "b" : "r").append(reinterpret_cast<const char*>(&size), sizeof size).append(utf8);
    if (const auto width = widths_.find(key_)) return *width;
    // Through the thread's shaper, which keeps the glyphs for drawing the text.
    const double width = detail::shapedWidth(utf8, font);
    widths_.insert(key_, width);
    return width;
  }

  FontMetrics metrics(const Font& font) const override { return detail::platformLineMetrics(font); }

 private:
  // Screens measure the same few strings over and over, and a text being
  // laid out its characters one by one: the least recently used go first.
  mutable WidthCache widths_{8192};
  mutable CharWidthCache chars_;
  mutable std::string key_;
};

std::shared_ptr<TextMeasurer>& currentMeasurer() {
  static std::shared_ptr<TextMeasurer> measurer;
  return measurer;
}

}  // namespace

void prepareFonts() {
  auto& warmUp = detail::fontWarmUp();
  const std::lock_guard<std::mutex> lock(warmUp.mutex);
  static bool started = false;
  if (started) return;
  started = true;
  warmUp.pending.store(true, std::memory_order_release);
  warmUp.thread = std::thread(detail::warmUpFonts);
}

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

namespace {
std::uint64_t gMeasurerGeneration = 0;
}  // namespace

std::uint64_t textMeasurerGeneration() { return gMeasurerGeneration; }

std::shared_ptr<TextMeasurer> setTextMeasurer(std::shared_ptr<TextMeasurer> measurer) {
  ++gMeasurerGeneration;
  auto previous = std::move(currentMeasurer());
  currentMeasurer() = std::move(measurer);
  return previous;
}

}  // namespace ui
