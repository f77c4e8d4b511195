#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

namespace ui {

// Same order as the platform's values.
enum class TextAlignment { Left, Center, Right, Justified, Natural };
enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

struct FontMetrics {
  double ascent = 0;
  double descent = 0;
  double lineHeight = 0;  // ascent + descent + leading
};

// Widths of text in a font. Line breaking, truncation and shrinking are done
// once, above this interface (layoutText), so every measurer breaks lines by
// the same rules and only the widths differ.
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  // The advance of `text` set on one line, no breaks.
  virtual double advance(std::string_view utf8, const Font& font) const = 0;
  virtual FontMetrics metrics(const Font& font) const = 0;
};

// Widths by key, at most `capacity`; a find or an insert makes its entry the
// most recent, and the least recent goes when room is needed.
class WidthCache {
 public:
  explicit WidthCache(std::size_t capacity) : capacity_(capacity) {}
  std::optional<double> find(std::string_view key);
  void insert(std::string_view key, double width);
  std::size_t size() const { return order_.size(); }

 private:
  using Entry = std::pair<std::string, double>;
  std::size_t capacity_;
  std::list<Entry> order_;  // most recent first
  std::unordered_map<std::string_view, std::list<Entry>::iterator> index_;
};

// Advances of single characters by font, in one flat table: a text being
// laid out asks for each of its characters, and they repeat from text to
// text. Emptied whole when three quarters full, or when too many fonts came
// (shrinking to fit tries many sizes).
class CharWidthCache {
 public:
  static constexpr std::size_t kSlots = 8192;  // a power of two
  static constexpr std::size_t kFonts = 64;

  CharWidthCache() : slots_(kSlots) {}
  std::optional<double> find(const Font& font, char32_t c);
  void insert(const Font& font, char32_t c, double width);

 private:
  struct Slot {
    std::uint64_t key = 0;  // 0: empty
    double width = 0;
  };
  // The font's number, added when new; 0 when it is not known and `add` is false.
  std::uint64_t fontNumber(const Font& font, bool add);
  std::size_t slotFor(std::uint64_t key) const;

  std::vector<std::pair<bool, double>> fonts_;  // bold, size; number i + 1
  std::size_t lastFont_ = 0;
  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

// Pango and fontconfig with the shipped font, at a fixed resolution and
// without hinting, so sizes are the same on every machine and at every scale.
std::shared_ptr<TextMeasurer> makePangoTextMeasurer();

// For layout tests: each UTF-16 unit advances font size x `advanceFactor`;
// the line is 1.2 x the font size (ascent 1.0, descent 0.2).
class FixedTextMeasurer final : public TextMeasurer {
 public:
  explicit FixedTextMeasurer(double advanceFactor = 1.0) : advanceFactor_(advanceFactor) {}
  double advance(std::string_view utf8, const Font& font) const override;
  FontMetrics metrics(const Font& font) const override;

 private:
  double advanceFactor_;
};

// The process's measurer (pango unless swapped). Main thread only.
TextMeasurer& textMeasurer();
// Returns the previous one; null puts pango back.
std::shared_ptr<TextMeasurer> setTextMeasurer(std::shared_ptr<TextMeasurer> measurer);
// Changes with every swap, so layouts kept from the measurer before are made again.
std::uint64_t textMeasurerGeneration();

// Swaps the measurer for a test's lifetime.
class ScopedTextMeasurer {
 public:
  explicit ScopedTextMeasurer(std::shared_ptr<TextMeasurer> measurer = std::make_shared<FixedTextMeasurer>())
      : previous_(setTextMeasurer(std::move(measurer))) {}
  ~ScopedTextMeasurer() { setTextMeasurer(previous_); }
  ScopedTextMeasurer(const ScopedTextMeasurer&) = delete;
  ScopedTextMeasurer& operator=(const ScopedTextMeasurer&) = delete;

 private:
  std::shared_ptr<TextMeasurer> previous_;
};

// One piece of a line in one style, placed from the line's left edge.
struct TextSegment {
  std::string text;
  Font font;
  Color color;
  UnderlineStyle underline = UnderlineStyle::None;
  Color underlineColor;
  Color backgroundColor;
  double x = 0;
  double width = 0;
};

struct TextLine {
  std::vector<TextSegment> segments;
  double y = 0;  // top of the line from the top of the text
  double width = 0;
  double height = 0;
  double ascent = 0;
  std::string text() const;
};

struct TextLayoutOptions {
  Font font;                     // for runs without one
  Color color = Color::black();  // for runs without one
  double maxWidth = 0;           // 0: no limit (lines end only at newlines)
  double maxHeight = 0;          // 0: no limit
  int numberOfLines = 0;         // 0: no limit
  LineBreakMode lineBreakMode = LineBreakMode::WordWrap;
  // Shrinks the fonts (down to this factor of their sizes) until the text
  // fits without truncation; 1 turns shrinking off.
  double minimumScaleFactor = 1;
};

struct TextLayout {
  std::vector<TextLine> lines;
  // Widest line by the lines' total height (with line spacing); not rounded.
  Size size;
  bool truncated = false;  // text was dropped or an ellipsis put in
  double fontScale = 1;    // below 1 when the text was shrunk to fit
  // The lines' texts joined by newlines, as shown.
  std::string text() const;
};

TextLayout layoutText(const AttributedString& text, const TextLayoutOptions& options);
TextLayout layoutText(const std::string& text, const TextLayoutOptions& options);

// The single-line size of `text` (`sizeWithAttributes:`).
Size measureText(const std::string& text, const Font& font);
// The bounding size within `bound` (0 on a side: unlimited), wrapping at
// words, as `boundingRectWithSize:` with line-fragment-origin layout.
Size measureText(const std::string& text, const Font& font, Size bound, int numberOfLines = 0);
Size measureText(const AttributedString& text, const Font& font, Size bound, int numberOfLines = 0);

}  // namespace ui
