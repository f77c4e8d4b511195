#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

namespace ui {

// A range of text counted in UTF-16 units, as the application counts string
// lengths and ranges.
struct TextRange {
  std::size_t location = 0;
  std::size_t length = 0;
  std::size_t end() const { return location + length; }
  friend bool operator==(const TextRange&, const TextRange&) = default;
};

enum class UnderlineStyle { None, Single, Double };

// What a run of text may set; unset values fall back to the label's own.
// Written with designated initializers: `{.font = Font::systemFont(15), .color = Color::hex(0x383838)}`.
struct TextAttributes {
  std::optional<Font> font = {};
  std::optional<Color> color = {};
  std::optional<UnderlineStyle> underline = {};
  std::optional<Color> underlineColor = {};
  std::optional<Color> backgroundColor = {};

  // The values of `over` where set, ours elsewhere.
  TextAttributes mergedWith(const TextAttributes& over) const;
  friend bool operator==(const TextAttributes&, const TextAttributes&) = default;
};

// UTF-8 text with attributes per range. Ranges are in UTF-16 units; a range
// reaching past the end is cut to the end, so a miscounted length never
// crashes a screen.
class AttributedString {
 public:
  struct Run {
    TextRange range;  // UTF-16 units
    std::size_t byteBegin = 0;
    std::size_t byteEnd = 0;
    TextAttributes attributes;
  };

  AttributedString() = default;
  explicit AttributedString(std::string text, const TextAttributes& attributes = {});

  const std::string& string() const { return text_; }
  // In UTF-16 units.
  std::size_t length() const { return length16_; }
  bool empty() const { return text_.empty(); }

  void append(const AttributedString& other);
  void append(const std::string& text, const TextAttributes& attributes = {});
  // Merges into what the range already has.
  void addAttributes(TextRange range, const TextAttributes& attributes);
  // Replaces what the range has.
  void setAttributes(TextRange range, const TextAttributes& attributes);
  TextAttributes attributesAt(std::size_t index16) const;

  // Maximal runs of equal attributes covering the whole text, in order.
  std::vector<Run> runs() const;

  // Paragraph values, for the whole text.
  double lineSpacing() const { return lineSpacing_; }
  void setLineSpacing(double spacing) { lineSpacing_ = spacing < 0 ? 0 : spacing; }

  friend bool operator==(const AttributedString&, const AttributedString&) = default;

 private:
  struct Span {
    std::size_t end16;  // runs are kept as consecutive spans ending here
    TextAttributes attributes;
    friend bool operator==(const Span&, const Span&) = default;
  };
  void splitAt(std::size_t index16);
  void coalesce();
  template <typename F>
  void forRange(TextRange range, F apply);

  std::string text_;
  std::size_t length16_ = 0;
  std::vector<Span> spans_;
  double lineSpacing_ = 0;
};

// UTF-16 and UTF-8 offsets of one string. Offsets inside a character round down to its start.
std::size_t utf16Length(const std::string& utf8);
std::size_t byteOffsetOfUtf16(const std::string& utf8, std::size_t index16);
std::size_t utf16OffsetOfByte(const std::string& utf8, std::size_t byteOffset);

}  // namespace ui
