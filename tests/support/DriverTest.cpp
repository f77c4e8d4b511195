/*
 * Exercises ui::testing::Driver against small view trees built in memory. A typical case adds
 * views to a root, hands them to the driver with show(), finds them by query, touches or types,
 * moves time on with advance() and then checks counters, logs, the text dump or pixels. The cases
 * on DriverTest share a fixture that has already shown an empty root in a 320 by 568 window; those
 * that need a view controller, another device or a second driver make their own Driver. A driver
 * action that fails reports a nonfatal GoogleTest failure and returns false, while get() throws.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "tests/support/Driver.h"

namespace {

using namespace std::chrono_literals;
using ui::Color;
using ui::Control;
using ui::ControlEvent;
using ui::Point;
using ui::Rect;
using ui::View;
using ui::testing::byClass;
using ui::testing::byImage;
using ui::testing::byTag;
using ui::testing::byText;
using ui::testing::byTextContaining;
using ui::testing::byView;
using ui::testing::Driver;

// Tag 0 stands for no tag: the dump prints a tag such as #3 but nothing for 0.
std::shared_ptr<View> box(const Rect& frame, int tag = 0) {
  auto v = std::make_shared<View>(frame);
  v->setTag(tag);
  return v;
}

std::shared_ptr<ui::Label> label(const Rect& frame, const std::string& text) {
  auto l = std::make_shared<ui::Label>(frame);
  l->setText(text);
  return l;
}

// A control titled by a label inside it, counting its taps.
std::shared_ptr<Control> titledControl(const Rect& frame, const std::string& title, int& taps) {
  // The handler keeps a reference to the caller's counter, so that int must outlive any tap on the
  // control.
  auto c = std::make_shared<Control>(frame);
  // The label's frame is in the control's own coordinates, hence the origin 0,0. It covers the
  // whole control, so a tap aimed at the title has to get past the label to be counted.
  c->addSubview(label({0, 0, frame.width(), frame.height()}, title));
  c->addTarget([&taps](Control&) { ++taps; }, ControlEvent::TouchUpInside);
  return c;
}

// Writes down what is typed into it; a first responder while on screen.
class FakeField : public View, public ui::TextInput {
  UI_CLASS(FakeField, View)

 public:
  using View::View;
  bool canBecomeFirstResponder() const override { return true; }
  // Takes the focus when a touch on it ends. Until some view is first responder, the driver's
  // typing calls fail with "no first responder".
  void touchesEnded(const ui::TouchSet&, const ui::Event&) override { becomeFirstResponder(); }

  // Inserted text takes the place of a running composition, so marked is dropped and not added to
  // value. One log entry per call shows how the driver split up the typing.
  void insertText(const std::string& text) override {
    log.push_back("insert " + text);
    marked.clear();
    value += text;
  }
  // Logged even when value is empty. A composition in marked is left alone.
  void deleteBackward() override {
    log.push_back("delete");
    // A whole UTF-8 character: continuation bytes, then the lead.
    while (!value.empty() && (static_cast<unsigned char>(value.back()) & 0xC0) == 0x80) value.pop_back();
    // Takes the lead byte, or a lone ASCII byte. For "中", stored as E4 B8 AD, the loop above
    // removes AD and B8 and this line removes E4.
    if (!value.empty()) value.pop_back();
  }
  bool hasText() const override { return !value.empty(); }
  // Replaces the whole composition and ignores the second argument; value stays as it is until the
  // text is committed.
  void setMarkedText(const std::string& text, int) override { marked = text; }
  // Commits the composition as it stands: value "a" with marked "ni" becomes "ani". Nothing goes
  // into the log.
  void unmarkText() override {
    value += marked;
    marked.clear();
  }
  bool hasMarkedText() const override { return !marked.empty(); }

  std::string value;
  // Composition not yet committed. hasText() looks at value alone, so it can be false while this
  // is filled.
  std::string marked;
  std::vector<std::string> log;
};

// Keeps its number in a plain field and not in a label, so a text query can match it once a reader
// turns the number into text.
class Badge : public View {
  UI_CLASS(Badge, View)

 public:
  using View::View;
  int count = 3;
};

// GoogleTest builds a new fixture for each test, so each one starts from an empty root. Members
// are initialised before the constructor body runs, so root exists by the time it is shown.
class DriverTest : public testing::Test {
 protected:
  Driver d;
  std::shared_ptr<View> root = box({0, 0, 320, 568});
  DriverTest() { d.show(root); }
};

// ---- Finding

TEST_F(DriverTest, FindsByClassTextTagAndImageInTreeOrder) {
  auto outer = box({0, 0, 320, 100}, 7);
  outer->addSubview(label({10, 10, 100, 20}, "用户名"));
  root->addSubview(outer);
  root->addSubview(label({10, 200, 100, 20}, "忘记密码？"));
  auto icon = std::make_shared<ui::ImageView>(Rect{10, 300, 20, 20});
  icon->setImage(ui::Image::withColor(Color::white())->withName("back"));
  root->addSubview(icon);

  EXPECT_EQ(d.findAll(byClass<ui::Label>()).size(), 2u);
  EXPECT_EQ(d.find(byTag(7)), outer);
  EXPECT_EQ(d.find("用户名"), outer->subviews()[0]);
  // "密码" is part of the second label's text alone, so the y of 200 tells which label was matched.
  EXPECT_EQ(d.find(byTextContaining("密码"))->frame().y(), 200);
  EXPECT_EQ(d.find(byImage("back")), icon);
  EXPECT_EQ(d.find<ui::ImageView>(byImage("back")), icon);
  // Queries combine with &&: the class name and the text must both match the same view.
  EXPECT_EQ(d.find(byClass("Label") && byText("忘记密码？")), d.find("忘记密码？"));
  EXPECT_EQ(d.find("用户"), nullptr);  // exact text
  // The first text sits a level deeper than the second, but its parent was added first, so it is
  // read first.
  EXPECT_EQ(d.visibleTexts(), (std::vector<std::string>{"用户名", "忘记密码？"}));
}

// Each case starts from a visible label, makes one change to the label or its parent, and expects
// the label to be gone for both the query and the static visibility check.
TEST_F(DriverTest, OnlyVisibleViewsAreFound) {
  struct Case {
    const char* what;
    std::function<void(View& parent, View& child)> setUp;
  };
  const Case cases[] = {
      {"hidden", [](View&, View& c) { c.setHidden(true); }},
      {"hidden parent", [](View& p, View&) { p.setHidden(true); }},
      {"transparent parent", [](View& p, View&) { p.setAlpha(0.005); }},
      {"off screen",
       [](View&, View& c) {
         // x = 400 lies beyond the right edge of the 320-point window.
         c.setFrame({400, 0, 50, 20});
       }},
      {"clipped away",
       [](View& p, View& c) {
         p.setClipsToBounds(true);
         // The parent is 50 points high, so a child starting at y = 60 is wholly outside it.
         // Clipping is what hides it; the last check of this test has the same geometry without
         // clipping.
         c.setFrame({0, 60, 50, 20});
       }},
      {"out of the window", [](View& p, View&) { p.removeFromSuperview(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto parent = box({0, 0, 100, 50});
    auto child = label({0, 0, 50, 20}, "x");
    parent->addSubview(child);
    root->addSubview(parent);
    // Proves the label was visible before the change, so the result after setUp can be put down to
    // that change.
    ASSERT_TRUE(d.isShown("x"));
    c.setUp(*parent, *child);
    EXPECT_FALSE(d.isShown("x"));
    EXPECT_FALSE(Driver::isVisible(*child));
    // Leaves root empty for the next case. In the last case setUp has already detached the parent,
    // so this is a repeated removal.
    parent->removeFromSuperview();
  }
  // A view sticking out of an unclipped parent still shows.
  auto parent = box({0, 0, 100, 50});
  parent->addSubview(label({0, 60, 50, 20}, "below"));
  root->addSubview(parent);
  EXPECT_TRUE(d.isShown("below"));
}

TEST_F(DriverTest, FindPicksTheFirstVisibleMatch) {
  auto hidden = label({0, 0, 50, 20}, "确定");
  hidden->setHidden(true);
  root->addSubview(hidden);
  auto shown = label({0, 40, 50, 20}, "确定");
  root->addSubview(shown);
  // findAll counts the hidden match too, findVisible leaves it out, and find skips it although it
  // comes first in the tree.
  EXPECT_EQ(d.findAll("确定").size(), 2u);
  EXPECT_EQ(d.findVisible("确定").size(), 1u);
  EXPECT_EQ(d.find("确定"), shown);
}

TEST_F(DriverTest, GetThrowsWithTheQueryAndTheScreen) {
  root->addSubview(label({0, 0, 50, 20}, "取消"));
  try {
    d.get("确定");
    FAIL() << "expected a throw";
  } catch (const std::runtime_error& e) {
    const std::string message = e.what();
    // The message must carry three things: the file of the calling test, the query, and the dump
    // line of what was on screen instead.
    EXPECT_NE(message.find("DriverTest.cpp"), std::string::npos) << message;
    EXPECT_NE(message.find("text \"确定\""), std::string::npos) << message;
    EXPECT_NE(message.find("Label 0,0 50x20 \"取消\""), std::string::npos) << message;
  }
  EXPECT_EQ(d.get<ui::Label>("取消")->text(), "取消");
  // The text matches, but the view is a Label and not a Control, so the typed get throws as well.
  EXPECT_THROW(d.get<Control>("取消"), std::runtime_error);
}

TEST_F(DriverTest, RegisteredReadersMakeNewClassesFindable) {
  // The downcast to Badge relies on the reader being called just for views of the class it was
  // registered under.
  ui::testing::registerTextReader(Badge::kClassName, [](const View& v) {
    return std::optional<std::string>(std::to_string(static_cast<const Badge&>(v).count));
  });
  auto badge = std::make_shared<Badge>(Rect{0, 0, 20, 20});
  root->addSubview(badge);
  // count starts at 3, which the reader turns into the text "3"; the dump line below takes its
  // text from the same reader.
  EXPECT_EQ(d.find("3"), badge);
  EXPECT_NE(d.dump().find("Badge 0,0 20x20 \"3\""), std::string::npos);
}

// ---- Touch

TEST_F(DriverTest, TapReachesTheControlUnderALabel) {
  int taps = 0;
  auto control = titledControl({20, 300, 280, 44}, "登录", taps);
  root->addSubview(control);
  // The query matches the label, yet the tap has to be counted by the control around it. The next
  // tap hands over the control itself.
  EXPECT_TRUE(d.tap("登录"));
  EXPECT_EQ(taps, 1);
  EXPECT_TRUE(d.tap(control));
  EXPECT_EQ(taps, 2);
  // Inside the control, which spans x 20 to 300 and y 300 to 344; the point tried after it, at y =
  // 400, lies below.
  d.tap(Point{30, 310});
  EXPECT_EQ(taps, 3);
  d.tap(Point{30, 400});  // beside it
  EXPECT_EQ(taps, 3);
}

TEST_F(DriverTest, ButtonsAreFoundByCurrentTitleAndImageAndDumpedOnce) {
  auto button = std::make_shared<ui::Button>(Rect{20, 300, 280, 44});
  button->setTitle("关注");
  // A second title for the selected state. The handler below flips that state on each tap, so the
  // text the button is found by changes with it.
  button->setTitle("已关注", ui::ControlState::Selected);
  button->setImage(ui::Image::withColor(Color::white(), {10, 10})->withName("star"));
  int taps = 0;
  button->addTarget(
      [&](Control& sender) {
        ++taps;
        sender.setSelected(!sender.isSelected());
      },
      ControlEvent::TouchUpInside);
  root->addSubview(button);
  d.runUntilIdle();

  EXPECT_EQ(d.find("关注"), button);
  EXPECT_EQ(d.find(byImage("star")), button);
  EXPECT_EQ(d.findAll(byClass<ui::Label>()).size(), 0u);  // its title label is a part of it
  EXPECT_TRUE(d.tap("关注"));
  EXPECT_EQ(taps, 1);
  EXPECT_FALSE(d.isShown("关注"));
  EXPECT_TRUE(d.isShown("已关注"));
  // The whole button takes one line: its title and image are printed on it, and its inner label is
  // listed only when parts are asked for.
  EXPECT_EQ(d.dump(),
            "Window 0,0 320x568\n"
            "  View 0,0 320x568\n"
            "    Button 20,300 280x44 \"已关注\" image=\"star\" selected\n");
  EXPECT_NE(d.dump({.parts = true}).find("Label"), std::string::npos);
  // A part can still be tapped when handed over.
  EXPECT_TRUE(d.tap(button->titleLabel()));
  EXPECT_EQ(taps, 2);
}

TEST_F(DriverTest, TapFailsWhenNothingMatchesOrSomethingCoversTheView) {
  int taps = 0;
  root->addSubview(titledControl({20, 300, 280, 44}, "登录", taps));
  // EXPECT_NONFATAL_FAILURE wants exactly one failure holding this text. Were tap() to return
  // true, the inner EXPECT_FALSE would add a second one, so the message and the return value are
  // both checked.
  EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(d.tap("注册")), "no visible view with text \"注册\"");

  // Spans y 250 to 450 and so covers the control at 300 to 344. The failure names the control's
  // centre: 20 + 280 / 2 = 160 and 300 + 44 / 2 = 322.
  auto cover = box({0, 250, 320, 200}, 9);
  root->addSubview(cover);
  EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(d.tap("登录")), "a View lies over it at (160, 322)");
  EXPECT_EQ(taps, 0);

  // A cover that takes no touches lets the tap through, as on the device.
  cover->setUserInteractionEnabled(false);
  EXPECT_TRUE(d.tap("登录"));
  EXPECT_EQ(taps, 1);
}

TEST_F(DriverTest, TapTouchesTheVisiblePartOfAClippedView) {
  auto strip = box({0, 100, 320, 50});
  strip->setClipsToBounds(true);
  int taps = 0;
  // Only its top 20 points lie inside the strip.
  strip->addSubview(titledControl({0, 30, 320, 100}, "半个", taps));
  root->addSubview(strip);
  // The control's centre is at y = 100 + 30 + 50 = 180 in the window, below the strip's end at
  // 150. A tap aimed there would miss, so the driver has to aim at the part that shows, y 130 to
  // 150.
  EXPECT_TRUE(d.tap("半个"));
  EXPECT_EQ(taps, 1);
}

TEST_F(DriverTest, TapWithACountIsAMultiTap) {
  std::vector<std::string> log;
  auto area = box({0, 200, 100, 100});
  auto doubleTap =
      std::make_shared<ui::TapGestureRecognizer>([&](ui::GestureRecognizer&) { log.push_back("double"); });
  doubleTap->setNumberOfTapsRequired(2);
  area->addGestureRecognizer(doubleTap);
  root->addSubview(area);
  d.tap(Point{50, 250});
  d.advance(1s);  // too late for a second tap
  d.tap(Point{50, 250});
  EXPECT_TRUE(log.empty());
  // Keeps the previous single tap from pairing with the first tap of the double tap that follows.
  d.advance(1s);
  d.tap(Point{50, 250}, 2);
  EXPECT_EQ(log, (std::vector<std::string>{"double"}));
}

TEST_F(DriverTest, DragsSwipesPinchesAndLongPressesReachTheirRecognisers) {
  auto area = box({0, 100, 320, 300}, 1);
  root->addSubview(area);
  std::vector<std::string> log;
  auto pan = std::make_shared<ui::PanGestureRecognizer>([&](ui::GestureRecognizer& g) {
    auto& p = static_cast<ui::PanGestureRecognizer&>(g);
    // Logs once per drag, when the finger lifts. The casts to int cut off fractions.
    if (g.state() == ui::GestureRecognizer::State::Ended) {
      log.push_back("pan " + std::to_string(static_cast<int>(p.translationInView(nullptr).x)) + " v" +
                    std::to_string(static_cast<int>(p.velocityInView(nullptr).x)));
    }
  });
  area->addGestureRecognizer(pan);

  // 100 points in 200 ms make 500 points a second, the v500 expected below. The second drag is the
  // same but rests for 150 ms before lifting, which brings the speed down to 0.
  d.drag(Point{50, 200}, Point{150, 200}, {.steps = 10, .duration = 200ms});
  d.drag(Point{50, 200}, Point{150, 200}, {.steps = 10, .duration = 200ms, .holdAfter = 150ms});
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "pan 100 v500");  // 10 points every 20 ms
  EXPECT_EQ(log[1], "pan 100 v0");    // rested before lifting
  // Given a query, drag() takes the distance to move, not an end point.
  EXPECT_TRUE(d.drag(byTag(1), {-60, 0}));
  // Compares the seven characters of "pan -60" and leaves the speed open, as this drag sets no
  // timing of its own.
  EXPECT_EQ(log.back().substr(0, 7), "pan -60");
  // Taken off so that the swipes below add no pan lines, which would upset the check on the last
  // log entry.
  area->removeGestureRecognizer(pan);

  auto swipe =
      std::make_shared<ui::SwipeGestureRecognizer>([&](ui::GestureRecognizer&) { log.push_back("swipe"); });
  swipe->setDirection(ui::SwipeDirection::Left);
  area->addGestureRecognizer(swipe);
  EXPECT_TRUE(d.swipe(byTag(1), ui::SwipeDirection::Left));
  d.swipe(Point{200, 200}, ui::SwipeDirection::Right);  // the wrong way
  EXPECT_EQ(log.back(), "swipe");
  EXPECT_EQ(std::count(log.begin(), log.end(), "swipe"), 1);

  double scale = 0;
  auto pinch = std::make_shared<ui::PinchGestureRecognizer>(
      [&](ui::GestureRecognizer& g) { scale = static_cast<ui::PinchGestureRecognizer&>(g).scale(); });
  area->addGestureRecognizer(pinch);
  EXPECT_TRUE(d.pinch(byTag(1), 50, 150));
  // The fingers go from 50 to 150 points apart, and 150 / 50 = 3.
  EXPECT_NEAR(scale, 3, 1e-9);

  int presses = 0;
  auto press = std::make_shared<ui::LongPressGestureRecognizer>([&](ui::GestureRecognizer& g) {
    // Counts the start of a press alone, so calls for later states of the same press do not add to
    // it.
    if (g.state() == ui::GestureRecognizer::State::Began) ++presses;
  });
  area->addGestureRecognizer(press);
  d.tap(Point{100, 200});
  EXPECT_EQ(presses, 0);
  EXPECT_TRUE(d.longPress(byTag(1)));
  EXPECT_EQ(presses, 1);
}

TEST_F(DriverTest, ScrollMovesTheFingerAgainstTheOffsetWithoutAFling) {
  auto area = box({0, 0, 320, 400}, 1);
  root->addSubview(area);
  Point translation, velocity;
  area->addGestureRecognizer(std::make_shared<ui::PanGestureRecognizer>([&](ui::GestureRecognizer& g) {
    auto& p = static_cast<ui::PanGestureRecognizer&>(g);
    // Overwritten on each call, so after the gesture both variables hold what the last call
    // reported.
    translation = p.translationInView(nullptr);
    velocity = p.velocityInView(nullptr);
  }));
  EXPECT_TRUE(d.scroll(byTag(1), {0, 150}));
  // Scrolling the content offset by +150 means moving the finger up by 150, hence the minus sign.
  // The speed of 0 at the end is what rules out a fling.
  EXPECT_EQ(translation, (Point{0, -150}));
  EXPECT_EQ(velocity, (Point{0, 0}));
}

// ---- Typing

TEST_F(DriverTest, TypingGoesToTheFirstResponderACharacterAtATime) {
  auto field = std::make_shared<FakeField>(Rect{20, 100, 280, 30});
  root->addSubview(field);
  EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(d.type("a")), "no first responder");

  EXPECT_TRUE(d.typeInto(byClass<FakeField>(), "a中\n"));
  // Three entries for five bytes: "中" is three bytes in UTF-8 but must arrive in one call.
  EXPECT_EQ(field->log, (std::vector<std::string>{"insert a", "insert 中", "insert \n"}));
  // Removes the line break and then "中", leaving "a".
  EXPECT_TRUE(d.deleteBackward(2));
  EXPECT_EQ(field->value, "a");
  // Goes into marked and leaves value at "a"; the commit below then appends it, which gives "ani".
  EXPECT_TRUE(d.compose("ni"));
  EXPECT_TRUE(d.textInput()->hasMarkedText());
  EXPECT_TRUE(d.commitComposition());
  EXPECT_EQ(field->value, "ani");

  field->resignFirstResponder();
  EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(d.deleteBackward()), "no first responder");
}

TEST_F(DriverTest, TextFieldsAreFoundByPlaceholderAndTypedInto) {
  auto field = std::make_shared<ui::TextField>(Rect{20, 100, 280, 30});
  field->setPlaceholder("请输入手机号");
  root->addSubview(field);
  // An empty field is listed with its placeholder. Once it holds text, the dump at the end of this
  // test shows the text instead, and "editing" while it has the focus.
  EXPECT_NE(d.dump().find("TextField 20,100 280x30 placeholder=\"请输入手机号\""), std::string::npos)
      << d.dump();

  EXPECT_TRUE(d.typeInto(ui::testing::byPlaceholder("请输入手机号"), "138中"));
  EXPECT_EQ(field->text(), "138中");
  EXPECT_EQ(d.find("138中"), field);
  // Removes "中" as one character, leaving "138" for the composition to follow.
  EXPECT_TRUE(d.deleteBackward());
  EXPECT_TRUE(d.compose("ni"));
  EXPECT_TRUE(d.type("你"));  // the input method's choice replaces the composition
  EXPECT_EQ(field->text(), "138你");
  EXPECT_NE(d.dump().find("TextField 20,100 280x30 \"138你\" editing"), std::string::npos) << d.dump();
}

// ---- Time

TEST_F(DriverTest, AdvanceRunsTimersAndRunUntilWaitsForOtherThreads) {
  int fired = 0;
  d.queue().postAfter(300ms, [&] { ++fired; });
  // Stops 1 ms short of the timer's 300 ms, so the next step shows that it fires exactly when due.
  d.advance(299ms);
  EXPECT_EQ(fired, 0);
  d.advance(1ms);
  EXPECT_EQ(fired, 1);

  bool arrived = false;
  auto queue = fnd::MainQueue::main();
  // The worker just posts; the flag is set when the main queue runs the posted block, which is why
  // a plain bool will do.
  std::thread worker([queue, &arrived] { queue->post([&arrived] { arrived = true; }); });
  // EXPECT and not ASSERT: an early return would destroy a thread that has not been joined, and
  // that ends the whole process.
  EXPECT_TRUE(d.runUntil([&] { return arrived; }));
  worker.join();
  // The condition can't come true, so the 20 ms limit ends the wait and the result is false.
  EXPECT_FALSE(d.runUntil([] { return false; }, 20ms));
}

// ---- Screens

class Page : public ui::ViewController {
  UI_CLASS(Page, ViewController)

 public:
  explicit Page(std::string name = "") : name_(std::move(name)) {}
  // Puts the name on screen when the view loads, so a text query can tell which page is showing.
  void viewDidLoad() override { view()->addSubview(label({10, 30, 200, 20}, name_)); }

 private:
  std::string name_;
};

// Differs from Page in its class alone, which is what the typed top<DetailPage>() checks need.
class DetailPage : public Page {
  UI_CLASS(DetailPage, Page)

 public:
  using Page::Page;
};

TEST(DriverScreens, TopAndPresentedFollowNavigationAndPresentation) {
  Driver d;
  auto home = std::make_shared<Page>("首页");
  auto nav = ui::NavigationController::withRoot(home);
  d.show(nav);
  // The page inside the navigation controller counts as the top one, not the navigation controller
  // that was shown.
  EXPECT_EQ(d.topController(), home);
  EXPECT_EQ(d.presentedController(), nullptr);
  EXPECT_TRUE(d.isShown("首页"));

  auto detail = std::make_shared<DetailPage>("详情");
  nav->pushViewController(detail, true);
  // Outlasts the push animation, which runs for 350 ms going by the in-between-frame test further
  // down, where 175 ms is half way.
  d.advance(400ms);
  EXPECT_EQ(d.top<DetailPage>(), detail);
  EXPECT_TRUE(d.isShown("详情"));

  auto sheet = std::make_shared<Page>("分享");
  detail->presentViewController(sheet, true);
  d.advance(400ms);
  EXPECT_EQ(d.presentedController(), sheet);
  EXPECT_EQ(d.topController(), sheet);
  // The typed form gives null when the top controller is of another class: the sheet is a plain
  // Page.
  EXPECT_EQ(d.top<DetailPage>(), nullptr);
  EXPECT_TRUE(d.isShown("分享"));
}

TEST(DriverScreens, AlertButtonsAreFoundAndTappedByTitle) {
  Driver d;
  d.show(std::make_shared<Page>("首页"));
  // -1 is no button's index here, so a handler that never ran can't pass for a click.
  int clicked = -1;
  auto alert = ui::AlertView::create("提示", "确定要退出吗？", "取消", {"退出"});
  alert->setClickedButtonHandler([&](ui::AlertView&, int index) { clicked = index; });
  alert->show();
  d.runUntilIdle();
  EXPECT_TRUE(d.isShown("确定要退出吗？"));
  EXPECT_TRUE(d.tap("退出"));
  // "退出" is the first title in the list after the cancel title, and it reports index 1.
  EXPECT_EQ(clicked, 1);
  d.advance(1s);
  EXPECT_FALSE(d.isShown("确定要退出吗？"));
}

TEST(DriverDevice, TheWindowTakesTheDevicesScreen) {
  Driver d(ui::DeviceProfile::screen414x736());
  EXPECT_EQ(d.window()->frame(), (Rect{0, 0, 414, 736}));
  // This screen has three pixels to a point, so the picture is 1242 pixels wide.
  EXPECT_EQ(d.render()->pixelWidth(), 414 * 3);
}

// ---- Pictures and the dump

TEST_F(DriverTest, ScreenshotAndColorAt) {
  auto red = box({10, 10, 50, 50});
  red->setBackgroundColor(Color::hex(0xFF0000));
  root->addSubview(red);
  EXPECT_EQ(d.colorAt({30, 30}), Color::hex(0xFF0000));
  // Outside the red box, which ends at 60,60. Neither root nor the box helper sets a colour, so
  // white is what shows where nothing is painted.
  EXPECT_EQ(d.colorAt({100, 100}), Color::white());

  // The process id keeps test runs going on at the same time out of each other's way. Nothing here
  // creates the directory, so screenshot() has to.
  const auto path =
      std::filesystem::temp_directory_path() / ("driver-" + std::to_string(getpid())) / "screen.png";
  ASSERT_TRUE(d.screenshot(path));
  auto read = ui::Image::fromFile(path);
  ASSERT_TRUE(read);
  // Two pixels to a point: 320 points give 640 pixels, and pixel 60,60 is the point 30,30 checked
  // above.
  EXPECT_EQ(read->pixelWidth(), 640);
  EXPECT_EQ(read->pixelAt(60, 60), Color::hex(0xFF0000));
  std::filesystem::remove_all(path.parent_path());
}

TEST_F(DriverTest, DumpReadsAsASnapshot) {
  auto header = box({0, 0, 320, 64}, 3);
  // The line break must come out as a backslash and n, or one view would take two lines of the
  // dump. The height of 20.5 checks that fractions are kept.
  header->addSubview(label({60, 22, 200, 20.5}, "设置\n帮助"));
  auto spinner = box({290, 22, 20, 20});
  spinner->setHidden(true);
  // Gives the hidden view a child, to show that the dump lists a hidden view but leaves out what
  // is inside it unless hiddenSubtrees is set.
  spinner->addSubview(box({0, 0, 1, 1}));
  header->addSubview(spinner);
  root->addSubview(header);
  auto faded = std::make_shared<ui::ImageView>(Rect{0, 64, 320, 1});
  faded->setImage(ui::Image::withColor(Color::gray(0.8))->withName("line"));
  faded->setAlpha(0.5);
  root->addSubview(faded);
  int taps = 0;
  auto off = titledControl({20, 100, 280, 44}, "退出登录", taps);
  off->setEnabled(false);
  root->addSubview(off);

  EXPECT_EQ(d.dump(),
            "Window 0,0 320x568\n"
            "  View 0,0 320x568\n"
            "    View 0,0 320x64 #3\n"
            "      Label 60,22 200x20.5 \"设置\\n帮助\"\n"
            "      View 290,22 20x20 hidden\n"
            "    ImageView 0,64 320x1 image=\"line\" alpha=0.5\n"
            "    Control 20,100 280x44 disabled\n"
            "      Label 0,0 280x44 \"退出登录\"\n");
  // Here the dump starts at header, so the spinner is indented by two spaces and its child by
  // four.
  EXPECT_NE(Driver::dump(*header, {.hiddenSubtrees = true}).find("    View 0,0 1x1\n"), std::string::npos);
}

TEST(DriverScreens, DumpNamesOwningControllers) {
  Driver d;
  d.show(std::make_shared<Page>("首页"));
  // The owner's class is printed on the controller's own view and not on the label inside it.
  EXPECT_EQ(d.dump(),
            "Window 0,0 320x568\n"
            "  View 0,0 320x568 @Page\n"
            "    Label 10,30 200x20 \"首页\"\n");
}

// ---- Lists, animations and the keyboard

// Rows and items titled "第N行" in one section.
struct Numbered : ui::TableViewDataSource, ui::CollectionViewDataSource {
  int tableViewNumberOfRowsInSection(ui::TableView&, int) override { return 40; }
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& t,
                                                                    const ui::IndexPath& ip) override {
    // A reused cell may still show another row's text, so the text is set on each call.
    auto cell = t.dequeueReusableCell("row", ip);
    cell->textLabel()->setText("第" + std::to_string(ip.row) + "行");
    return cell;
  }
  int collectionViewNumberOfItemsInSection(ui::CollectionView&, int) override { return 60; }
  std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(
      ui::CollectionView& c, const ui::IndexPath& ip) override {
    auto cell = c.dequeueReusableCell("item", ip);
    // A reused cell already has its label. Adding one again would pile labels up, and the line
    // below counts on the first subview being that label.
    if (cell->contentView()->subviews().empty()) cell->contentView()->addSubview(label({0, 0, 60, 20}, ""));
    std::static_pointer_cast<ui::Label>(cell->contentView()->subviews()[0])
        ->setText("第" + std::to_string(ip.item()) + "项");
    return cell;
  }
};

// The numbers of the texts that start with `prefix`, in the order given.
std::vector<int> numbered(const std::vector<std::string>& texts, const std::string& prefix) {
  std::vector<int> out;
  for (const auto& t : texts) {
    // rfind with position 0 tests whether the text starts with the prefix. stoi stops at the first
    // character that is no digit, so "第12行" gives 12; it throws if no number follows the prefix.
    if (t.rfind(prefix, 0) == 0) out.push_back(std::stoi(t.substr(prefix.size())));
  }
  return out;
}

// Stricter than its name: each number must be exactly one more than the last, so {3, 4, 5} passes
// and {3, 5} fails. An empty list fails too, so a check can't pass because no texts were found.
bool ascending(const std::vector<int>& v) {
  for (std::size_t i = 1; i < v.size(); ++i) {
    if (v[i] != v[i - 1] + 1) return false;
  }
  return !v.empty();
}

TEST_F(DriverTest, CellsReadInRowOrderWhateverReuseLeftThemIn) {
  auto source = std::make_shared<Numbered>();
  auto table = std::make_shared<ui::TableView>(Rect{0, 0, 160, 568});
  table->registerClass<ui::TableViewCell>("row");
  table->setDataSource(source);
  auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
  layout->setItemSize({60, 40});
  auto grid = std::make_shared<ui::CollectionView>(Rect{160, 0, 160, 568}, layout);
  grid->registerClass<ui::CollectionViewCell>("item");
  grid->setDataSource(source);
  root->addSubview(table);
  root->addSubview(grid);
  table->reloadData();
  grid->reloadData();
  // Down and back up a little: cells come back from reuse in front of the others.
  for (const auto& list : std::vector<std::shared_ptr<View>>{table, grid}) {
    d.scroll(byView(list), {0, 400});
    d.advance(1s);
    d.scroll(byView(list), {0, -200});
    d.advance(1s);
  }
  std::vector<std::string> asLaidDown;
  for (const auto& sub : table->subviews()) {
    if (auto cell = std::dynamic_pointer_cast<ui::TableViewCell>(sub))
      asLaidDown.push_back(cell->textLabel()->text());
  }
  // Guards the premise: if the subviews already lay in row order, the checks below would hold
  // without any sorting by the driver.
  ASSERT_FALSE(ascending(numbered(asLaidDown, "第")))
      << "reuse keeps the subviews in row order; nothing to show";
  const auto texts = d.visibleTexts();
  std::vector<std::string> rowTexts, itemTexts;
  // The conditional picks which list to append to: texts with "行" are table rows, the rest are
  // grid items.
  for (const auto& t : texts) (t.find("行") != std::string::npos ? rowTexts : itemTexts).push_back(t);
  EXPECT_TRUE(ascending(numbered(rowTexts, "第"))) << ::testing::PrintToString(rowTexts);
  EXPECT_TRUE(ascending(numbered(itemTexts, "第"))) << ::testing::PrintToString(itemTexts);
  EXPECT_GT(table->contentOffset().y, 0);
  // The dump takes the same order.
  const std::string dump = d.dump();
  // The closing "行" keeps a search for "第1行" from matching inside "第11行", and keeps grid items
  // out.
  const auto first = dump.find(rowTexts.front()), last = dump.find(rowTexts.back());
  EXPECT_LT(first, last);
}

// Fills its view with one colour, so a single pixel tells which screen is at that point.
class Colour : public ui::ViewController {
  UI_CLASS(Colour, ViewController)

 public:
  explicit Colour(Color colour) : colour_(colour) {}
  void viewDidLoad() override { view()->setBackgroundColor(colour_); }

 private:
  Color colour_;
};

TEST(DriverScreens, APictureInsideAPushShowsTheInBetweenFrame) {
  Driver d;
  const Color red = Color::hex(0xFF0000), green = Color::hex(0x00FF00);
  auto nav = ui::NavigationController::withRoot(std::make_shared<Colour>(red));
  d.show(nav);
  nav->pushViewController(std::make_shared<Colour>(green), true);
  // Half way through: the new screen has come half way in from the right, over the old one.
  d.advance(std::chrono::milliseconds(175));
  // Half way in, the new screen's left edge is at x = 160. The samples at 150 and 170 lie close on
  // either side of it, and those at 20 and 300 near the window's edges.
  EXPECT_EQ(d.colorAt({20, 300}), red);
  EXPECT_EQ(d.colorAt({150, 300}), red);
  EXPECT_EQ(d.colorAt({170, 300}), green);
  EXPECT_EQ(d.colorAt({300, 300}), green);
  // 175 + 200 = 375 ms in all, past the end of the push, so the new screen now covers the left
  // side too.
  d.advance(std::chrono::milliseconds(200));
  EXPECT_EQ(d.colorAt({20, 300}), green);
}

TEST(DriverKeyboard, PupilsTypePinyinUnlessATestSwitchesTheLanguage) {
  {
    Driver d;
    EXPECT_EQ(ui::Keyboard::shared().primaryLanguage(), "zh-Hans");
    d.setKeyboardLanguage("en-US");
    auto field = std::make_shared<ui::TextField>(Rect{20, 100, 280, 40});
    d.show(field);
    EXPECT_EQ(field->textInputModePrimaryLanguage(), "en-US");
  }
  Driver next;
  // The keyboard is shared by the whole process, so "en-US" from the first driver would carry over
  // to later tests if it were not put back. The inner block ends that driver's life before this
  // one starts.
  EXPECT_EQ(ui::Keyboard::shared().primaryLanguage(), "zh-Hans");
}

}  // namespace
