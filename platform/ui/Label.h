#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextMeasurer.h"
#include "platform/ui/View.h"

namespace ui {

// Read-only text. Plain text takes the label's font and colour; attributed
// text keeps its runs and uses those for what a run leaves unset. Setting
// either form replaces the other. Interaction is off, as on the platform.
class Label : public View {
  UI_CLASS(Label, View)

 public:
  Label();
  explicit Label(const Rect& frame);

  const std::string& text() const { return text_; }
  void setText(const std::string& text);
  // The attributed text as set, or the plain text in the label's font and colour.
  AttributedString attributedText() const;
  bool hasAttributedText() const { return attributed_.has_value(); }
  void setAttributedText(const AttributedString& text);

  const Font& font() const { return font_; }
  void setFont(const Font& font);
  const Color& textColor() const { return textColor_; }
  void setTextColor(const Color& color) {
    textColor_ = color;
    changed();
  }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    changed();
  }
  // 0 means as many as the height allows.
  int numberOfLines() const { return numberOfLines_; }
  void setNumberOfLines(int lines);
  LineBreakMode lineBreakMode() const { return lineBreakMode_; }
  void setLineBreakMode(LineBreakMode mode) {
    lineBreakMode_ = mode;
    changed();
  }
  bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
  void setAdjustsFontSizeToFitWidth(bool adjusts) {
    adjustsFontSize_ = adjusts;
    changed();
  }
  // 0 lets the font shrink without a floor.
  double minimumScaleFactor() const { return minimumScaleFactor_; }
  void setMinimumScaleFactor(double factor);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    changed();
  }
  // Used while highlighted when set.
  const std::optional<Color>& highlightedTextColor() const { return highlightedTextColor_; }
  void setHighlightedTextColor(const std::optional<Color>& color) {
    highlightedTextColor_ = color;
    changed();
  }

  // The text as it shows in the current bounds: its lines, any truncation
  // and shrinking. Laid out once and kept until the text, a setting, the
  // bounds' size or the measurer changes; drawing uses the kept one.
  const TextLayout& textLayout() const;
  // Where the laid out text sits in the bounds (centred vertically, aligned across).
  Rect textRect() const;

  // Single line: the whole text's size, whatever the width. More lines: wrapped
  // to size.width (when positive), limited by numberOfLines. Rounded up to whole points.
  Size sizeThatFits(Size size) const override;
  void drawContent(Canvas& canvas) const override;

 private:
  TextLayoutOptions layoutOptions(Size bound) const;
  TextLayout layOut(Size size) const;
  void changed() {
    kept_.reset();
    setNeedsDisplay();
  }

  struct KeptLayout {
    Size size;
    std::uint64_t measurer = 0;
    TextLayout layout;
  };

  std::string text_;
  std::optional<AttributedString> attributed_;
  Font font_;
  Color textColor_ = Color::black();
  std::optional<Color> highlightedTextColor_;
  TextAlignment alignment_ = TextAlignment::Left;
  int numberOfLines_ = 1;
  LineBreakMode lineBreakMode_ = LineBreakMode::TruncateTail;
  bool adjustsFontSize_ = false;
  bool highlighted_ = false;
  double minimumScaleFactor_ = 0;
  mutable std::optional<KeptLayout> kept_;
};

}  // namespace ui
