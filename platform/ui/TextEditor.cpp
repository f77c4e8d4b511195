/*
 * Carries out typing, deleting and composing on one string, with positions in UTF-16 units. Each
 * of these steps picks a range and goes through replace(), which asks the view, edits the text,
 * moves the cursor and reports the change.
 */
#include "platform/ui/TextEditor.h"

#include <algorithm>

#include "platform/ui/Keyboard.h"
#include "platform/ui/TextFieldEditing.h"

namespace ui {

void TextEditor::setSelectedRange(TextRange range) {
  selection_ = detail::clampRange(text_, range);
  editedTextNeedsDisplay();
}

std::string TextEditor::textInputModePrimaryLanguage() const { return Keyboard::shared().primaryLanguage(); }

void TextEditor::resetText(const std::string& text) {
  editedTextNeedsDisplay();
  text_ = text;
  placeCursorAtEnd();
}

void TextEditor::placeCursorAtEnd() {
  marked_.reset();
  selection_ = {utf16Length(text_), 0};
}

bool TextEditor::replace(TextRange range, const std::string& text, bool marked, int markedCursor) {
  // Clamped before asking, so the view judges the range that will really be replaced.
  range = detail::clampRange(text_, range);
  if (!allowsTextChange(range, text)) return false;
  text_ = detail::replacedText(text_, range, text);
  std::size_t length = utf16Length(text);
  if (marked && length > 0) {
    // Marking "ni" at 3 with markedCursor 2 gives a composition from 3 to 5 and the cursor at 5.
    // Empty marked text ends the composition instead.
    marked_ = TextRange{range.location, length};
    std::size_t cursor =
        markedCursor < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(markedCursor), length);
    selection_ = {range.location + cursor, 0};
  } else {
    marked_.reset();
    selection_ = {range.location + length, 0};
  }
  userChangedText();
  return true;
}

void TextEditor::insertText(const std::string& text) { replace(marked_.value_or(selection_), text, false, 0); }

void TextEditor::deleteBackward() {
  TextRange range = marked_.value_or(selection_);
  // At the start of the text the range stays empty and nobody is asked or told.
  if (range.length == 0) range = detail::characterBefore(text_, range.location);
  if (range.length == 0) return;
  replace(range, "", false, 0);
}

void TextEditor::setMarkedText(const std::string& text, int selectedLocation) {
  editedTextNeedsDisplay();
  replace(marked_.value_or(selection_), text, true, selectedLocation);
}

void TextEditor::unmarkText() {
  editedTextNeedsDisplay();
  if (!marked_) return;
  // Read the end before the reset discards it.
  selection_ = {marked_->end(), 0};
  marked_.reset();
  // The committed text is news to whoever limits the length while composing.
  userChangedText();
}

}  // namespace ui
