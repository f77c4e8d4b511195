#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "tests/platform/ui/KeyboardFixture.h"

namespace {

using ui::TextField;
using ui::TextRange;

// Writes down what it is asked and answers as told.
class FieldDelegate : public ui::TextFieldDelegate {
 public:
  struct Change {
    TextRange range;
    std::string replacement;
    friend bool operator==(const Change&, const Change&) = default;
  };
  std::vector<Change> changes;
  bool allowBegin = true;
  bool allowEnd = true;
  bool allowReturn = true;
  int returns = 0;
  // Refuses replacements containing this, when set.
  std::string refuse;

  bool textFieldShouldBeginEditing(TextField&) override { return allowBegin; }
  bool textFieldShouldEndEditing(TextField&) override { return allowEnd; }
  bool textFieldShouldChangeCharacters(TextField&, TextRange range, const std::string& replacement) override {
    changes.push_back({range, replacement});
    return refuse.empty() || replacement.find(refuse) == std::string::npos;
  }
  bool textFieldShouldReturn(TextField&) override {
    ++returns;
    return allowReturn;
  }
};

class TextFieldTest : public kbtest::KeyboardTestBase {
 protected:
  TextFieldTest() {
    field_ = std::make_shared<TextField>(ui::Rect{20, 100, 280, 40});
    field_->setDelegate(delegate_);
    window()->addSubview(field_);
  }

  int changeNotifications() const {
    int n = 0;
    for (const auto& note : heard_.named(ui::kTextFieldTextDidChangeNotification)) {
      EXPECT_EQ(note.object<TextField>(), field_);
      ++n;
    }
    return n;
  }

  std::shared_ptr<FieldDelegate> delegate_ = std::make_shared<FieldDelegate>();
  std::shared_ptr<TextField> field_;
};

TEST_F(TextFieldTest, TypingAsksEachCharacterAndAnnouncesEachChange) {
  int editingChanged = 0;
  field_->addTarget([&](ui::Control&) { ++editingChanged; }, ui::ControlEvent::EditingChanged);
  ASSERT_TRUE(field_->becomeFirstResponder());

  field_->insertText("a");
  field_->insertText("b");

  EXPECT_EQ(field_->text(), "ab");
  EXPECT_EQ(delegate_->changes, (std::vector<FieldDelegate::Change>{{{0, 0}, "a"}, {{1, 0}, "b"}}));
  EXPECT_EQ(changeNotifications(), 2);
  EXPECT_EQ(editingChanged, 2);
  EXPECT_EQ(field_->selectedRange(), (TextRange{2, 0}));
}

TEST_F(TextFieldTest, RefusedChangeLeavesTextAndAnnouncesNothing) {
  delegate_->refuse = "7";
  field_->becomeFirstResponder();
  field_->insertText("1");
  field_->insertText("7");
  field_->setMarkedText("x7", 2);
  EXPECT_EQ(field_->text(), "1");
  EXPECT_FALSE(field_->hasMarkedText());
  EXPECT_EQ(changeNotifications(), 1);
}

TEST_F(TextFieldTest, RangesCountUtf16UnitsAndBackspaceTakesWholeCharacters) {
  field_->becomeFirstResponder();
  field_->insertText("语");
  field_->insertText("😀");  // two UTF-16 units
  field_->insertText("x");
  EXPECT_EQ(delegate_->changes.back(), (FieldDelegate::Change{{3, 0}, "x"}));

  field_->deleteBackward();
  field_->deleteBackward();
  EXPECT_EQ(delegate_->changes.back(), (FieldDelegate::Change{{1, 2}, ""}));
  EXPECT_EQ(field_->text(), "语");

  // A selection is replaced whole.
  field_->setText("abcdef");
  field_->setSelectedRange({1, 3});
  field_->insertText("Z");
  EXPECT_EQ(field_->text(), "aZef");
  EXPECT_EQ(field_->selectedRange(), (TextRange{2, 0}));
  // Out of range selections are cut to the text.
  field_->setSelectedRange({10, 5});
  EXPECT_EQ(field_->selectedRange(), (TextRange{4, 0}));
}

TEST_F(TextFieldTest, MarkedTextIsAnnouncedButStaysMarkedUntilCommitted) {
  ui::Keyboard::shared().setPrimaryLanguage("zh-Hans");
  field_->becomeFirstResponder();
  field_->insertText("我");

  field_->setMarkedText("ni", 2);
  EXPECT_EQ(field_->text(), "我ni");
  EXPECT_EQ(changeNotifications(), 2);
  ASSERT_TRUE(field_->hasMarkedText());
  EXPECT_EQ(field_->markedTextRange(), (TextRange{1, 2}));
  EXPECT_EQ(field_->textInputModePrimaryLanguage(), "zh-Hans");

  // The composition is replaced in place: the delegate sees its range.
  field_->setMarkedText("你", 1);
  EXPECT_EQ(delegate_->changes.back(), (FieldDelegate::Change{{1, 2}, "你"}));
  EXPECT_EQ(field_->markedTextRange(), (TextRange{1, 1}));

  field_->unmarkText();
  EXPECT_FALSE(field_->hasMarkedText());
  EXPECT_EQ(field_->text(), "我你");
  EXPECT_EQ(changeNotifications(), 4);  // committing is a change too

  // Committing by typing over the composition.
  field_->setMarkedText("hao", 3);
  field_->insertText("好");
  EXPECT_EQ(field_->text(), "我你好");
  EXPECT_FALSE(field_->hasMarkedText());
}

// The rule screens apply on every change: no cut while pinyin is being composed.
TEST_F(TextFieldTest, LengthLimitOnChangeWaitsForTheComposition) {
  ui::Keyboard::shared().setPrimaryLanguage("zh-Hans");
  auto token = fnd::NotificationCenter::defaultCenter().addObserver(
      ui::kTextFieldTextDidChangeNotification, field_.get(), [](const fnd::Notification& n) {
        auto f = n.object<TextField>();
        if (f->textInputModePrimaryLanguage() == "zh-Hans" && f->hasMarkedText()) return;
        if (ui::utf16Length(f->text()) > 3)
          f->setText(f->text().substr(0, ui::byteOffsetOfUtf16(f->text(), 3)));
      });
  field_->becomeFirstResponder();
  field_->insertText("ab");
  field_->setMarkedText("cde", 3);
  EXPECT_EQ(field_->text(), "abcde");
  field_->unmarkText();
  EXPECT_EQ(field_->text(), "abc");
  fnd::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(TextFieldTest, TapStartsEditingWhenTheDelegateAgrees) {
  fingers_.tap({100, 120});
  EXPECT_TRUE(field_->isFirstResponder());
  EXPECT_TRUE(field_->isEditing());
  EXPECT_TRUE(ui::Keyboard::shared().isVisible());
  field_->resignFirstResponder();

  delegate_->allowBegin = false;
  fingers_.tap({100, 120});
  EXPECT_FALSE(field_->isFirstResponder());
  EXPECT_FALSE(ui::Keyboard::shared().isVisible());

  // Disabled fields do not edit either.
  delegate_->allowBegin = true;
  field_->setEnabled(false);
  EXPECT_FALSE(field_->becomeFirstResponder());
}

TEST_F(TextFieldTest, EndingEditingAsksUnlessForcedAndCommitsTheComposition) {
  field_->becomeFirstResponder();
  field_->setMarkedText("ni", 2);
  delegate_->allowEnd = false;
  EXPECT_FALSE(field_->resignFirstResponder());
  EXPECT_TRUE(field_->isEditing());

  EXPECT_TRUE(window()->endEditing(true));
  EXPECT_FALSE(field_->isEditing());
  EXPECT_FALSE(field_->hasMarkedText());
  EXPECT_EQ(field_->text(), "ni");
  EXPECT_FALSE(ui::Keyboard::shared().isVisible());
}

TEST_F(TextFieldTest, ReturnKeyAsksTheDelegateAndSendsEndOnExit) {
  int exits = 0;
  field_->addTarget([&](ui::Control&) { ++exits; }, ui::ControlEvent::EditingDidEndOnExit);
  field_->becomeFirstResponder();
  field_->insertText("\n");
  delegate_->allowReturn = false;
  field_->insertText("\n");
  EXPECT_EQ(delegate_->returns, 2);
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(field_->text(), "");  // the return key types nothing
}

TEST_F(TextFieldTest, ClearButtonShowsWithTextWhileEditingAndEmptiesTheField) {
  field_->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
  field_->setText("abc");
  EXPECT_TRUE(field_->clearButton()->isHidden());
  field_->becomeFirstResponder();
  window()->layoutIfNeeded();
  EXPECT_FALSE(field_->clearButton()->isHidden());
  // Text stops short of the button.
  EXPECT_LE(field_->textRect().maxX(), field_->clearButton()->frame().minX());

  ui::Rect button = field_->clearButton()->frame();
  fingers_.tap({field_->frame().x() + button.midX(), field_->frame().y() + button.midY()});
  EXPECT_EQ(field_->text(), "");
  EXPECT_EQ(changeNotifications(), 1);
  EXPECT_TRUE(field_->clearButton()->isHidden());
  EXPECT_TRUE(field_->isFirstResponder());
}

TEST_F(TextFieldTest, AccessoryViewsFollowTheirModes) {
  auto left = std::make_shared<ui::View>(ui::Rect{0, 0, 12, 30});
  field_->setLeftView(left);
  field_->setLeftViewMode(ui::TextFieldViewMode::Always);
  auto right = std::make_shared<ui::View>(ui::Rect{0, 0, 20, 20});
  field_->setRightView(right);
  field_->setRightViewMode(ui::TextFieldViewMode::UnlessEditing);
  window()->layoutIfNeeded();
  EXPECT_EQ(left->frame(), (ui::Rect{0, 5, 12, 30}));
  EXPECT_EQ(right->frame(), (ui::Rect{260, 10, 20, 20}));
  EXPECT_EQ(field_->textRect(), (ui::Rect{12, 0, 248, 40}));

  field_->becomeFirstResponder();
  EXPECT_TRUE(right->isHidden());
  EXPECT_FALSE(left->isHidden());
  EXPECT_EQ(field_->textRect(), (ui::Rect{12, 0, 268, 40}));
}

TEST_F(TextFieldTest, SecureEntryShowsBulletsAndClearsOnBegin) {
  field_->setSecureTextEntry(true);
  field_->setText("pw语😀");
  EXPECT_EQ(field_->displayText(), "••••");
  field_->setClearsOnBeginEditing(true);
  field_->becomeFirstResponder();
  EXPECT_EQ(field_->text(), "");
}

TEST_F(TextFieldTest, ShrinksTheFontToFitDownToTheMinimum) {
  field_->setFont(ui::Font::systemFont(20));
  field_->setText("0123456789012345");  // 16 x 20 = 320 wide in the fixed measurer
  EXPECT_EQ(field_->displayFont().pointSize(), 20);
  field_->setAdjustsFontSizeToFitWidth(true);
  EXPECT_LE(field_->displayFont().pointSize() * 16, 280);
  field_->setMinimumFontSize(19);
  EXPECT_EQ(field_->displayFont().pointSize(), 19);
}

// The text view: same typing rules, its own notification, observers of setText.
class TextViewTest : public kbtest::KeyboardTestBase {};

TEST_F(TextViewTest, TypingAnnouncesAndSetTextIsObserved) {
  auto view = std::make_shared<ui::TextView>(ui::Rect{0, 0, 320, 100});
  window()->addSubview(view);
  std::vector<std::string> observed;
  view->addTextObserver([&](const std::string& text) { observed.push_back(text); });

  fingers_.tap({50, 50});
  ASSERT_TRUE(view->isFirstResponder());
  view->insertText("a");
  view->insertText("\n");  // a text view types the return key
  view->setMarkedText("b", 1);
  EXPECT_EQ(view->text(), "a\nb");
  EXPECT_TRUE(view->hasMarkedText());
  auto notes = heard_.named(ui::kTextViewTextDidChangeNotification);
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[0].object<ui::TextView>(), view);
  EXPECT_TRUE(observed.empty());

  view->setText("");
  EXPECT_EQ(observed, (std::vector<std::string>{""}));
  EXPECT_EQ(heard_.named(ui::kTextViewTextDidChangeNotification).size(), 3u);

  view->setEditable(false);
  EXPECT_FALSE(view->isFirstResponder());
  view->insertText("x");
  EXPECT_EQ(view->text(), "");
  EXPECT_FALSE(view->becomeFirstResponder());
}

}  // namespace
