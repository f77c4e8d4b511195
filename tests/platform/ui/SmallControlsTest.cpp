/*
 * Drives a segmented control, a switch, a progress bar and a page control, mostly with simulated
 * touches, and checks the state they end in. The touch tests put a control in the window of
 * fingers_, attach a counter with countChanges, and compare it after taps and after setters,
 * because a change made in code must not be reported. The counter runs on through a test, so later
 * totals include earlier taps.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/PageControl.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Switch.h"
#include "tests/platform/ui/TouchFixture.h"

namespace small_controls_test {

using namespace touchtest;
using ui::ControlEvent;
using ui::Rect;

// The handler and the test share ownership of the counter, so it stays valid whichever of them
// goes first.
template <class C>
std::shared_ptr<int> countChanges(C& control) {
  auto count = std::make_shared<int>(0);
  control.addTarget([count](ui::Control&) { ++*count; }, ControlEvent::ValueChanged);
  return count;
}

class SmallControlsTest : public testing::Test {
 protected:
  Fingers fingers_;
};

TEST_F(SmallControlsTest, SegmentedControlSelectsTheTappedSegment) {
  auto modes = std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"横屏", "竖屏"});
  modes->setFrame({0, 0, 200, 29});
  fingers_.window()->addSubview(modes);
  auto changes = countChanges(*modes);
  EXPECT_EQ(modes->selectedSegmentIndex(), ui::SegmentedControl::kNoSegment);

  modes->setSelectedSegmentIndex(0);  // in code: no event
  // Two segments share 200 points, so x = 150 falls in the second and x = 50 in the first.
  fingers_.tap({150, 10});
  EXPECT_EQ(modes->selectedSegmentIndex(), 1);
  fingers_.wait(1s);
  fingers_.tap({150, 10});  // already selected
  EXPECT_EQ(*changes, 1);

  // The lift decides, and only inside a segment.
  fingers_.down({150, 10});
  EXPECT_EQ(modes->highlightedSegmentIndex(), 1);
  fingers_.move({50, 10});
  EXPECT_EQ(modes->highlightedSegmentIndex(), 0);
  fingers_.up({50, 10});
  EXPECT_EQ(modes->selectedSegmentIndex(), 0);
  fingers_.wait(1s);
  fingers_.down({150, 10});
  fingers_.move({150, 60});  // within the slop but off the segments
  fingers_.up({150, 60});
  EXPECT_EQ(modes->selectedSegmentIndex(), 0);
  // One change from the first tap and one from the slide to segment 0; the lift below the frame
  // added none.
  EXPECT_EQ(*changes, 2);

  modes->setEnabledForSegment(false, 1);
  fingers_.wait(1s);
  fingers_.tap({150, 10});
  EXPECT_EQ(modes->selectedSegmentIndex(), 0);

  modes->insertSegment("中", 0);
  EXPECT_EQ(modes->titleForSegment(1), "横屏");
  EXPECT_EQ(modes->selectedSegmentIndex(), 1);  // still the same segment
  // Index 1 is the selected segment here, and removing it clears the selection instead of passing
  // it to a neighbour.
  modes->removeSegment(1);
  EXPECT_EQ(modes->selectedSegmentIndex(), ui::SegmentedControl::kNoSegment);
  modes->setSelectedSegmentIndex(7);
  EXPECT_EQ(modes->selectedSegmentIndex(), ui::SegmentedControl::kNoSegment);

  modes->setMomentary(true);
  *changes = 0;
  fingers_.wait(1s);
  // A momentary control keeps no selection, so the second tap on the same segment counts as a
  // change again.
  fingers_.tap({10, 10});
  fingers_.wait(1s);
  fingers_.tap({10, 10});
  EXPECT_EQ(*changes, 2);
  EXPECT_EQ(modes->selectedSegmentIndex(), ui::SegmentedControl::kNoSegment);
}

TEST_F(SmallControlsTest, SwitchFlipsOnATap) {
  auto toggle = std::make_shared<ui::Switch>(Rect{10, 10, 100, 100});
  EXPECT_EQ(toggle->frame(), (Rect{10, 10, 51, 31}));
  fingers_.window()->addSubview(toggle);
  auto changes = countChanges(*toggle);
  fingers_.tap({20, 20});
  EXPECT_TRUE(toggle->isOn());
  toggle->setOn(false, true);
  EXPECT_FALSE(toggle->isOn());
  EXPECT_EQ(*changes, 1);
  fingers_.drag({20, 20}, {300, 300});  // lifted far away: no change
  EXPECT_FALSE(toggle->isOn());
}

TEST_F(SmallControlsTest, ProgressIsClamped) {
  ui::ProgressView bar({0, 0, 200, 2});
  struct Case {
    double set, expected;
  };
  // NaN compares false with both ends of the range, so a plain clamp could let it through; it has
  // to become 0.
  for (auto [set, expected] : {Case{0.25, 0.25}, Case{-0.5, 0}, Case{1.5, 1}, Case{std::nan(""), 0}}) {
    bar.setProgress(set);
    EXPECT_EQ(bar.progress(), expected) << set;
    EXPECT_EQ(bar.progressRect(), (Rect{0, 0, 200 * expected, 2}));
  }
  EXPECT_EQ(bar.sizeThatFits({150, 40}), (ui::Size{150, 2}));
}

TEST_F(SmallControlsTest, PageControlStepsOnePageTowardsTheTap) {
  auto dots = std::make_shared<ui::PageControl>(Rect{0, 0, 320, 37});
  dots->setNumberOfPages(5);
  dots->setCurrentPage(2);
  fingers_.window()->addSubview(dots);
  auto changes = countChanges(*dots);
  // Dot 2 of five sits in the centre: 160 - 3.5 = 156.5 across and (37 - 7) / 2 = 15 down.
  EXPECT_EQ(dots->rectForIndicator(2), (Rect{156.5, 15, 7, 7}));  // the middle dot, centred

  fingers_.tap({300, 20});
  EXPECT_EQ(dots->currentPage(), 3);
  fingers_.wait(1s);
  fingers_.tap({10, 20});
  fingers_.wait(1s);
  fingers_.tap({10, 20});
  EXPECT_EQ(dots->currentPage(), 1);
  EXPECT_EQ(*changes, 3);

  dots->setCurrentPage(0);
  fingers_.wait(1s);
  fingers_.tap({10, 20});  // nothing before the first page
  EXPECT_EQ(*changes, 3);

  dots->setCurrentPage(4);
  // Page 4 no longer exists, so the current page falls back to the last one left, 1.
  dots->setNumberOfPages(2);
  EXPECT_EQ(dots->currentPage(), 1);
  dots->setNumberOfPages(1);
  EXPECT_TRUE(dots->showsIndicators());
  dots->setHidesForSinglePage(true);
  EXPECT_FALSE(dots->showsIndicators());
  // Three dots of 7 points take 21, and the two gaps between them the other 18, 9 each.
  EXPECT_EQ(ui::PageControl::sizeForNumberOfPages(3), (ui::Size{39, 37}));
}

}  // namespace small_controls_test
