// The simulated keyboard's keys and its pinyin: the table's offers, the
// composition in a text field, and typing by tapping the panel's keys.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/PinyinComposer.h"
#include "platform/ui/PinyinTable.h"
#include "platform/ui/TextField.h"
#include "tests/platform/ui/KeyboardFixture.h"

namespace pinyin_keyboard_test {

using namespace std::chrono_literals;
using ui::Keyboard;
using ui::PinyinTable;
using ui::Rect;

std::vector<std::string> texts(const std::vector<PinyinTable::Candidate>& candidates) {
  std::vector<std::string> out;
  for (const auto& c : candidates) out.push_back(c.text);
  return out;
}

std::size_t indexOf(const std::vector<PinyinTable::Candidate>& candidates, const std::string& text) {
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (candidates[i].text == text) return i;
  }
  return candidates.size();
}

TEST(PinyinTableTest, OffersTheWordsPupilsSearchFor) {
  const auto& table = PinyinTable::builtIn();
  struct Case {
    const char* letters;
    const char* word;
    std::size_t rank;  // its place among the offers
    std::size_t letterCount;
  } cases[] = {
      {"shuxue", "数学", 0, 6},     {"yuwen", "语文", 0, 5},      {"yingyu", "英语", 0, 6},
      {"qinianji", "七年级", 0, 8}, {"gaoyi", "高一", 0, 5},      {"shangce", "上册", 0, 7},
      {"renjiaoban", "人教版", 0, 10}, {"lianxice", "练习册", 0, 8},
      {"shux", "数学", 0, 4},       // still typing: the word it begins
      {"sx", "数学", 0, 2},         // one letter a syllable
      {"shu", "书", 0, 3},          // a single syllable: its characters
      {"shuxuez", "数学", 0, 6},    // the leading part's word; "z" stays composed
      {"nv", "女", 0, 2},           // ü typed as v
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.letters);
    const auto offers = table.candidates(c.letters);
    ASSERT_LT(indexOf(offers, c.word), offers.size()) << ::testing::PrintToString(texts(offers));
    EXPECT_EQ(indexOf(offers, c.word), c.rank);
    EXPECT_EQ(offers[c.rank].letters, c.letterCount);
  }
  EXPECT_TRUE(table.candidates("").empty());
  // Each text once, however many ways the letters reach it.
  const auto offers = texts(table.candidates("shu"));
  EXPECT_EQ(std::set<std::string>(offers.begin(), offers.end()).size(), offers.size());
  EXPECT_LE(table.candidates("s", 10).size(), 10u);
}

// Every word of the built-in table is spelt with syllables the table knows
// (a typo would make a word nobody can type) and is offered for its spelling.
TEST(PinyinTableTest, EveryWordOfTheBuiltInTableCanBeTyped) {
  const auto& table = PinyinTable::builtIn();
  std::set<std::string> syllables;
  std::vector<std::pair<std::string, std::string>> words;
  std::istringstream lines{std::string(PinyinTable::builtInText())};
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    if (const auto colon = line.find(':'); colon != std::string::npos) {
      syllables.insert(line.substr(0, colon));
      continue;
    }
    std::istringstream parts(line);
    std::string word, syllable, spelling;
    parts >> word;
    while (parts >> syllable) {
      words.emplace_back(word, syllable);
      spelling += syllable;
    }
    words.emplace_back(word, "=" + spelling);
  }
  ASSERT_GT(syllables.size(), 350u);
  for (const auto& [word, part] : words) {
    if (part[0] == '=') {
      EXPECT_LT(indexOf(table.candidates(part.substr(1)), word), table.candidates(part.substr(1)).size()) << word;
    } else {
      EXPECT_TRUE(syllables.count(part)) << word << ": " << part;
    }
  }
  EXPECT_GT(table.size(), 1000u);
}

TEST(PinyinTableTest, MalformedLinesAreSkipped) {
  const auto table = PinyinTable::parse(
      "# a comment\n"
      "数学 shu xue\n"
      "数学书 shu xue\n"  // a syllable short
      "语文 Yu wen\n"     // not lowercase
      "Shu: 书\n"
      "shu: 书数\n"
      "\n"
      "lonely\n");
  EXPECT_EQ(table.size(), 3u);
  EXPECT_EQ(texts(table.candidates("shu")), (std::vector<std::string>{"书", "数", "数学"}));
  EXPECT_TRUE(table.candidates("yuwen").empty());
}

// A text input that writes down what it is told, as a field would hold it.
class NotedInput : public ui::TextInput {
 public:
  void insertText(const std::string& text) override {
    committed += text;
    marked.clear();
  }
  void deleteBackward() override {
    if (!committed.empty()) committed.pop_back();
  }
  bool hasText() const override { return !committed.empty() || !marked.empty(); }
  void setMarkedText(const std::string& text, int) override { marked = refuse ? "" : text; }
  void unmarkText() override {
    committed += marked;
    marked.clear();
  }
  bool hasMarkedText() const override { return !marked.empty(); }

  std::string committed;
  std::string marked;
  bool refuse = false;
};

TEST(PinyinComposerTest, LettersComposeAndAChoiceLeavesTheRestComposed) {
  ui::PinyinComposer composer;
  NotedInput input;
  int changes = 0;
  composer.setChangeHandler([&] { ++changes; });
  for (char c : std::string("shuma")) composer.type(input, c);
  EXPECT_EQ(input.marked, "shuma");
  EXPECT_EQ(changes, 5);
  // "书" stands for "shu": "ma" stays composed after it.
  ASSERT_EQ(composer.candidates().front().text, "书");
  ASSERT_TRUE(composer.choose(input, 0));
  EXPECT_EQ(input.committed, "书");
  EXPECT_EQ(input.marked, "ma");
  EXPECT_TRUE(composer.deleteBackward(input));
  EXPECT_EQ(input.marked, "m");
  EXPECT_TRUE(composer.deleteBackward(input));
  EXPECT_FALSE(input.hasMarkedText());
  EXPECT_FALSE(composer.isComposing());
  EXPECT_FALSE(composer.deleteBackward(input)) << "nothing composed: the input deletes";

  composer.type(input, 'a');
  composer.type(input, 'b');
  composer.commitLetters(input);
  EXPECT_EQ(input.committed, "书ab");
  EXPECT_FALSE(composer.isComposing());
  composer.type(input, 'x');
  composer.cancel(input);
  EXPECT_EQ(input.committed, "书ab");
  EXPECT_FALSE(composer.isComposing());
  EXPECT_FALSE(composer.choose(input, 0));

  // A composition the input lost (committed by the input itself) is gone.
  composer.type(input, 's');
  input.unmarkText();
  EXPECT_FALSE(composer.isComposingIn(input));
  composer.type(input, 'y');
  EXPECT_EQ(input.marked, "y");
  // An input that refuses marked text composes nothing.
  NotedInput digits;
  digits.refuse = true;
  composer.type(digits, 'a');
  EXPECT_FALSE(composer.isComposing());
}

// --- The panel's keys --------------------------------------------------------

class KeyboardKeysTest : public kbtest::KeyboardTestBase {
 protected:
  std::shared_ptr<ui::TextField> focusedField(ui::KeyboardType type = ui::KeyboardType::Default,
                                              bool secure = false) {
    auto field = std::make_shared<ui::TextField>(Rect{20, 100, 280, 40});
    field->setKeyboardType(type);
    field->setSecureTextEntry(secure);
    window()->addSubview(field);
    EXPECT_TRUE(field->becomeFirstResponder());
    advance(300ms);  // the panel has slid in
    return field;
  }
  // Taps the key (or the candidate) labelled `label`; false when there is none.
  bool press(const std::string& label) {
    const auto frame = Keyboard::shared().frameOfKey(label);
    if (!frame) return false;
    fingers_.tap({frame->midX(), frame->midY()});
    return true;
  }
  void pressEach(const std::string& letters) {
    for (char c : letters) ASSERT_TRUE(press(std::string(1, c))) << c;
  }
};

TEST_F(KeyboardKeysTest, TappingLettersComposesPinyinAndACandidateTypesTheWord) {
  auto field = focusedField();
  EXPECT_FALSE(Keyboard::shared().frameOfKey("数学")) << "no candidates before typing";
  pressEach("shuxue");
  EXPECT_EQ(field->text(), "shuxue");
  EXPECT_TRUE(field->hasMarkedText());
  ASSERT_TRUE(Keyboard::shared().frameOfKey("数学"));
  // Candidates sit in the bar above the letters.
  EXPECT_LT(Keyboard::shared().frameOfKey("数学")->maxY(), Keyboard::shared().frameOfKey("q")->minY());
  ASSERT_TRUE(press("数学"));
  EXPECT_EQ(field->text(), "数学");
  EXPECT_FALSE(field->hasMarkedText());
  EXPECT_FALSE(Keyboard::shared().frameOfKey("数学"));

  // The space takes the first offer; backspace takes a letter back, then characters.
  pressEach("shu");
  ASSERT_TRUE(press("空格"));
  EXPECT_EQ(field->text(), "数学书");
  pressEach("ab");
  ASSERT_TRUE(press("⌫"));
  EXPECT_EQ(field->text(), "数学书a");
  EXPECT_TRUE(field->hasMarkedText());
  // Return keeps the letters as they are.
  ASSERT_TRUE(press("换行"));
  EXPECT_EQ(field->text(), "数学书a");
  EXPECT_FALSE(field->hasMarkedText());
  ASSERT_TRUE(press("⌫"));
  ASSERT_TRUE(press("⌫"));
  EXPECT_EQ(field->text(), "数学");
  // A symbol ends a composition with its full offer first.
  pressEach("gaoyi");
  ASSERT_TRUE(press("123"));
  ASSERT_TRUE(press("，"));
  EXPECT_EQ(field->text(), "数学高一，");
  ASSERT_TRUE(press("ABC"));
  EXPECT_TRUE(Keyboard::shared().frameOfKey("q"));
  // A slide off the key presses nothing.
  const auto q = *Keyboard::shared().frameOfKey("q");
  fingers_.down({q.midX(), q.midY()});
  fingers_.move({q.midX(), q.midY() - 60});
  fingers_.up({q.midX(), q.midY() - 60});
  EXPECT_EQ(field->text(), "数学高一，");
}

TEST_F(KeyboardKeysTest, LatinLettersWhereNoPinyinIsWanted) {
  {
    SCOPED_TRACE("English");
    auto field = focusedField();
    ASSERT_TRUE(press("中/英"));
    EXPECT_EQ(Keyboard::shared().primaryLanguage(), Keyboard::kEnglish);
    pressEach("ab");
    ASSERT_TRUE(press("⇧"));
    ASSERT_TRUE(press("C"));
    pressEach("d");
    ASSERT_TRUE(press("space"));
    EXPECT_EQ(field->text(), "abCd ");
    EXPECT_FALSE(field->hasMarkedText());
    ASSERT_TRUE(press("中/英"));
    EXPECT_EQ(Keyboard::shared().primaryLanguage(), Keyboard::kDefaultLanguage);
    field->resignFirstResponder();
  }
  {
    SCOPED_TRACE("a password");
    auto field = focusedField(ui::KeyboardType::Default, true);
    pressEach("pw");
    EXPECT_EQ(field->text(), "pw");
    EXPECT_FALSE(field->hasMarkedText());
    field->resignFirstResponder();
  }
  {
    SCOPED_TRACE("the number pad");
    auto field = focusedField(ui::KeyboardType::NumberPad);
    for (const char* digit : {"9", "7", "8"}) ASSERT_TRUE(press(digit));
    ASSERT_TRUE(press("⌫"));
    EXPECT_EQ(field->text(), "97");
    EXPECT_FALSE(Keyboard::shared().frameOfKey("q"));
  }
}

}  // namespace pinyin_keyboard_test
