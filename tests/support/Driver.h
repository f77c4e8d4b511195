#pragma once

// The test driver: screen tests use the interface through it as a user would.
//
//   ui::testing::Driver d;                    // virtual clock, fresh application, a window
//   d.show(std::make_shared<LoginController>());
//   d.typeInto(byPlaceholder("请输入手机号"), "13800000000");
//   d.tap("登录");                             // a Query from text: Label text, button title, ...
//   d.advance(500ms);
//   EXPECT_TRUE(d.top<HomeController>());
//   EXPECT_EQ(d.dump(), "...");               // a readable snapshot of the tree
//
// Every finger change and every step of time runs the main queue until idle,
// so what a tap causes has happened when the call returns (except work that
// waits on another thread: see runUntil). Calls that name a view record a
// test failure at the caller's line when no visible view matches, and
// return false.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/MainQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui::testing {

using namespace std::chrono_literals;
using ViewPtr = std::shared_ptr<View>;

// What a view shows as text and which image it shows, for finding and dumping.
// Readers are looked up by class (isKindOf), the latest registered first, so a
// class added later (a text field, a custom badge) registers one and is found
// by text like the built-in ones (Label, Button's current title, ...).
using ViewReader = std::function<std::optional<std::string>(const View&)>;
void registerTextReader(std::string_view className, ViewReader reader);
void registerImageReader(std::string_view className, ViewReader reader);
std::optional<std::string> textOf(const View& view);
// The subviews a class builds for itself to show what its reader gives (a
// button's title label and image view). Finding and dumping leave them out,
// so a button is found, and dumped, once, by its title.
using PartsReader = std::function<std::vector<const View*>(const View&)>;
void registerParts(std::string_view className, PartsReader reader);
// The asset name of the image shown (empty names count as none).
std::optional<std::string> imageNameOf(const View& view);

// Which views to find. A Query made from a string matches by exact text.
class Query {
 public:
  using Test = std::function<bool(const View&)>;

  Query(const char* text);         // NOLINT: d.tap("登录") reads best
  Query(const std::string& text);  // NOLINT
  Query(std::string description, Test test);

  bool matches(const View& view) const { return test_(view); }
  const std::string& description() const { return description_; }
  // Both must match.
  Query operator&&(const Query& other) const;

 private:
  std::string description_;
  Test test_;
};

// isKindOf: the class or a subclass.
Query byClass(std::string_view className);
template <class T>
Query byClass() {
  return byClass(T::kClassName);
}
Query byText(const std::string& text);
Query byTextContaining(const std::string& part);
Query byTag(int tag);
Query byImage(const std::string& name);
// A text field by the grey hint it shows while empty.
Query byPlaceholder(const std::string& placeholder);
// The view itself (to combine with tap(), isVisible(), ...).
Query byView(const ViewPtr& view);

// A finger's straight path: it touches down, rests for `holdBefore`, moves
// in `steps` equal moves spread over `duration`, rests for `holdAfter` and
// lifts. Resting 100 ms or more before lifting ends a pan without velocity
// (no fling).
struct Stroke {
  int steps = 10;
  fnd::Duration duration{200};
  fnd::Duration holdBefore{0};
  fnd::Duration holdAfter{0};
};

struct DumpOptions {
  // Hidden views show as one line; their subviews are left out unless this is set.
  bool hiddenSubtrees = false;
  // Owning controllers' class names ("@LoginController").
  bool controllers = true;
  // The views a class builds for itself (a button's title label), left out by default.
  bool parts = false;
};

class Driver {
 public:
  // Between a tap's touch-down and lift.
  static constexpr fnd::Duration kTapHold{50};
  // Longer than a long-press recogniser's default minimum.
  static constexpr fnd::Duration kLongPress{800};
  using Where = std::source_location;

  // The device's screen decides the window's size and the pictures' scale.
  Driver();
  explicit Driver(const DeviceProfile& device);
  ~Driver();
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  fnd::MainQueue& queue() const { return main_.queue(); }
  fnd::VirtualClock& clock() const { return main_.clock(); }
  Application& application() const { return *application_; }
  const std::shared_ptr<Window>& window() const { return window_; }

  // Makes `controller` the window's root and the window key and visible (the
  // controller appears), then runs the queue until idle.
  void show(const std::shared_ptr<ViewController>& controller);
  // For view-level tests: adds `view` to the window (filling it when its
  // frame is empty) and runs until idle.
  void show(const ViewPtr& view);

  // Finding. Views are searched depth first in subview order (back to front)
  // from the window, then from the application's other visible windows.
  // Every match, shown or not:
  std::vector<ViewPtr> findAll(const Query& query) const;
  std::vector<ViewPtr> findAll(const Query& query, const View& root) const;
  // The matches that are visible now (see isVisible).
  std::vector<ViewPtr> findVisible(const Query& query) const;
  // The first visible match, or null.
  ViewPtr find(const Query& query) const;
  template <class T>
  std::shared_ptr<T> find(const Query& query) const {
    return std::dynamic_pointer_cast<T>(find(query));
  }
  // Like find, but throws std::runtime_error (the test fails with the query
  // and a dump of the screen) when nothing visible matches.
  ViewPtr get(const Query& query, Where where = Where::current()) const;
  template <class T>
  std::shared_ptr<T> get(const Query& query, Where where = Where::current()) const {
    auto view = std::dynamic_pointer_cast<T>(get(query, where));
    if (!view)
      throw std::runtime_error(describeMiss(query, where) + " (not a " + std::string(T::kClassName) + ")");
    return view;
  }
  bool isShown(const Query& query) const { return find(query) != nullptr; }
  // In a window, neither it nor an ancestor hidden or transparent, and some of
  // it inside the window and inside every clipping ancestor.
  static bool isVisible(const View& view);
  // The view's bounds in its window's coordinates.
  static Rect frameInWindow(const View& view);
  // The visible views' texts, in search order: what a user can read. Search
  // order, here and in the dump, takes the cells of a table or a collection
  // in the order of their rows (index paths), whatever order reuse has left
  // them in among the subviews.
  std::vector<std::string> visibleTexts() const;

  // Touch. A view is touched at its centre (of its visible part when it is
  // partly clipped or off screen); a touch the view would not get, because
  // something unrelated lies over it there, fails the call.
  bool tap(const Query& query, Where where = Where::current());
  bool tap(const ViewPtr& view, Where where = Where::current());
  // Window coordinates, on the key window (else this driver's window).
  void tap(Point point);
  // Quick taps in one place: a double tap for `count` 2.
  void tap(Point point, int count);
  bool longPress(const Query& query, fnd::Duration hold = kLongPress, Where where = Where::current());
  void longPress(Point point, fnd::Duration hold = kLongPress);
  void drag(Point from, Point to, const Stroke& stroke = {});
  // From the view's centre by `by`.
  bool drag(const Query& query, Point by, const Stroke& stroke = {}, Where where = Where::current());
  // A quick stroke of `distance` across the view's centre (fast enough for a
  // swipe recogniser, long enough for a pan).
  bool swipe(const Query& query, SwipeDirection direction, double distance = 120,
             Where where = Where::current());
  void swipe(Point from, SwipeDirection direction, double distance = 120);
  // Moves the content of a scrolling view by `offset` (a drag the other way,
  // about the view's centre, that rests before lifting so nothing flings).
  //
  // At an end of the content the view bounces, as on a phone: dragged past
  // the end, the content follows the finger at a fraction of its movement
  // (the rubber band), and once the finger lifts it springs back to the end
  // over about 300 ms of clock time. Until the test advances the clock the
  // offset (and the dump) shows the stretched position; advance (say 1s)
  // before reading where it rests.
  bool scroll(const Query& query, Point offset, Where where = Where::current());
  // Pull to refresh and pull to load more on a scroll view (a table, a
  // collection): the finger lands a fifth of the way down the view's visible
  // part (pullDown) or four fifths (pullUp), moves the content by `distance`
  // the other way, rests and lifts; then the clock runs `settle`, so the
  // bounce or the header's slide into view has ended when the call returns.
  bool pullDown(const Query& scrollView, double distance = 200,
                fnd::Duration settle = std::chrono::seconds(1), Where where = Where::current());
  bool pullUp(const Query& scrollView, double distance = 200, fnd::Duration settle = std::chrono::seconds(1),
              Where where = Where::current());
  // Two fingers on a horizontal line through `centre`, `fromGap` apart, moving to `toGap`.
  void pinch(Point centre, double fromGap, double toGap, const Stroke& stroke = {});
  bool pinch(const Query& query, double fromGap, double toGap, const Stroke& stroke = {},
             Where where = Where::current());
  // Single finger changes, for what the calls above do not cover.
  void touchDown(Point point, int touchId = 0);
  void touchMove(Point point, int touchId = 0);
  void touchUp(Point point, int touchId = 0);

  // Typing goes to the first responder, which must be a TextInput. Text is
  // typed a character at a time; "\n" is the return key.
  TextInput* textInput() const;
  bool type(std::string_view text, Where where = Where::current());
  bool typeInto(const Query& field, std::string_view text, Where where = Where::current());
  bool deleteBackward(int times = 1, Where where = Where::current());
  // The simulated keyboard's input language for this driver's life
  // ("zh-Hans", pinyin, unless switched; "en-US" ...): screens that treat
  // typing by language read it from the text input.
  void setKeyboardLanguage(const std::string& language);
  // An input method's composition, then its commitment.
  bool compose(const std::string& marked, Where where = Where::current());
  bool commitComposition(Where where = Where::current());

  // Time, on the virtual clock: advance runs every timer that comes due.
  void advance(fnd::Duration by);
  void runUntilIdle();
  // For work that finishes on another thread (a request to a stand-in
  // server): runs the queue, waiting for posts, until `done` or until
  // `timeout` of real time passes. The virtual clock does not move.
  bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s);

  // Screens: the top one (through presentations, the selected tab, a
  // navigation stack's top, the drawer's centre) and the last presented.
  std::shared_ptr<ViewController> topController() const;
  template <class T>
  std::shared_ptr<T> top() const {
    return std::dynamic_pointer_cast<T>(topController());
  }
  std::shared_ptr<ViewController> presentedController() const;
  template <class T>
  std::shared_ptr<T> presented() const {
    return std::dynamic_pointer_cast<T>(presentedController());
  }

  // Pictures of the window at the device's scale, as it shows at the clock's
  // time: inside an animation, the in-between frame. A window across the
  // screen has the status bar drawn on it. Pictures a test keeps go under
  // screenshotFolder() (tests/support/Screenshots.h), never the source tree.
  ImagePtr render() const;
  // The colour under a window point, from a fresh picture.
  Color colorAt(Point point) const;
  bool screenshot(const std::filesystem::path& path) const;

  // The tree as text, one view a line, indented by depth:
  //   Button 20,300 280x44 "登录" #5 disabled @LoginController
  std::string dump(const DumpOptions& options = {}) const;
  static std::string dump(const View& root, const DumpOptions& options = {});

 private:
  std::vector<std::shared_ptr<Window>> searchWindows() const;
  std::shared_ptr<Window> touchWindow() const;
  // The point to touch `view` at, or a reason it cannot be touched.
  std::optional<Point> touchPoint(const View& view, std::string& why) const;
  ViewPtr findForTouch(const Query& query, Point& point, Where where);
  bool touchable(const View& view, const std::string& what, Point& point, Where where) const;
  std::string describeMiss(const Query& query, Where where) const;
  void fail(const std::string& message, Where where) const;
  void send(TouchPhase phase, Point point, int touchId);
  void sendPair(TouchPhase phase, Point centre, double gap);
  bool pull(const Query& scrollView, double distance, bool down, fnd::Duration settle, Where where);
  TextInput* requireInput(Where where);

  struct Waker;
  std::uint64_t activity_ = 0;  // the listener in testsupport::Activity
  fnd::ScopedMainQueue main_;
  std::optional<ScopedDevice> device_;
  std::unique_ptr<ScopedApplication> scopedApplication_;
  // Hidden, out of every window and in the set language at both ends.
  ScopedKeyboard keyboard_;
  // Kept between pictures, with its text context: a fresh one costs far more than a frame.
  mutable std::unique_ptr<Canvas> canvas_;
  Application* application_ = nullptr;
  std::shared_ptr<Window> window_;
  std::shared_ptr<Waker> waker_;
  // The window a finger went down on stays its window until it lifts.
  std::shared_ptr<Window> touchTarget_;
};

}  // namespace ui::testing
