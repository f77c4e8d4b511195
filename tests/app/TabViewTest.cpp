/*
 * Checks how a strip of tabs lays itself out, selects a tab and tells its delegate. The fixture
 * puts the strip 64 points down a page 320 wide and attaches a delegate that records the indexes
 * it is told. A test then sets titles and show flags, which build the tabs, and drives them by
 * touch or by setSelectedIndex. Order matters: flags, a stored index or the automatic selection
 * set before the titles decide what the first build selects. Building can itself tell the
 * delegate, so some tests clear the record before they count.
 */
#include <gtest/gtest.h>

#include "app/views/RVX_TabView.h"
#include "tests/app/ShellFixture.h"

namespace {

using namespace std::chrono_literals;
using ui::Rect;
using ui::testing::byText;

class Listener : public RVX_TabViewDelegate {
 public:
  // Keeps repeats and order, so a test can tell one call from two for the same tab.
  void tabView(RVX_TabView&, long index) override { told.push_back(index); }
  std::vector<long> told;
};

class TabViewTest : public apptest::ShellFixture {
 protected:
  // The delegate is attached before there are titles, so the index told during the first build is
  // recorded too.
  TabViewTest() {
    strip_->setDelegate(listener_);
    auto page = std::make_shared<ui::View>(Rect{0, 0, 320, 568});
    page->setBackgroundColor(ui::Color::hex(0xF7F7F7));
    page->addSubview(strip_);
    d_.show(page);
  }

  // A tag is the title's place in the full list, not among the tabs shown: the flags {true, false,
  // true} give 0 and 2.
  std::vector<long> tags() const {
    std::vector<long> out;
    for (const auto& button : strip_->buttons()) out.push_back(button->tag());
    return out;
  }
  // -1 means that no button is selected. This can differ from selectedIndex(), which keeps its
  // number even when no tab has it.
  long selectedTag() const { return strip_->selectedBtn() ? strip_->selectedBtn()->tag() : -1; }

  const std::vector<std::string> stages_{"小学", "初中", "高中"};
  std::shared_ptr<RVX_TabView> strip_ =
      std::make_shared<RVX_TabView>(Rect{0, 64, 320, RVX_TabView::viewHeight()});
  std::shared_ptr<Listener> listener_ = std::make_shared<Listener>();
};

TEST_F(TabViewTest, TabsShareTheWidthLessTheHairlines) {
  strip_->setDataSource(stages_);
  // Width of one hairline. Three tabs have two between them, so they share 320 - 1 = 319 points.
  const double p = 0.5;
  const double b = (320 - 2 * p) / 3;  // 106.33
  ASSERT_EQ(strip_->buttons().size(), 3u);
  EXPECT_EQ(tags(), (std::vector<long>{0, 1, 2}));
  // Each tab starts one tab and one hairline after the one before: 106.3333 + 0.5 = 106.8333, and
  // twice that is 213.6667. The literals are rounded, hence the wider tolerance than for the
  // width.
  const double xs[] = {0, 106.8333333, 213.6666667};
  for (std::size_t i = 0; i < 3; ++i) {
    const Rect frame = strip_->buttons()[i]->frame();
    EXPECT_NEAR(frame.x(), xs[i], 1e-6);
    EXPECT_NEAR(frame.width(), b, 1e-9);
    EXPECT_EQ(frame.height(), 38);
  }
  ASSERT_EQ(strip_->separators().size(), 2u);
  // The second hairline follows two tabs and the first hairline: 212.6667 + 0.5 = 213.1667. Its 40
  // points of height cover the 38 of a tab and the 2 of the red line.
  EXPECT_NEAR(strip_->separators()[1]->frame().x(), 2 * b + p, 1e-9);
  EXPECT_EQ(strip_->separators()[1]->frame().size, (ui::Size{p, 40}));
  // A hidden hairline keeps its half point in the layout, as the start of the second tab shows.
  EXPECT_TRUE(strip_->separators()[0]->isHidden());
  // The first tab is chosen by itself and the screen told.
  EXPECT_EQ(listener_->told, (std::vector<long>{0}));
  const auto line = strip_->redLine();
  EXPECT_FALSE(line->isHidden());
  EXPECT_NEAR(line->frame().width(), b, 1e-9);
  EXPECT_EQ(line->frame().y(), 38);
  EXPECT_EQ(line->frame().height(), 2);
  EXPECT_EQ(strip_->buttons()[0]->currentTitleColor(), ui::Color::rgb(1, 51 / 255.0, 58 / 255.0));
  EXPECT_EQ(strip_->buttons()[1]->currentTitleColor(), ui::Color::rgb(57 / 255.0, 57 / 255.0, 57 / 255.0));
  EXPECT_EQ(strip_->buttons()[1]->titleLabel()->font().pointSize(), 15);
}

TEST_F(TabViewTest, ShowFlagsLeaveTitlesOutAndTabsKeepTheirTitlesIndex) {
  strip_->setShowDataSource(std::vector<bool>{true, false, true});
  strip_->setDataSource(stages_);
  EXPECT_EQ(tags(), (std::vector<long>{0, 2}));
  EXPECT_EQ(strip_->firstIndex(), 0);
  EXPECT_FALSE(d_.isShown(byText("初中")));
  EXPECT_TRUE(d_.tap(byText("高中")));
  // The 0 comes from the automatic selection during the build, the 2 from the tap.
  EXPECT_EQ(listener_->told, (std::vector<long>{0, 2}));
  EXPECT_EQ(strip_->selectedIndex(), 2);
  EXPECT_NEAR(strip_->redLine()->frame().x(), 160.25, 1e-9);  // (320 - 0.5) / 2 + 0.5

  strip_->setShowDataSource(std::vector<bool>{false, true, true});  // rebuilds, keeps 2
  EXPECT_EQ(strip_->firstIndex(), 1);
  // The remembered 2 wins over the first tab shown, which is now 1.
  EXPECT_EQ(selectedTag(), 2);
}

TEST_F(TabViewTest, ATabReactsOnTouchDownAndTheSelectedOneIgnoresTaps) {
  strip_->setDataSource(stages_);
  listener_->told.clear();
  // Touches are given in window coordinates, and the strip does not start at the window's top.
  const ui::Point second = ui::testing::Driver::frameInWindow(*strip_->buttons()[1]).center();
  d_.touchDown(second);
  EXPECT_EQ(listener_->told, (std::vector<long>{1}));   // before the finger lifts
  EXPECT_FALSE(strip_->buttons()[1]->isHighlighted());  // and never looks pressed
  d_.touchUp(second);
  EXPECT_TRUE(d_.tap(byText("初中")));  // the selected one
  EXPECT_EQ(listener_->told, (std::vector<long>{1}));
}

TEST_F(TabViewTest, SetSelectedIndexTellsEvenForTheSelectedTab) {
  strip_->setShowDataSource(std::vector<bool>{true, false, true});
  strip_->setDataSource(stages_);
  listener_->told.clear();
  strip_->setSelectedIndex(0);  // already selected: told all the same
  EXPECT_EQ(listener_->told, (std::vector<long>{0}));
  strip_->setSelectedIndex(2);
  EXPECT_EQ(listener_->told, (std::vector<long>{0, 2}));
  EXPECT_NEAR(strip_->redLine()->frame().x(), 160.25, 1e-9);  // at once
  EXPECT_FALSE(strip_->buttons()[0]->isSelected());

  struct Case {
    long index;
    const char* what;
  };
  // With three titles, 1 is a valid title that the flags hide, while 3 and -1 lie outside 0 to 2.
  // In each case the tab selected before stays selected.
  for (const Case& c : {Case{1, "a title without a tab"}, Case{3, "past the titles"}, Case{-1, "negative"}}) {
    strip_->setSelectedIndex(c.index);
    EXPECT_EQ(strip_->selectedIndex(), c.index) << c.what;  // only stored
    EXPECT_EQ(selectedTag(), 2) << c.what;
  }
  EXPECT_EQ(listener_->told, (std::vector<long>{0, 2}));
}

TEST_F(TabViewTest, RebuildingReselectsTheRememberedTabWhileItIsShown) {
  strip_->setSelectedIndex(2);  // before any titles: stored
  strip_->setDataSource(stages_);
  EXPECT_EQ(selectedTag(), 2);
  // A single entry: the stored index replaces the automatic choice of tab 0, which would have been
  // told as well.
  EXPECT_EQ(listener_->told, (std::vector<long>{2}));

  strip_->setShowDataSource(std::vector<bool>{true, true, false});
  EXPECT_EQ(selectedTag(), -1);  // its tab is gone: nothing selected
  EXPECT_TRUE(strip_->redLine()->isHidden());
  EXPECT_EQ(strip_->selectedIndex(), 2);
  // Without flags each title has a tab again, and the index kept meanwhile finds its button.
  strip_->setShowDataSource(std::nullopt);
  EXPECT_EQ(selectedTag(), 2);

  strip_->setDataSource({});  // an empty list leaves the tabs
  EXPECT_EQ(strip_->buttons().size(), 3u);
  EXPECT_TRUE(d_.isShown(byText("小学")));
}

TEST_F(TabViewTest, WithoutAutoSelectionNothingIsChosen) {
  // Has to come before the titles, because building the tabs is what selects the first one.
  strip_->setAutoSelected(false);
  strip_->setDataSource(stages_);
  EXPECT_EQ(selectedTag(), -1);
  EXPECT_TRUE(strip_->redLine()->isHidden());
  EXPECT_TRUE(listener_->told.empty());
  EXPECT_TRUE(d_.tap(byText("高中")));
  EXPECT_FALSE(strip_->redLine()->isHidden());
  EXPECT_EQ(listener_->told, (std::vector<long>{2}));
}

TEST_F(TabViewTest, Screenshot) {
  auto title = std::make_shared<ui::Label>(Rect{0, 20, 320, 44});
  title->setText("教材版本设置");
  title->setFont(ui::Font::systemFont(18));
  title->setTextAlignment(ui::TextAlignment::Center);
  // The strip's superview is the page made in the constructor, so the title becomes its sibling
  // above it.
  strip_->superview()->addSubview(title);
  strip_->setDataSource(stages_);
  EXPECT_TRUE(d_.tap(byText("初中")));
  d_.advance(200ms);
  // The line covers 38 to 40 inside the strip, so 39 falls within it, and x = 160 is the centre of
  // the middle tab.
  EXPECT_EQ(d_.colorAt({160, 64 + 39}),
            ui::Color::rgb(1, 51 / 255.0, 58 / 255.0));  // the line under the middle tab
  apptest::saveScreenshot(d_, "rvx-tab-view");
}

}  // namespace
