#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// Pinyin spellings and the words and characters they stand for, as the
// simulated keyboard's candidate bar offers them. The built-in table is the
// project's own (ui/PinyinTable.txt, carried in the binary); parse() reads
// the same format. Immutable once made, so any thread may read it.
class PinyinTable {
 public:
  // One offer for typed letters: the text, and how many of the letters
  // (from the first) it stands for; the rest stay to be composed.
  struct Candidate {
    std::string text;
    std::size_t letters = 0;
    bool operator==(const Candidate&) const = default;
  };

  static const PinyinTable& builtIn();
  // The built-in table's text.
  static std::string_view builtInText();
  // Malformed lines are skipped.
  static PinyinTable parse(std::string_view text);

  // For lowercase letters, best first, each text once: what all of them
  // spell; words, then characters, whose spelling begins with them (typing
  // is still under way); words whose syllables begin with them one letter
  // each ("sx" for 数学); then what the longest leading part that spells
  // anything spells, and so on for shorter parts. Empty for no letters.
  std::vector<Candidate> candidates(std::string_view letters, std::size_t limit = 48) const;

  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::string text;
    std::string spelling;  // the syllables run together
    std::string initials;  // the first letter of each syllable, for words of two or more
    std::size_t order = 0;  // place in the table: earlier is offered first
  };
  void add(std::string text, const std::vector<std::string_view>& syllables, bool word);
  void index();
  // The entries spelt exactly `spelling`, best first.
  template <class Visit>
  void forSpelling(std::string_view spelling, Visit visit) const;

  std::vector<Entry> entries_;
  // Indexes into entries_, by spelling then rank; and by initials.
  std::vector<std::size_t> bySpelling_;
  std::vector<std::size_t> byInitials_;
};

}  // namespace ui
