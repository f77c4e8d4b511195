#include <gtest/gtest.h>

#include <functional>
#include <numbers>

#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizer.h"
#include "tests/platform/ui/TouchFixture.h"

namespace gesture_test {

using namespace touchtest;
using ui::GestureRecognizer;
using ui::Point;
using ui::Rect;
using State = GestureRecognizer::State;
using Log = std::vector<std::string>;

const char* name(State s) {
  switch (s) {
    case State::Possible:
      return "possible";
    case State::Began:
      return "began";
    case State::Changed:
      return "changed";
    case State::Ended:
      return "ended";
    case State::Cancelled:
      return "cancelled";
    case State::Failed:
      return "failed";
  }
  return "?";
}

// Makes a recogniser whose actions append "<label> <state>" to the log.
template <class R>
std::shared_ptr<R> make(const std::shared_ptr<Log>& log, const std::string& label) {
  return std::make_shared<R>(
      [log, label](GestureRecognizer& g) { log->push_back(label + " " + name(g.state())); });
}

struct Delegate : ui::GestureRecognizerDelegate {
  std::function<bool(const ui::Touch&)> receive = [](const ui::Touch&) { return true; };
  bool together = false;
  bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, const ui::Touch& touch) override {
    return receive(touch);
  }
  bool gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) override {
    return together;
  }
};

class GestureTest : public testing::Test {
 protected:
  GestureTest() {
    // A full-screen backdrop (tag 1) holding a panel (tag 2, 0..300 x 100..400).
    backdrop_ = std::make_shared<Recorder>(Rect{0, 0, 320, 568}, 1, log_);
    panel_ = std::make_shared<Recorder>(Rect{0, 100, 300, 300}, 2, log_);
    backdrop_->addSubview(panel_);
    fingers_.window()->addSubview(backdrop_);
  }

  std::shared_ptr<ui::Control> addControl(const Rect& frame) {
    auto control = std::make_shared<ui::Control>(frame);
    control->addTarget([log = log_](ui::Control&) { log->push_back("control up-inside"); },
                       ui::ControlEvent::TouchUpInside);
    control->addTarget([log = log_](ui::Control&) { log->push_back("control cancel"); },
                       ui::ControlEvent::TouchCancel);
    panel_->addSubview(control);
    return control;
  }

  Fingers fingers_;
  std::shared_ptr<Log> log_ = std::make_shared<Log>();
  std::shared_ptr<Recorder> backdrop_;
  std::shared_ptr<Recorder> panel_;
};

TEST_F(GestureTest, ControlBeatsASingleTapOnAnAncestor) {
  struct Case {
    const char* name;
    int taps;
    int fingers;
    bool onControl;  // recogniser attached to the control itself rather than the backdrop
    bool enabled;
    bool badge;  // a touchable view inside the control, under the finger
    Point at;    // panel coordinates start at y 100; the control is at (50, 150, 100, 44)
    Log expected;
  };
  const Case cases[] = {
      {"single tap on the control", 1, 1, false, true, false, {60, 160}, {"control up-inside"}},
      {"single tap on a badge on the control", 1, 1, false, true, true, {60, 160}, {"control up-inside"}},
      {"single tap beside the control", 1, 1, false, true, false, {20, 300}, {"tap ended"}},
      {"disabled control", 1, 1, false, false, false, {60, 160}, {"tap ended"}},
      {"the control's own recogniser", 1, 1, true, true, false, {60, 160}, {"control cancel", "tap ended"}},
      {"double tap on the ancestor", 2, 1, false, true, false, {60, 160}, {"control cancel", "tap ended"}},
      {"two-finger tap on the ancestor",
       1,
       2,
       false,
       true,
       false,
       {60, 160},
       {"control cancel", "tap ended"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto control = addControl({50, 50, 100, 44});
    control->setEnabled(c.enabled);
    if (c.badge) control->addSubview(std::make_shared<ui::View>(Rect{0, 0, 20, 20}));
    auto tap = make<ui::TapGestureRecognizer>(log_, "tap");
    tap->setNumberOfTapsRequired(c.taps);
    tap->setNumberOfTouchesRequired(c.fingers);
    (c.onControl ? std::static_pointer_cast<ui::View>(control)
                 : std::static_pointer_cast<ui::View>(backdrop_))
        ->addGestureRecognizer(tap);
    log_->clear();
    for (int i = 0; i < c.taps; ++i) {
      if (c.fingers == 2) {
        fingers_.window()->sendTouches(ui::TouchPhase::Began, {{1, c.at}, {2, {c.at.x + 5, c.at.y}}});
        fingers_.window()->sendTouches(ui::TouchPhase::Ended, {{1, c.at}, {2, {c.at.x + 5, c.at.y}}});
      } else {
        fingers_.tap(c.at);
      }
    }
    fingers_.wait(1s);
    // The recorders' own lines are not the point here.
    std::erase_if(*log_,
                  [](const std::string& l) { return l.rfind("control", 0) != 0 && l.rfind("tap", 0) != 0; });
    EXPECT_EQ(*log_, c.expected);
    backdrop_->removeGestureRecognizer(tap);
    control->removeGestureRecognizer(tap);
    control->removeFromSuperview();
    fingers_.wait(1s);
  }
}

TEST_F(GestureTest, DelegateRefusesTouchesByTheTouchedView) {
  // Only taps that land on the page itself count; the bar on top keeps its touches.
  auto page = std::make_shared<Recorder>(Rect{0, 0, 300, 300}, 3, log_);
  auto bar = std::make_shared<Recorder>(Rect{0, 0, 300, 44}, 4, log_);
  panel_->addSubview(page);
  panel_->addSubview(bar);
  auto delegate = std::make_shared<Delegate>();
  delegate->receive = [page](const ui::Touch& touch) { return touch.view() == page; };
  auto tap = make<ui::TapGestureRecognizer>(log_, "tap");
  tap->setDelegate(delegate);
  panel_->addGestureRecognizer(tap);

  fingers_.tap({10, 120});  // on the bar
  EXPECT_EQ(*log_, (Log{"began 4", "ended 4"}));
  log_->clear();
  fingers_.tap({10, 300});  // on the page
  EXPECT_EQ(*log_, (Log{"began 3", "cancelled 3", "tap ended"}));
}

TEST_F(GestureTest, CancelsTouchesInViewDecidesWhatTheViewHears) {
  for (bool cancels : {true, false}) {
    SCOPED_TRACE(cancels);
    auto pan = make<ui::PanGestureRecognizer>(log_, "pan");
    pan->setCancelsTouchesInView(cancels);
    backdrop_->addGestureRecognizer(pan);
    log_->clear();
    fingers_.drag({10, 200}, {40, 200}, 3);  // 10 points a step: the second step passes the hysteresis
    Log expected =
        cancels ? Log{"moved 2", "cancelled 2", "pan began", "pan changed", "pan ended"}
                : Log{"moved 2", "pan began", "moved 2", "pan changed", "moved 2", "pan ended", "ended 2"};
    expected.insert(expected.begin(), "began 2");
    EXPECT_EQ(*log_, expected);
    backdrop_->removeGestureRecognizer(pan);
  }

  // A control under a drag that turns into a pan loses the finger.
  auto control = addControl({0, 50, 300, 100});
  auto pan = make<ui::PanGestureRecognizer>(log_, "pan");
  backdrop_->addGestureRecognizer(pan);
  log_->clear();
  fingers_.down({10, 200});
  EXPECT_TRUE(control->isHighlighted());
  fingers_.move({40, 200});
  EXPECT_FALSE(control->isHighlighted());
  fingers_.up({40, 200});
  EXPECT_EQ(*log_, (Log{"control cancel", "pan began", "pan ended"}));
}

TEST_F(GestureTest, LongPressRunsOnTheClock) {
  struct Case {
    const char* name;
    std::function<void(Fingers&)> script;
    Log expected;
  };
  const Case cases[] = {
      {"held",
       [log = log_](Fingers& f) {
         f.down({10, 200});
         f.wait(499ms);
         EXPECT_EQ(log->size(), 1u);
         f.wait(1ms);
         f.up({10, 200});
       },
       {"began 2", "cancelled 2", "press began", "press ended"}},
      {"moved after it began",
       [](Fingers& f) {
         f.down({10, 200});
         f.wait(500ms);
         f.move({200, 300});
         f.up({200, 300});
       },
       {"began 2", "cancelled 2", "press began", "press changed", "press ended"}},
      {"lifted early",
       [](Fingers& f) {
         f.down({10, 200});
         f.wait(400ms);
         f.up({10, 200});
         f.wait(1s);
       },
       {"began 2", "ended 2"}},
      {"wandered before it began",
       [](Fingers& f) {
         f.down({10, 200});
         f.move({21, 200});
         f.wait(1s);
         f.up({21, 200});
       },
       {"began 2", "moved 2", "ended 2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto press = make<ui::LongPressGestureRecognizer>(log_, "press");
    panel_->addGestureRecognizer(press);
    log_->clear();
    c.script(fingers_);
    EXPECT_EQ(*log_, c.expected);
    panel_->removeGestureRecognizer(press);
  }
}

TEST_F(GestureTest, PanTranslationVelocityAndReset) {
  auto pan = std::make_shared<ui::PanGestureRecognizer>();
  std::vector<Point> translations;
  Point velocity;
  pan->addTarget([&](GestureRecognizer& g) {
    auto& p = static_cast<ui::PanGestureRecognizer&>(g);
    translations.push_back(p.translationInView(backdrop_));
    velocity = p.velocityInView(nullptr);
  });
  backdrop_->addGestureRecognizer(pan);
  fingers_.drag({10, 300}, {110, 330}, 10);
  ASSERT_FALSE(translations.empty());
  EXPECT_EQ(translations.back(), (Point{100, 30}));
  EXPECT_NEAR(velocity.x, 10 / 0.016, 1e-6);
  EXPECT_NEAR(velocity.y, 3 / 0.016, 1e-6);
  EXPECT_EQ(pan->state(), State::Possible);  // ready for the next drag

  // Resting before lifting throws nothing.
  fingers_.down({10, 300});
  fingers_.wait(16ms);
  fingers_.move({60, 300});
  fingers_.wait(200ms);
  fingers_.up({60, 300});
  EXPECT_EQ(velocity, (Point{0, 0}));

  // Zeroing the translation at each call leaves the step since the last one.
  pan->removeAllTargets();
  double sum = 0;
  int calls = 0;
  pan->addTarget([&](GestureRecognizer& g) {
    auto& p = static_cast<ui::PanGestureRecognizer&>(g);
    sum += p.translationInView(panel_).y;
    ++calls;
    p.setTranslation({0, 0}, panel_);
  });
  fingers_.drag({10, 300}, {10, 180}, 6);
  EXPECT_NEAR(sum, -120, 1e-9);
  EXPECT_EQ(calls, 7);  // began at the first step, changed at the other five, ended
}

TEST_F(GestureTest, PanTranslationInATurnedView) {
  panel_->setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
  auto pan = std::make_shared<ui::PanGestureRecognizer>();
  Point inPanel;
  pan->addTarget([&](GestureRecognizer& g) {
    inPanel = static_cast<ui::PanGestureRecognizer&>(g).translationInView(panel_);
  });
  backdrop_->addGestureRecognizer(pan);
  fingers_.drag({100, 250}, {200, 250}, 5);
  // Screen right is the turned panel's up (-y).
  EXPECT_NEAR(inPanel.x, 0, 1e-9);
  EXPECT_NEAR(inPanel.y, -100, 1e-9);
}

TEST_F(GestureTest, PinchScaleNeedsTwoFingers) {
  auto pinch = std::make_shared<ui::PinchGestureRecognizer>();
  Log states;
  double scale = 0, velocity = 0;
  pinch->addTarget([&](GestureRecognizer& g) {
    auto& p = static_cast<ui::PinchGestureRecognizer&>(g);
    states.push_back(name(p.state()));
    scale = p.scale();
    velocity = p.velocity();
  });
  backdrop_->addGestureRecognizer(pinch);
  fingers_.pinch({160, 250}, 100, 200, 10);
  EXPECT_EQ(states.front(), "began");
  EXPECT_EQ(states.back(), "ended");
  EXPECT_DOUBLE_EQ(scale, 2);
  EXPECT_NEAR(velocity, 0.1 / 0.016, 1e-9);

  // Taking the scale back to 1 at each call: the steps multiply up to the whole.
  double product = 1;
  pinch->removeAllTargets();
  pinch->addTarget([&](GestureRecognizer& g) {
    auto& p = static_cast<ui::PinchGestureRecognizer&>(g);
    product *= p.scale();
    p.setScale(1);
  });
  fingers_.pinch({160, 250}, 200, 50, 5);
  EXPECT_NEAR(product, 0.25, 1e-12);

  states.clear();
  fingers_.drag({100, 250}, {250, 250});
  EXPECT_TRUE(states.empty());
}

TEST_F(GestureTest, SwipeDirections) {
  using D = ui::SwipeDirection;
  struct Case {
    const char* name;
    D mask;
    Point by;
    int steps;  // 16 ms each
    bool recognized;
  };
  const Case cases[] = {
      {"right", D::Right, {100, 0}, 5, true},
      {"left against a right swipe", D::Right, {-100, 0}, 5, false},
      {"left of left or right", D::Left | D::Right, {-100, 10}, 5, true},
      {"up", D::Up, {0, -100}, 5, true},
      {"down, a little aslant", D::Down, {30, 100}, 5, true},
      {"too aslant", D::Right, {100, 60}, 5, false},
      {"too short", D::Right, {40, 0}, 5, false},
      {"too slow", D::Right, {100, 0}, 100, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto swipe = make<ui::SwipeGestureRecognizer>(log_, "swipe");
    swipe->setDirection(c.mask);
    backdrop_->addGestureRecognizer(swipe);
    log_->clear();
    fingers_.drag({160, 250}, {160 + c.by.x, 250 + c.by.y}, c.steps);
    EXPECT_EQ(std::count(log_->begin(), log_->end(), "swipe ended"), c.recognized ? 1 : 0);
    backdrop_->removeGestureRecognizer(swipe);
  }
}

TEST_F(GestureTest, SingleTapWaitsForTheDoubleTapToFail) {
  auto single = make<ui::TapGestureRecognizer>(log_, "single");
  auto twice = make<ui::TapGestureRecognizer>(log_, "double");
  twice->setNumberOfTapsRequired(2);
  single->requireToFail(twice);
  panel_->addGestureRecognizer(single);
  panel_->addGestureRecognizer(twice);

  fingers_.tap({10, 200});
  // The view's "ended" is held while the double tap may still come.
  EXPECT_EQ(*log_, (Log{"began 2"}));
  fingers_.wait(ui::TapGestureRecognizer::kMaximumTapInterval);
  EXPECT_EQ(*log_, (Log{"began 2", "cancelled 2", "single ended"}));

  log_->clear();
  fingers_.wait(1s);
  fingers_.tap({10, 200});
  fingers_.wait(100ms);
  fingers_.tap({12, 202});
  fingers_.wait(1s);
  EXPECT_EQ(*log_, (Log{"began 2", "began 2", "cancelled 2", "double ended"}));
}

TEST_F(GestureTest, InnerRecogniserWinsUnlessBothMayRun) {
  for (bool together : {false, true}) {
    SCOPED_TRACE(together);
    auto delegate = std::make_shared<Delegate>();
    delegate->together = together;
    auto inner = make<ui::TapGestureRecognizer>(log_, "inner");
    auto outer = make<ui::TapGestureRecognizer>(log_, "outer");
    outer->setDelegate(delegate);
    panel_->addGestureRecognizer(inner);
    backdrop_->addGestureRecognizer(outer);
    log_->clear();
    fingers_.tap({10, 200});
    std::erase_if(*log_, [](const std::string& line) { return line.find("er ") == std::string::npos; });
    EXPECT_EQ(*log_, together ? (Log{"inner ended", "outer ended"}) : (Log{"inner ended"}));
    panel_->removeGestureRecognizer(inner);
    backdrop_->removeGestureRecognizer(outer);
  }
}

TEST_F(GestureTest, RecognisersStartAfreshWhileAnotherFingerStaysDown) {
  auto tap = make<ui::TapGestureRecognizer>(log_, "tap");
  panel_->addGestureRecognizer(tap);
  fingers_.down({310, 500}, 9);  // resting on the backdrop, away from the panel
  for (int i = 0; i < 2; ++i) {
    fingers_.wait(1s);
    fingers_.tap({10, 200});
  }
  EXPECT_EQ(std::count(log_->begin(), log_->end(), "tap ended"), 2);
}

TEST_F(GestureTest, DisablingOrRemovingMidGestureCancels) {
  for (bool remove : {false, true}) {
    SCOPED_TRACE(remove);
    auto pan = make<ui::PanGestureRecognizer>(log_, "pan");
    backdrop_->addGestureRecognizer(pan);
    fingers_.down({10, 200});
    fingers_.move({50, 200});
    log_->clear();
    if (remove) {
      backdrop_->removeGestureRecognizer(pan);
    } else {
      pan->setEnabled(false);
    }
    fingers_.move({90, 200});
    fingers_.up({90, 200});
    EXPECT_EQ(*log_, (Log{"pan cancelled"}));
    backdrop_->removeGestureRecognizer(pan);
  }
}

}  // namespace gesture_test
