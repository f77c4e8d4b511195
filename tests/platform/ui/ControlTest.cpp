#include <gtest/gtest.h>

#include <map>

#include "platform/ui/Control.h"
#include "tests/platform/ui/TouchFixture.h"

namespace control_test {

using namespace touchtest;
using ui::ControlEvent;
using ui::Point;
using ui::Rect;
using Log = std::vector<std::string>;

const std::map<ControlEvent, std::string> kEventNames = {
    {ControlEvent::TouchDown, "down"},          {ControlEvent::TouchDownRepeat, "repeat"},
    {ControlEvent::TouchDragInside, "inside"},  {ControlEvent::TouchDragOutside, "outside"},
    {ControlEvent::TouchDragEnter, "enter"},    {ControlEvent::TouchDragExit, "exit"},
    {ControlEvent::TouchUpInside, "up-inside"}, {ControlEvent::TouchUpOutside, "up-outside"},
    {ControlEvent::TouchCancel, "cancel"},      {ControlEvent::ValueChanged, "changed"},
};

class ControlTest : public testing::Test {
 protected:
  ControlTest() {
    parent_ = std::make_shared<Recorder>(Rect{0, 0, 320, 400}, 1, log_);
    fingers_.window()->addSubview(parent_);
    control_ = std::make_shared<ui::Control>(Rect{100, 100, 100, 44});
    parent_->addSubview(control_);
    for (const auto& [event, label] : kEventNames) {
      control_->addTarget([log = log_, label = label](ui::Control&) { log->push_back(label); }, event);
    }
  }

  Fingers fingers_;
  std::shared_ptr<Log> log_ = std::make_shared<Log>();
  std::shared_ptr<Recorder> parent_;
  std::shared_ptr<ui::Control> control_;
};

TEST_F(ControlTest, TrackingFollowsTheFingerWithTheSlop) {
  struct Case {
    const char* name;
    std::vector<Point> moves;       // the finger goes down at (110, 110) and lifts at the last point
    std::vector<bool> highlighted;  // after each move
    Log expected;
  };
  // Inside means within 70 points of the bounds (100..200 x 100..144).
  const Case cases[] = {
      {"tap", {}, {}, {"down", "up-inside"}},
      {"slid off but within the slop", {{260, 110}}, {true}, {"down", "inside", "up-inside"}},
      {"at the slop's far edge", {{270, 110}}, {false}, {"down", "exit", "outside", "up-outside"}},
      {"dragged away", {{110, 300}}, {false}, {"down", "exit", "outside", "up-outside"}},
      {"out and back",
       {{110, 300}, {150, 120}},
       {false, true},
       {"down", "exit", "outside", "enter", "inside", "up-inside"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log_->clear();
    fingers_.wait(1s);
    fingers_.down({110, 110});
    EXPECT_TRUE(control_->isHighlighted());
    EXPECT_TRUE(control_->isTracking());
    Point last{110, 110};
    for (std::size_t i = 0; i < c.moves.size(); ++i) {
      fingers_.move(c.moves[i]);
      EXPECT_EQ(control_->isHighlighted(), c.highlighted[i]) << i;
      last = c.moves[i];
    }
    fingers_.up(last);
    EXPECT_FALSE(control_->isHighlighted());
    EXPECT_FALSE(control_->isTracking());
    EXPECT_EQ(*log_, c.expected);
  }
}

TEST_F(ControlTest, QuickSecondTapRepeatsTouchDown) {
  fingers_.tap({110, 110});
  fingers_.wait(100ms);
  fingers_.tap({112, 112});
  EXPECT_EQ(*log_, (Log{"down", "up-inside", "down", "repeat", "up-inside"}));
}

TEST_F(ControlTest, DisabledControlPassesTouchesOnAndSendsNothing) {
  control_->setEnabled(false);
  EXPECT_EQ(control_->state(), ui::ControlState::Disabled);
  fingers_.tap({110, 110});
  EXPECT_EQ(*log_, (Log{"began 1", "ended 1"}));

  // Disabled while the finger is down: the touch is dropped without events.
  control_->setEnabled(true);
  log_->clear();
  fingers_.wait(1s);
  fingers_.down({110, 110});
  control_->setEnabled(false);
  EXPECT_FALSE(control_->isHighlighted());
  fingers_.move({120, 110});
  fingers_.up({120, 110});
  EXPECT_EQ(*log_, (Log{"down"}));
}

TEST_F(ControlTest, TargetsAndSendActions) {
  auto control = std::make_shared<ui::Control>();
  Log log;
  auto both = control->addTarget([&](ui::Control&) { log.push_back("both"); },
                                 ControlEvent::TouchUpInside | ControlEvent::ValueChanged);
  ui::Control::TargetId selfRemoving = 0;
  selfRemoving = control->addTarget(
      [&](ui::Control& c) {
        log.push_back("once");
        c.removeTarget(selfRemoving);
      },
      ControlEvent::ValueChanged);
  EXPECT_EQ(control->allControlEvents(), ControlEvent::TouchUpInside | ControlEvent::ValueChanged);

  control->sendActions(ControlEvent::ValueChanged | ControlEvent::TouchUpInside);  // one call per target
  control->sendActions(ControlEvent::ValueChanged);
  EXPECT_EQ(log, (Log{"both", "once", "both"}));

  log.clear();
  control->removeTarget(both, ControlEvent::ValueChanged);
  control->sendActions(ControlEvent::ValueChanged);
  control->sendActions(ControlEvent::TouchUpInside);
  EXPECT_EQ(log, (Log{"both"}));
  control->removeTarget(both);
  EXPECT_EQ(control->allControlEvents(), ControlEvent::None);
}

TEST_F(ControlTest, StatesCombine) {
  using S = ui::ControlState;
  control_->setSelected(true);
  fingers_.down({110, 110});
  EXPECT_EQ(control_->state(), S::Selected | S::Highlighted);
  fingers_.up({110, 110});
  EXPECT_EQ(control_->state(), S::Selected);
}

}  // namespace control_test
