/*
 * Checks two text views that limit what the user types and show a placeholder while they count as
 * empty. Most tests place a view on the page and tap it for the keyboard, then type, paste or
 * compose through the driver and compare the text left. Limits count UTF-16 units, while the
 * strings here are UTF-8, so lengths are taken with utf16Length. A cut falls on a whole character
 * and waits while marked text is being composed. The two classes share these rules but differ in
 * when the placeholder hides.
 */
#include <gtest/gtest.h>

#include "app/views/JXTextView.h"
#include "app/views/RVX_TextView.h"
#include "framework/base/QUtf16.h"
#include "tests/app/ShellFixture.h"

namespace {

using ui::Rect;

// Counts pieces, not bytes: a Chinese character is one piece and one UTF-16 unit, but three bytes
// here.
std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Every byte sequence is a whole, valid UTF-8 character.
bool validUtf8(const std::string& text) {
  // The round trip alone is not enough: a half character already replaced by U+FFFD would survive
  // it unchanged, so that character is looked for as well. A text that really contained U+FFFD
  // would fail too.
  return qtext::toUtf8(qtext::toUtf16(text)) == text && text.find("\xEF\xBF\xBD") == std::string::npos;
}

class TextViewsTest : public apptest::ShellFixture {
 protected:
  TextViewsTest() {
    page_->setBackgroundColor(ui::Color::hex(0xF7F7F7));
    d_.show(page_);
  }

  // Works for both classes, since each offers setLimitNum and setFont. The view stays on the page
  // with the focus, so typing through the driver goes to the view placed last.
  template <class T>
  std::shared_ptr<T> place(long limit) {
    auto view = std::make_shared<T>(Rect{10, 100, 300, 120});
    view->setLimitNum(limit);
    view->setFont(ui::Font::systemFont(15));
    page_->addSubview(view);
    d_.tap(view);  // the keyboard opens on it
    return view;
  }

  ui::ScopedKeyboard keyboard_;
  std::shared_ptr<ui::View> page_ = std::make_shared<ui::View>(Rect{0, 0, 320, 568});
};

// What the user's change leaves, with a limit of 100 units: pasted in one go.
TEST_F(TextViewsTest, ALimitCutsWhatTheUserTypesBackToAWholeCharacter) {
  struct Case {
    const char* what;
    std::string pasted;
    std::string left;
  };
  const std::string a99 = repeat("a", 99);
  // An emoji takes two units: 99 + 2 = 101 drops it whole, while 98 + 2 = 100 fits and only the z
  // goes. The accent is a unit of its own, so cutting at 100 would strip it from its e; both go. A
  // flag is two symbols of two units, 97 + 4 = 101, and half a flag may not stay, which leaves 97.
  const Case cases[] = {
      {"150 letters", repeat("b", 150), repeat("b", 100)},
      {"an emoji across the limit", a99 + "😀", a99},
      {"an emoji just inside", repeat("a", 98) + "😀" + "z", repeat("a", 98) + "😀"},
      {"a letter with its accent across the limit", a99 + "e\u0301", a99},
      {"a flag of two halves", repeat("a", 97) + "🇨🇳", repeat("a", 97)},
      {"Chinese counts one a character", repeat("题", 101), repeat("题", 100)},
      {"within the limit", repeat("题", 100), repeat("题", 100)},
  };
  for (const auto& c : cases) {
    for (bool rvx : {true, false}) {
      std::shared_ptr<ui::TextView> view;
      if (rvx) {
        view = place<RVX_TextView>(100);
      } else {
        view = place<JXTextView>(100);
      }
      view->insertText(c.pasted);
      // Runs work still queued by the insertion, so the text compared is the settled one.
      d_.runUntilIdle();
      EXPECT_EQ(view->text(), c.left) << c.what << (rvx ? " (RVX)" : " (JX)");
      EXPECT_TRUE(validUtf8(view->text())) << c.what;
      // Each round uses the same frame. Without this, views would pile up there over the fourteen
      // rounds, with the old ones still on the page.
      view->resignFirstResponder();
      view->removeFromSuperview();
    }
  }
}

TEST_F(TextViewsTest, ACompositionIsCutOnlyOnceItIsCommitted) {
  auto view = place<RVX_TextView>(100);
  d_.type(repeat("a", 99));
  // Six marked letters bring the text to 99 + 6 = 105 units. Cutting now would disturb the input
  // method in the middle of a word.
  d_.compose("shuxue");
  EXPECT_EQ(qtext::utf16Length(view->text()), 105u);  // the marked text stays whole
  // Two characters take the place of the six letters, 99 + 2 = 101, so just the last one is over
  // the limit.
  view->insertText("数学");                           // the input method's choice replaces it
  d_.runUntilIdle();
  EXPECT_EQ(view->text(), repeat("a", 99) + "数");
  EXPECT_FALSE(view->hasMarkedText());

  auto other = place<JXTextView>(3);
  d_.compose("zuo");
  // Marked text replaces the marked text before it, so the view holds "zuowen" and not both
  // pieces. Its six letters stay above the limit of 3 until the commit cuts them.
  d_.compose("zuowen");
  EXPECT_EQ(other->text(), "zuowen");
  d_.commitComposition();
  EXPECT_EQ(other->text(), "zuo");
}

TEST_F(TextViewsTest, NoLimitLeavesLongTexts) {
  // Zero and a negative number both switch the limit off; each class is tried with one of them.
  auto rvx = place<RVX_TextView>(0);
  rvx->insertText(repeat("长", 500));
  auto jx = place<JXTextView>(-1);
  jx->insertText(repeat("长", 500));
  EXPECT_EQ(qtext::utf16Length(rvx->text()), 500u);
  EXPECT_EQ(qtext::utf16Length(jx->text()), 500u);
}

TEST_F(TextViewsTest, ThePlaceholderFollowsTheInsetsAskedFor) {
  // Made without place(), which would set a font and open the keyboard, so the insets read first
  // are the view's own.
  auto view = std::make_shared<RVX_TextView>(Rect{10, 100, 300, 120});
  page_->addSubview(view);
  view->placeHolderLabel()->setText("回复楼主：说点什么吧");
  EXPECT_EQ(view->containerInsetOrgnial(),
            (ui::EdgeInsets{8, 3, 8, 3}));  // the platform's own plus 3 at the sides
  view->setTextContainerInset({10, 10, 10, 10});
  // The view takes 3 off each side of what was asked, 10 - 3 = 7, and passes top and bottom
  // through. containerInsetOrgnial() still gives the values asked for.
  EXPECT_EQ(view->textContainerInset(), (ui::EdgeInsets{10, 7, 10, 7}));
  EXPECT_EQ(view->containerInsetOrgnial(), (ui::EdgeInsets{10, 10, 10, 10}));
  view->setFont(ui::Font::systemFont(17));
  EXPECT_EQ(view->placeHolderLabel()->font().pointSize(), 17);
  // The label's frame is read next, so the layout has to catch up with the new insets and font
  // first.
  view->layoutIfNeeded();
  const Rect label = view->placeHolderLabel()->frame();
  EXPECT_EQ(label.origin, (ui::Point{10, 10}));
  // 300 less the 10 asked for on each side.
  EXPECT_EQ(label.width(), 280);
  EXPECT_GT(label.height(), 0);
  // The typed text starts where the placeholder does.
  EXPECT_EQ(view->textOrigin(), (ui::Point{7 + ui::TextView::kLineFragmentPadding, 10}));
}

TEST_F(TextViewsTest, RvxShowsItsPlaceholderOverWhiteSpaceAndJxOnlyOverNothing) {
  auto rvx = place<RVX_TextView>(100);
  rvx->placeHolderLabel()->setText("写下你的回复");
  EXPECT_FALSE(rvx->placeHolderLabel()->isHidden());
  d_.type("  ");
  EXPECT_FALSE(rvx->placeHolderLabel()->isHidden());  // spaces only
  d_.type("好");
  EXPECT_TRUE(rvx->placeHolderLabel()->isHidden());
  rvx->setText("");  // the screen empties it after sending
  EXPECT_FALSE(rvx->placeHolderLabel()->isHidden());
  // Text set by code has to switch the label just as typing does, in both directions.
  rvx->setText("已填");
  EXPECT_TRUE(rvx->placeHolderLabel()->isHidden());

  // Tapping the new view moves the keyboard to it, so the typing below no longer reaches the first
  // view.
  auto jx = place<JXTextView>(0);
  jx->setPlaceholder("请输入反馈内容");
  const auto label = jx->placeholderLabel();
  EXPECT_EQ(jx->subviews().front(), label);  // under the text
  EXPECT_FALSE(label->isHidden());
  EXPECT_EQ(label->frame().origin, (ui::Point{5, 5}));
  // At most 300 less 5 on each side; a short placeholder may be narrower.
  EXPECT_LE(label->frame().width(), 290);
  EXPECT_EQ(label->textColor(), ui::Color::gray(0.667));
  d_.type("  ");
  EXPECT_TRUE(label->isHidden());  // spaces are text here
  d_.deleteBackward(2);
  EXPECT_FALSE(label->isHidden());
  jx->setPlaceholderColor(ui::Color::hex(0x999999));
  EXPECT_EQ(label->textColor(), ui::Color::hex(0x999999));

  // Typing and deleting one letter makes the text change back to empty, the state in which a
  // placeholder with words would show again.
  jx->setPlaceholder("");
  d_.type("x");
  d_.deleteBackward();
  EXPECT_TRUE(label->isHidden());  // nothing to show
}

TEST_F(TextViewsTest, JxMeasuresItsPlaceholderInTheNewFont) {
  auto jx = std::make_shared<JXTextView>(Rect{10, 100, 300, 120});
  page_->addSubview(jx);
  jx->setPlaceholder("请输入反馈内容");
  const double small = jx->placeholderLabel()->frame().width();
  // No layout is asked for before the width is read again, so setFont itself has to measure the
  // label anew.
  jx->setFont(ui::Font::systemFont(20));
  EXPECT_EQ(jx->placeholderLabel()->font().pointSize(), 20);
  EXPECT_GT(jx->placeholderLabel()->frame().width(), small);
}

TEST_F(TextViewsTest, Screenshot) {
  auto empty = std::make_shared<RVX_TextView>(Rect{10, 80, 300, 100});
  empty->setBackgroundColor(ui::Color::white());
  empty->setFont(ui::Font::systemFont(15));
  empty->setTextContainerInset({10, 10, 10, 10});
  empty->placeHolderLabel()->setText("回复楼主：说点什么吧，最多100字");
  empty->placeHolderLabel()->setTextColor(ui::Color::hex(0xB4B4B4));
  page_->addSubview(empty);
  auto typed = std::make_shared<JXTextView>(Rect{10, 200, 300, 100});
  typed->setBackgroundColor(ui::Color::white());
  typed->setFont(ui::Font::systemFont(15));
  typed->setPlaceholder("请输入反馈内容");
  typed->setLimitNum(30);
  page_->addSubview(typed);
  d_.tap(typed);
  // The sentence has 36 units, so the last 6 do not stay.
  d_.type("答案的第三页看不清楚，能重新上传一张更清晰的图片吗？谢谢！还有第四页也是");
  EXPECT_EQ(qtext::utf16Length(typed->text()), 30u);
  // Typing in one view must not touch the placeholder of the other.
  EXPECT_FALSE(empty->placeHolderLabel()->isHidden());
  apptest::saveScreenshot(d_, "text-views");
}

}  // namespace
