#pragma once

#include <string>

namespace ui {

// A font as screens name it: a family, a size in points and a weight. Fonts
// are plain values; measuring and drawing go through the text measurer and
// the canvas, which map every family onto the one font the toolkit ships.
class Font {
 public:
  // The font the toolkit ships (Debian's fonts-noto-cjk), used for every family.
  static constexpr const char* kSystemFamily = "Noto Sans CJK SC";
  // Where emoji are drawn from (in colour), whatever the font.
  static constexpr const char* kEmojiFamily = "Noto Color Emoji";
  static constexpr double kDefaultSize = 17;

  // The system font at the platform's default label size.
  Font() = default;
  Font(std::string family, double pointSize, bool bold = false);

  static Font systemFont(double pointSize) { return Font(kSystemFamily, pointSize, false); }
  static Font boldSystemFont(double pointSize) { return Font(kSystemFamily, pointSize, true); }
  // `fontWithName:size:`; an empty name means the system font.
  static Font named(const std::string& family, double pointSize) { return Font(family, pointSize, false); }

  const std::string& family() const { return family_; }
  double pointSize() const { return pointSize_; }
  bool isBold() const { return bold_; }
  bool isSystem() const { return family_ == kSystemFamily; }

  Font withSize(double pointSize) const { return Font(family_, pointSize, bold_); }
  Font bold() const { return Font(family_, pointSize_, true); }

  // Through the current text measurer.
  double lineHeight() const;
  double ascender() const;
  double descender() const;

  friend bool operator==(const Font&, const Font&) = default;

 private:
  std::string family_ = kSystemFamily;
  double pointSize_ = kDefaultSize;
  bool bold_ = false;
};

}  // namespace ui
