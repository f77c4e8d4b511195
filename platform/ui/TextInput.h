#pragma once

#include <string>

namespace ui {

// What typing goes into: the on-screen keyboard, the window shell's keyboard
// and IME, and the test driver all feed the first responder through this, so
// a text field (or any view that edits text) implements it next to being a
// Responder. Text is UTF-8.
//
// Marked text is an input method's composition (pinyin being turned into
// characters): shown in place, not yet part of the text.
class TextInput {
 public:
  virtual ~TextInput() = default;

  // Types `text` at the cursor, replacing the selection or the marked text
  // if there is any. The return key arrives as "\n".
  virtual void insertText(const std::string& text) = 0;
  // The backspace key: the character before the cursor, or the selection.
  virtual void deleteBackward() = 0;
  virtual bool hasText() const = 0;

  // Replaces the marked text (or the selection, when nothing is marked) with
  // `text`, marked; `selectedLocation` is the cursor inside it in UTF-16 code
  // units. Empty `text` removes the composition.
  virtual void setMarkedText(const std::string& text, int selectedLocation) = 0;
  // Keeps the marked text as ordinary text.
  virtual void unmarkText() = 0;
  virtual bool hasMarkedText() const = 0;
};

}  // namespace ui
