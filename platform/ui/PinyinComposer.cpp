#include "platform/ui/PinyinComposer.h"

#include "platform/ui/TextInput.h"

namespace ui {

bool PinyinComposer::isComposingIn(const TextInput& input) const {
  return !letters_.empty() && input_ == &input && input.hasMarkedText();
}

void PinyinComposer::follow(TextInput& input) {
  if (isComposingIn(input)) return;
  clear();
  input_ = &input;
}

void PinyinComposer::type(TextInput& input, char letter) {
  follow(input);
  letters_ += letter;
  update(input);
}

bool PinyinComposer::deleteBackward(TextInput& input) {
  if (!isComposingIn(input)) return false;
  letters_.pop_back();
  update(input);
  return true;
}

bool PinyinComposer::choose(TextInput& input, std::size_t index) {
  if (!isComposingIn(input) || index >= candidates_.size()) return false;
  const PinyinTable::Candidate chosen = candidates_[index];
  // The chosen text takes the place of the whole composition; what it did
  // not stand for is composed again after it.
  letters_.erase(0, chosen.letters);
  input.insertText(chosen.text);
  update(input);
  return true;
}

void PinyinComposer::commitLetters(TextInput& input) {
  if (!isComposingIn(input)) return;
  input.unmarkText();
  forget();
}

void PinyinComposer::cancel(TextInput& input) {
  if (!isComposingIn(input)) return;
  letters_.clear();
  update(input);
}

void PinyinComposer::forget() {
  const bool had = !letters_.empty() || !candidates_.empty();
  clear();
  if (had) changed();
}

void PinyinComposer::clear() {
  letters_.clear();
  candidates_.clear();
  input_ = nullptr;
}

void PinyinComposer::update(TextInput& input) {
  if (letters_.empty()) {
    if (input.hasMarkedText()) input.setMarkedText("", 0);
    clear();
    changed();
    return;
  }
  // Letters are one UTF-16 unit each: the cursor goes after the last.
  input.setMarkedText(letters_, static_cast<int>(letters_.size()));
  if (!input.hasMarkedText()) {
    // The input refused the letters (a field that takes digits only).
    clear();
    changed();
    return;
  }
  input_ = &input;
  candidates_ = table_->candidates(letters_);
  changed();
}

void PinyinComposer::changed() {
  if (changed_) changed_();
}

}  // namespace ui
