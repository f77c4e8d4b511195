#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"

// A text view with its own placeholder text and colour, shown while the
// text is empty (a text of spaces counts as text here), and an optional
// limit on its length in UTF-16 units. Main thread only.
class JXTextView : public ui::TextView {
  UI_CLASS(JXTextView, TextView)

 public:
  static constexpr double kPlaceholderInset = 5;

  explicit JXTextView(const ui::Rect& frame = {});

  const std::string& placeholder() const { return placeholder_; }
  // Shown at (5, 5), sized to the text within the view less 10; hidden when empty.
  void setPlaceholder(const std::string& placeholder);
  // None until set; the label starts in light grey.
  const std::optional<ui::Color>& placeholderColor() const { return placeholderColor_; }
  void setPlaceholderColor(const ui::Color& color);
  // Below 1: no limit. A cut never splits a character, and waits while an
  // input method composes.
  long limitNum() const { return limitNum_; }
  void setLimitNum(long limit) { limitNum_ = limit; }
  std::shared_ptr<ui::Label> placeholderLabel() const { return placeholderLabel_.lock(); }

  // The text's font and the placeholder's, measured again.
  void setFont(const ui::Font& font) override;

 private:
  void textDidChange();

  std::string placeholder_;
  std::optional<ui::Color> placeholderColor_;
  long limitNum_ = 0;
  std::weak_ptr<ui::Label> placeholderLabel_;
  fnd::ObserverRegistration changes_;
};
