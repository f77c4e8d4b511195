/*
 * Checks a container that shows its child controllers as pages under a bar of their titles. Tests
 * add titled children, show the container in a tab and then tap titles, swipe pages or set an
 * index. The container reports through two notifications: one when a page settles, one when the
 * title already chosen is chosen again. A recorder turns them into short strings, and has to exist
 * before the container is shown, because the first appearance already posts. Titles are measured
 * at that appearance or by refreshDisplay, so they must be set by then.
 */
#include <gtest/gtest.h>

#include "app/TqnNotifications.h"
#include "app/base/TqnDisplayViewController.h"
#include "app/root/KPTabBarController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/TextMeasurer.h"
#include "tests/app/ShellFixture.h"

namespace {

using ui::Rect;

// The article tab's way of using the container: its own look, one child
// per category, and the article tab's bar buttons.
class KPRelaxViewController : public TqnDisplayViewController {
  UI_CLASS(KPRelaxViewController, TqnDisplayViewController)
};
using ArticlePages = KPRelaxViewController;

// The title belongs to the child, where the container reads it. An empty one is allowed here so
// that the failure can be tested.
std::shared_ptr<ui::ViewController> page(const std::string& title) {
  auto child = std::make_shared<ui::ViewController>();
  child->setTitle(title);
  return child;
}

// What the two notifications carried, in order: "settle 1", "repeat 1".
class Notes {
 public:
  // Listens for its whole lifetime and keeps a reference to the container, which must therefore be
  // created first and outlive it.
  explicit Notes(const TqnDisplayViewController& display) : display_(display) {
    auto& center = fnd::NotificationCenter::defaultCenter();
    tokens_[0] = center.addObserver(tqnnote::kTqnDisplayViewClickOrScrollDidFinsh,
                                    [this](const fnd::Notification& n) { add("settle", n); });
    tokens_[1] = center.addObserver(tqnnote::kTqnDisplayViewRepeatClickTitle,
                                    [this](const fnd::Notification& n) { add("repeat", n); });
  }
  ~Notes() {
    // The observers capture this, so they have to go before the object does; a later note would
    // otherwise write into a dead recorder.
    for (auto t : tokens_) fnd::NotificationCenter::defaultCenter().removeObserver(t);
  }
  // Hands over the notes and empties the list, so each check sees what was posted since the last
  // one.
  std::vector<std::string> take() { return std::exchange(seen_, {}); }

 private:
  // The note's object is the child controller, matched by address to find its place. "?" means the
  // object is no child of this container, which makes the comparison fail visibly.
  void add(const char* what, const fnd::Notification& note) {
    const auto& children = display_.childViewControllers();
    std::string index = "?";
    for (std::size_t i = 0; i < children.size(); ++i) {
      if (children[i].get() == note.objectIdentity()) index = std::to_string(i);
    }
    seen_.push_back(std::string(what) + " " + index);
  }
  const TqnDisplayViewController& display_;
  fnd::NotificationCenter::Token tokens_[2] = {};
  std::vector<std::string> seen_;
};

class TitlePagingTest : public apptest::ShellFixture {
 protected:
  // Children go in before the container is shown, so the first layout already has each title.
  std::shared_ptr<ArticlePages> make(const std::vector<std::string>& titles) {
    auto display = std::make_shared<ArticlePages>();
    for (const auto& t : titles) display->addChildViewController(page(t));
    return display;
  }
  const std::shared_ptr<ui::CollectionView>& pages(const std::shared_ptr<ArticlePages>& display) {
    return display->contentScrollView();
  }
};

TEST_F(TitlePagingTest, TitlesThatFitShareTheRoomAndOthersScrollWithGapsOf20) {
  // Has to live while the containers are laid out: with real fonts the widths would depend on the
  // platform, and the exact margins below could not be written down.
  ui::ScopedTextMeasurer measurer;  // 15 points a character in the 15-point font
  struct Case {
    std::vector<std::string> titles;
    double margin;
  };
  // There is a gap before each title and one after the last, so n titles divide the spare room by
  // n + 1. A result under 20 becomes 20, and the bar then scrolls.
  const Case cases[] = {
      {{"语文", "数学", "英语"}, 57.5},                                // 90 in all: (320 - 90) / 4
      {{"全部文章", "热门文章", "最新文章", "精选美文", "优秀作文"}, 20},  // 300: 20 / 6 is below 20
      {std::vector<std::string>(10, "推荐文"), 20},                   // 450, wider than the screen
  };
  for (const auto& c : cases) {
    auto display = make(c.titles);
    showTabs({display});
    SCOPED_TRACE(c.titles.size());
    EXPECT_DOUBLE_EQ(display->titleMargin(), c.margin);
    const auto& labels = display->titleLabels();
    ASSERT_EQ(labels.size(), c.titles.size());
    // Right edge of the title before. Each title starts one margin after it: in the first case at
    // 57.5, 145 and 232.5, each 30 wide.
    double right = 0;
    for (std::size_t i = 0; i < labels.size(); ++i) {
      const double width = 15.0 * static_cast<double>(ui::utf16Length(c.titles[i]));
      EXPECT_EQ(labels[i]->frame(), (Rect{c.margin + right, 0, width, 44})) << i;
      EXPECT_EQ(labels[i]->text(), c.titles[i]);
      right = labels[i]->frame().maxX();
    }
    // The content ends with the last title; the closing gap is the inset. In the first case 262.5
    // + 57.5 fills the 320 exactly, in the second 400 + 20 is wider than the screen.
    EXPECT_EQ(display->titleScrollView()->contentSize().width, right);
    EXPECT_EQ(display->titleScrollView()->contentInset().right, c.margin);
  }
  // The bar under the own bar, the pages under it filling the rest of the screen.
  auto display = make({"语文", "数学"});
  showTabs({display});
  // 568 less the 64 above leaves 504, and the 44 of the title bar leaves 460 for the pages.
  EXPECT_EQ(display->contentView()->frame(), (Rect{0, 64, 320, 504}));
  EXPECT_EQ(static_cast<const ui::View&>(*display->titleScrollView()).frame(), (Rect{0, 0, 320, 44}));
  EXPECT_EQ(static_cast<const ui::View&>(*pages(display)).frame(), (Rect{0, 44, 320, 460}));
}

TEST_F(TitlePagingTest, TapsSettleOnAPageAndATapOnTheSelectedTitleRepeats) {
  auto display = make({"推荐", "美文", "作文"});
  display->setSelColor(ui::Color::hex(0xEE4545));
  // Created before showTabs so that the notes of the first appearance are not missed.
  Notes notes(*display);
  showTabs({display});
  // The first appearance selects title 0, which is also the last chosen: both notes.
  EXPECT_EQ(notes.take(), (std::vector<std::string>{"settle 0", "repeat 0"}));
  const auto& labels = display->titleLabels();
  EXPECT_EQ(labels[0]->textColor(), ui::Color::hex(0xEE4545));
  EXPECT_EQ(labels[1]->textColor(), ui::Color::black());
  const auto& line = display->underLine();
  EXPECT_EQ(line->frame().x(), labels[0]->frame().x());
  // 42 + 2 = 44: the underline sits on the bottom edge of the title bar.
  EXPECT_EQ(line->frame().y(), 42);
  EXPECT_EQ(line->frame().height(), 2);

  ASSERT_TRUE(d_.tap(labels[2]));
  EXPECT_EQ(notes.take(), (std::vector<std::string>{"settle 2"}));
  // Page 2 starts at 2 * 320. The pages are there right after the tap, while the underline still
  // needs time.
  EXPECT_EQ(pages(display)->contentOffset().x, 640);
  EXPECT_EQ(display->selIndex(), 2);
  EXPECT_EQ(labels[2]->textColor(), ui::Color::hex(0xEE4545));
  EXPECT_EQ(labels[0]->textColor(), ui::Color::black());
  d_.advance(std::chrono::milliseconds(300));  // the underline slides
  EXPECT_EQ(line->frame().x(), labels[2]->frame().x());
  EXPECT_EQ(line->frame().width(), labels[2]->frame().width());

  ASSERT_TRUE(d_.tap(labels[2]));
  // A tap on the chosen title still settles first and then adds the repeat, so a listener for
  // settling hears both kinds of tap.
  EXPECT_EQ(notes.take(), (std::vector<std::string>{"settle 2", "repeat 2"}));
  // The page shown is the child's view.
  d_.runUntilIdle();
  const auto child = display->childViewControllers()[2];
  EXPECT_TRUE(child->isViewLoaded());
  // A loaded view alone would not show that its page is on the screen.
  EXPECT_TRUE(ui::testing::Driver::isVisible(*child->view()));
}

TEST_F(TitlePagingTest, AnIndexChosenBeforeTheFirstAppearanceIsShownThen) {
  auto display = make({"推荐", "美文", "作文"});
  // Nothing is laid out yet, so the index is just kept for the first appearance. As 1 is not the
  // initial choice of 0, no repeat follows, unlike a first appearance without an index.
  display->setSelectIndex(1);
  Notes notes(*display);
  showTabs({display});
  EXPECT_EQ(notes.take(), (std::vector<std::string>{"settle 1"}));
  EXPECT_EQ(pages(display)->contentOffset().x, 320);
  display->setSelectIndex(0);  // later: at once
  // No repeat here either: the first appearance made 1 the last chosen title.
  EXPECT_EQ(notes.take(), (std::vector<std::string>{"settle 0"}));
  display->setSelectIndex(7);  // no such title: kept, nothing shown
  EXPECT_EQ(notes.take(), (std::vector<std::string>{}));
  EXPECT_EQ(pages(display)->contentOffset().x, 0);
}

TEST_F(TitlePagingTest, ASwipeSnapsToTheNearerPage) {
  auto display = make({"推荐", "美文", "作文"});
  Notes notes(*display);
  showTabs({display});
  // Drops the notes of the first appearance, so the checks below count swipes alone.
  notes.take();
  const auto& scroller = pages(display);
  // The finger rests for 150 ms before it lifts, so no speed is left to carry the page on and the
  // distance alone decides.
  const ui::testing::Stroke rested{.steps = 10, .duration = fnd::Duration{200}, .holdAfter = fnd::Duration{150}};
  // Released 40 % past the first page's edge: back; 60 %: on to the next.
  d_.drag({250, 300}, {250 - 128, 300}, rested);
  d_.advance(std::chrono::milliseconds(600));
  EXPECT_EQ(scroller->contentOffset().x, 0);
  // Going back to the page it came from counts as settling as well.
  EXPECT_EQ(notes.take(), (std::vector<std::string>{"settle 0"}));
  d_.drag({250, 300}, {250 - 192, 300}, rested);
  d_.advance(std::chrono::milliseconds(600));
  EXPECT_EQ(scroller->contentOffset().x, 320);
  EXPECT_EQ(notes.take(), (std::vector<std::string>{"settle 1"}));  // a swipe never repeats
  EXPECT_EQ(display->titleLabels()[1]->textColor(), ui::Color::black());
  EXPECT_EQ(display->selIndex(), 0);  // only taps change it

  // Pages that stopped between two boundaries are moved by the container itself.
  struct Case {
    double stoppedAt;
    double settlesAt;
    const char* note;
  };
  // Half a page is the border: 448 / 320 = 1.4 goes back to page 1, 512 / 320 = 1.6 goes on to
  // page 2, and 640 is already a boundary, so nothing has to move.
  const Case cases[] = {{320 + 128, 320, "settle 1"}, {320 + 192, 640, "settle 2"}, {640, 640, "settle 2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stoppedAt);
    scroller->setContentOffset({c.stoppedAt, 0});
    // Called by hand, because setting an offset from code involves no deceleration that would end.
    display->scrollViewDidEndDecelerating(*scroller);
    // The flag is up just while the container still has to move the pages. The note does not wait
    // for that: it is checked before time advances.
    EXPECT_EQ(display->isAniming(), c.stoppedAt != c.settlesAt);
    EXPECT_EQ(notes.take(), (std::vector<std::string>{c.note}));
    // Read before the clock moves on, so that the comparison below covers the whole snap.
    const double lastSeen = display->lastOffsetX();
    d_.advance(std::chrono::milliseconds(400));
    EXPECT_FALSE(display->isAniming());
    EXPECT_EQ(scroller->contentOffset().x, c.settlesAt);
    if (c.stoppedAt != c.settlesAt) {
      EXPECT_EQ(display->lastOffsetX(), lastSeen);  // not while it snaps
    }
  }
}

TEST_F(TitlePagingTest, AnUntitledChildIsAProgrammingError) {
  auto display = make({"推荐", ""});
  try {
    // Starts the appearance directly, so the exception reaches this test without a window or tab
    // bar in between.
    display->beginAppearanceTransition(true, false);  // the first appearance measures the titles
    FAIL() << "no exception";
  } catch (const TqnDisplayViewControllerException& e) {
    EXPECT_EQ(e.name(), "TqnDisplayViewControllerException");
    EXPECT_EQ(e.reason(), "没有设置Controller.title属性,应该把子标题保存到对应子控制器中");
  }
  // Measuring again meets the same empty title, so the earlier failure does not count as done.
  EXPECT_THROW(display->refreshDisplay(), TqnDisplayViewControllerException);

  // Titled, refreshDisplay rebuilds the bar; with no children it leaves the old titles.
  auto titled = make({"推荐", "美文"});
  showTabs({titled});
  // Joins after the bar was built with two titles, so refreshDisplay has to measure and place all
  // three again.
  titled->addChildViewController(page("作文"));
  titled->refreshDisplay();
  ASSERT_EQ(titled->titleLabels().size(), 3u);
  EXPECT_EQ(titled->titleLabels()[2]->text(), "作文");
  // The count shows that the old labels were taken out: had they stayed, two more subviews would
  // be in the bar.
  EXPECT_EQ(titled->titleScrollView()->subviews().size(), 4u);  // three titles and the underline
  auto empty = std::make_shared<ArticlePages>();
  // Without children there is nothing to measure, and this must not throw.
  empty->refreshDisplay();
  EXPECT_TRUE(empty->titleLabels().empty());
}

TEST_F(TitlePagingTest, TheTitleEffectReplacesTheLookOnce) {
  auto display = make({"推荐", "美文"});
  int runs = 0;
  display->setUpTitleEffect([&](std::optional<ui::Color>& bar, std::optional<ui::Color>& normal,
                                std::optional<ui::Color>& selected, std::optional<ui::Font>& font, double& height) {
    ++runs;
    // The places for colours and font arrive empty and the height arrives as 44, so a block sets
    // what it wants and leaves the rest.
    EXPECT_FALSE(bar || normal || selected || font);
    EXPECT_EQ(height, 44);
    normal = ui::Color::hex(0x333333);
    selected = ui::Color::hex(0xEE4545);
    font = ui::Font::systemFont(14);
    height = 40;
  });
  // The block has run by the time setUpTitleEffect returns, before the container is shown, so the
  // first layout uses its values.
  EXPECT_EQ(runs, 1);
  showTabs({display});
  EXPECT_EQ(display->titleLabels()[0]->textColor(), ui::Color::hex(0xEE4545));
  EXPECT_EQ(display->titleLabels()[1]->textColor(), ui::Color::hex(0x333333));
  EXPECT_EQ(display->titleLabels()[1]->font().pointSize(), 14);
  // The height set by the block reaches the labels, in place of the 44 it was given.
  EXPECT_EQ(display->titleLabels()[1]->frame().height(), 40);
  EXPECT_EQ(display->titleScrollView()->backgroundColor(), ui::Color::white());  // left empty: the default

  // A block that leaves every place empty brings the defaults back.
  display->setUpTitleEffect([](auto&, auto&, auto&, auto&, double&) {});
  // The colour 0x333333 and the size 14 from the first block must not linger. The selected colour
  // has no default, so it goes back to empty.
  EXPECT_EQ(display->norColor(), ui::Color::black());
  EXPECT_EQ(display->titleFont().pointSize(), 15);
  EXPECT_FALSE(display->selColor());
}

TEST_F(TitlePagingTest, Screenshot) {
  signInAs("小舟同学");
  auto display = std::make_shared<ArticlePages>();
  const char* categories[] = {"推荐", "美文", "作文", "故事", "笑话", "科普"};
  const char* lines[] = {"春天里的第一场雨", "我的好朋友小舟", "一次难忘的秋游", "妈妈的手", "星空下的约定"};
  for (int i = 0; i < 6; ++i) {
    auto child = page(categories[i]);
    // Asking for the view loads it, so it can be filled before the container shows it.
    auto v = child->view();
    v->setBackgroundColor(ui::Color::white());
    for (int row = 0; row < 5; ++row) {
      auto label = std::make_shared<ui::Label>(Rect{15, 15 + row * 56.0, 290, 24});
      // Each page starts one line further on, so neighbouring pages differ: page 1 begins with the
      // second line and ends, wrapped round, with the first.
      label->setText(std::string(categories[i]) + " · " + lines[(row + i) % 5]);
      label->setFont(ui::Font::systemFont(16));
      label->setTextColor(ui::Color::hex(0x333333));
      v->addSubview(label);
      // Rows are 56 apart: in the first, the label covers 15 to 39 and the rule lies at 55, 16
      // above the next label.
      auto rule = std::make_shared<ui::View>(Rect{15, 55 + row * 56.0, 305, 0.5});
      rule->setBackgroundColor(ui::Color::hex(0xE5E5E5));
      v->addSubview(rule);
    }
    display->addChildViewController(child);
  }
  // The bar colour and height are left alone, so the picture shows them at their defaults.
  display->setUpTitleEffect([](auto&, std::optional<ui::Color>& normal, std::optional<ui::Color>& selected,
                               std::optional<ui::Font>& font, double&) {
    normal = ui::Color::hex(0x333333);
    selected = ui::Color::hex(0xEE4545);
    font = ui::Font::systemFont(14);
  });
  KPTabBarController::initialize();
  display->tabBarItem().title = "放松";
  display->tabBarItem().image = ui::Image::named("tabbar_relax_red");
  showTabs({display});
  ASSERT_TRUE(d_.tap(display->titleLabels()[1]));
  // Time for the underline to reach the second title, which another test finds done after 300 ms;
  // the picture would otherwise catch it on the way.
  d_.advance(std::chrono::milliseconds(400));
  apptest::saveScreenshot(d_, "title-paging");
}

}  // namespace
