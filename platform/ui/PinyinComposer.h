#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/PinyinTable.h"

namespace ui {

class TextInput;

// Pinyin typing into a text input, as a phone's Chinese keyboard does it:
// the letters typed show in the input as marked text (a composition the
// screens can tell from committed text), the table offers words for them,
// and choosing one types it in place of the letters it stands for, leaving
// the rest composed. Main thread only.
class PinyinComposer {
 public:
  explicit PinyinComposer(const PinyinTable& table = PinyinTable::builtIn()) : table_(&table) {}

  bool isComposing() const { return !letters_.empty(); }
  // Whether `input` holds this composition (a composition lost by the input,
  // when it was committed or the input gave up the keyboard, is none).
  bool isComposingIn(const TextInput& input) const;
  const std::string& letters() const { return letters_; }
  const std::vector<PinyinTable::Candidate>& candidates() const { return candidates_; }

  // Adds a lowercase letter to the composition in `input`.
  void type(TextInput& input, char letter);
  // Removes the last letter; false when `input` holds no composition.
  bool deleteBackward(TextInput& input);
  // Types candidate `index` for its letters; false when there is none.
  bool choose(TextInput& input, std::size_t index);
  // The letters as they are, as ordinary text.
  void commitLetters(TextInput& input);
  // Drops the composition and its letters from `input`.
  void cancel(TextInput& input);
  // Forgets the composition without touching any input (its input went).
  void forget();

  // Told after every change of the letters or the candidates.
  void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }

 private:
  // Starts afresh when `input` is not the one composed into.
  void follow(TextInput& input);
  void update(TextInput& input);
  void clear();
  void changed();

  const PinyinTable* table_;
  std::string letters_;
  std::vector<PinyinTable::Candidate> candidates_;
  const TextInput* input_ = nullptr;
  std::function<void()> changed_;
};

}  // namespace ui
