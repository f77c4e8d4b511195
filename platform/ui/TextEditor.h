#pragma once

#include <optional>
#include <string>

#include "platform/ui/AttributedString.h"
#include "platform/ui/TextInput.h"

namespace ui {

// The text, cursor and composition of a view that edits text, and the steps
// typing takes over them (TextInput). The view says whether a change may be
// made and tells of each one made; the steps themselves live here, so that
// every editing view types, deletes and composes alike. Cursor, selection and
// marked text are counted in UTF-16 units.
class TextEditor : public TextInput {
 public:
  const std::string& text() const { return text_; }
  // In UTF-16 units; clamped to the text.
  TextRange selectedRange() const { return selection_; }
  void setSelectedRange(TextRange range);
  // The composition in progress, if any.
  std::optional<TextRange> markedTextRange() const { return marked_; }
  // The language of the keyboard typing into this view ("zh-Hans", ...).
  std::string textInputModePrimaryLanguage() const;

  // TextInput.
  void insertText(const std::string& text) override;
  void deleteBackward() override;
  bool hasText() const override { return !text_.empty(); }
  void setMarkedText(const std::string& text, int selectedLocation) override;
  void unmarkText() override;
  bool hasMarkedText() const override { return marked_.has_value(); }

 protected:
  TextEditor() = default;

  // Whether the user may replace `range` (clamped to the text) by `replacement`.
  virtual bool allowsTextChange(TextRange range, const std::string& replacement) = 0;
  // After each change the user made, and when a composition is kept.
  virtual void userChangedText() = 0;
  // The text, the cursor or the composition will look different.
  virtual void editedTextNeedsDisplay() = 0;

  // The program's change: neither asked nor told. Ends any composition; the
  // cursor goes to the end.
  void resetText(const std::string& text);
  // Ends any composition and puts the cursor at the end (editing begins).
  void placeCursorAtEnd();
  // Asks, then replaces `range` by `text`; the cursor follows the new text
  // (inside it at `markedCursor` when it is marked).
  bool replace(TextRange range, const std::string& text, bool marked, int markedCursor);

  std::string text_;
  TextRange selection_;
  std::optional<TextRange> marked_;
};

}  // namespace ui
