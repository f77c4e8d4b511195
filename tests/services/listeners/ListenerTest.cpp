/*
 * Checks what the user sees when a request ends, and when a request is dropped before it is sent.
 * The fixture installs a recording feedback object, so loading events, shown texts and the
 * controllers asked for land in plain vectors that the tests compare. Outcomes arrive in two ways:
 * built locally and handed straight to the listener, or answered by the scripted server and
 * delivered while the pump runs the main queue. In both cases the vectors mean something only
 * after the queue has run.
 */
#include <gtest/gtest.h>

#include <thread>

#include "framework/Request/QCommUtil.h"
#include "services/request/TqnRequestGate.h"
#include "services/request/TqnWaitingDialogTaskListener.h"
#include "tests/services/ServiceTestSupport.h"
#include "tests/services/request/RequestFixture.h"

namespace {

// Logs calls in order, so comparing the whole list also catches a dismiss that is missing, doubled
// or too early.
struct FakeLoading : TqnLoadingIndicator {
  void show() override { events.push_back("show"); }
  void dismiss() override { events.push_back("dismiss"); }
  std::vector<std::string> events;
};

// Feedback writes into the fixture through a plain reference, so it may stay installed only while
// the fixture lives. The constructor and destructor bracket that time.
class Listeners : public reqfix::RequestFixture {
 protected:
  struct Feedback : TqnRequestFeedback {
    explicit Feedback(Listeners& test) : test_(test) {}
    std::shared_ptr<TqnLoadingIndicator> loadingView(
        const std::shared_ptr<ui::ViewController>& controller) override {
      // This is a strong reference: a screen stays alive until madeFor_ is cleared, which the
      // lifetime test has to do before it can observe the release.
      test_.madeFor_.push_back(controller);
      return test_.loading_;
    }
    void showOnlyText(const std::string& text) override { test_.texts_.push_back(text); }
    Listeners& test_;
  };
  Listeners() { TqnRequestFeedback::install(std::make_shared<Feedback>(*this)); }
  ~Listeners() override {
    // Runs in the destructor's body, while texts_, loading_ and madeFor_ still exist. Left
    // installed, the feedback would refer to a destroyed fixture, and the gate closures of the
    // last case would go on reading a finished test's variables.
    TqnRequestFeedback::install(nullptr);
    TqnRequestGate::uninstall();
  }

  // Delivers one local outcome as the pipeline would, and runs the main queue.
  void fail(const std::shared_ptr<IQReqTaskListener>& listener, std::int64_t code,
            std::optional<std::string> text) {
    listener->taskStarted();
    // No request stands behind this outcome: the request data is null, and the listener has just
    // the code and the text to go by.
    listener->taskFinished(std::make_shared<QReqResultContext>(
        QCommUtil::createRespDataWithReqData(nullptr, code, std::move(text), nullptr)));
    pump_.queue().runUntilIdle();
  }

  fnd::ScopedNotificationCenter center_;
  std::shared_ptr<FakeLoading> loading_ = std::make_shared<FakeLoading>();
  std::vector<std::shared_ptr<ui::ViewController>> madeFor_;
  std::vector<std::string> texts_;
};

TEST_F(Listeners, FailureCodesTellTheUserTheirOwnText) {
  struct Case {
    std::int64_t code;
    std::vector<std::string> shown;
    int noNetworkNotes;
  };
  // Every case is fed the same text, 服务器说明, so the shown column tells which codes replace it. For
  // 5002 the list must hold 账号或密码错误 instead, 5001 passes the delivered text through, and the
  // negative codes show nothing; -5004 posts a notification in place of a text.
  const Case cases[] = {
      {5002, {"账号或密码错误"}, 0},
      {5000, {"账号已存在"}, 0},
      {100, {"账号已存在"}, 0},
      {5001, {"服务器说明"}, 0},
      {-5000, {}, 0},
      {-6000, {}, 0},
      {-6001, {}, 0},
      {TqnRequestGate::kCodeDropped, {}, 0},
      {-5004, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    texts_.clear();
    loading_->events.clear();
    // Created inside the loop so that its count starts at 0 for this case.
    svctest::NoteCounter notes(tqnnote::kRequestNoNetWorkError);
    auto controller = std::make_shared<ui::ViewController>();
    std::vector<std::int64_t> heard;
    auto listener = TqnWaitingDialogTaskListener::listenerWithController(controller, nullptr);
    listener->setFailedCallback(
        [&](std::int64_t code, const std::optional<std::string>&, const auto&) { heard.push_back(code); });
    fail(listener, c.code, "服务器说明");
    EXPECT_EQ(texts_, c.shown);
    EXPECT_EQ(loading_->events, (std::vector<std::string>{"show", "dismiss"}));
    // The failed callback gets the raw code exactly once, also for the codes that show no text.
    EXPECT_EQ(heard, std::vector<std::int64_t>{c.code});
    // Asserted, since the lookup below needs a notification to have come.
    ASSERT_EQ(notes.count, c.noNetworkNotes);
    if (c.noNetworkNotes) {
      const auto it = notes.last.find(tqnnote::kNoNetWorkController);
      ASSERT_NE(it, notes.last.end());
      // any_cast wants the exact stored type: a shared_ptr to a subclass would throw here even if
      // it held the same screen.
      EXPECT_EQ(std::any_cast<std::shared_ptr<ui::ViewController>>(it->second), controller);
    }
  }
}

TEST_F(Listeners, NoNetworkWithoutControllerPostsNoUserInfo) {
  svctest::NoteCounter notes(tqnnote::kRequestNoNetWorkError);
  fail(TqnWaitingDialogTaskListener::listenerWithController(nullptr, nullptr), -5004, std::nullopt);
  EXPECT_EQ(notes.count, 1);
  // Without a controller the userInfo has no entry at all, not an entry with a null pointer.
  EXPECT_TRUE(notes.last.empty());
}

TEST_F(Listeners, StaleTimestampTextIsShownOnceByTheHook) {
  server_.addAction(3, [](const peer::AppRequest&) { return peer::AppReply::failure(105, "时间不对"); });
  auto listener = TqnWaitingDialogTaskListener::listenerWithController(nullptr, nullptr);
  bool failed = false;
  listener->setFailedCallback([&](auto, const auto&, const auto&) { failed = true; });
  QArgsBuilder args;
  manager_.requestWithIOName(TqnReqManager::kHttp, 3, &args, nullptr, listener);
  ASSERT_TRUE(pump_.until([&] { return failed; }));
  // shownTexts_ is filled by the hook and texts_ by the listener's feedback. One entry here and
  // none there means the text appears once, although the listener's own failed callback ran too.
  EXPECT_EQ(shownTexts_, std::vector<std::string>{"时间不对"});
  EXPECT_TRUE(texts_.empty());
}

// A screen that notes the thread it goes on.
struct NotingScreen : ui::ViewController {
  explicit NotingScreen(std::thread::id& freedOn) : freedOn_(freedOn) {}
  ~NotingScreen() override { freedOn_ = std::this_thread::get_id(); }
  std::thread::id& freedOn_;
};

TEST_F(Listeners, AListenerLetGoOnAWorkerNeverFreesItsScreenThere) {
  std::thread::id freedOn;
  auto listener =
      TqnWaitingDialogTaskListener::listenerWithController(std::make_shared<NotingScreen>(freedOn), nullptr);
  // Drops the copy the feedback recorded. Otherwise the screen would outlive the listener and its
  // release could not be observed.
  madeFor_.clear();
  // The listener is moved into the thread and reset there, so this reference ends on the worker.
  // The join orders that before the check below.
  std::thread([l = std::move(listener)]() mutable { l.reset(); }).join();
  EXPECT_EQ(freedOn, std::thread::id()) << "freed before the main thread ran";
  pump_.queue().runUntilIdle();
  EXPECT_EQ(freedOn, std::this_thread::get_id());

  // With no main queue at all (a process ending), it is kept rather than freed on the worker.
  std::thread::id keptFreedOn;
  std::weak_ptr<ui::ViewController> kept;
  // The previous queue is kept and put back before the checks, because the fixture's pump relies
  // on it.
  auto previous = fnd::MainQueue::setMain(nullptr);
  {
    auto screen = std::make_shared<NotingScreen>(keptFreedOn);
    kept = screen;
    auto orphan = TqnWaitingDialogTaskListener::listenerWithController(std::move(screen), nullptr);
    madeFor_.clear();
    std::thread([l = std::move(orphan)]() mutable { l.reset(); }).join();
  }
  fnd::MainQueue::setMain(std::move(previous));
  // The weak pointer holds nothing alive itself, so not being expired proves that the screen still
  // has an owner.
  EXPECT_FALSE(kept.expired());
  EXPECT_EQ(keptFreedOn, std::thread::id());
}

TEST_F(Listeners, ServerReplyRunsThroughTheLoadingViewOnTheMainThread) {
  server_.addAction(7, [](const peer::AppRequest&) { return peer::AppReply::failure(4001, "图书不存在"); });
  server_.addAction(8, [](const peer::AppRequest&) { return peer::AppReply::success({1}); });
  auto controller = std::make_shared<ui::ViewController>();
  int succeeded = 0, failed = 0;
  auto ok = TqnWaitingDialogTaskListener::listenerWithController(controller, [&](const auto&) {
    EXPECT_TRUE(fnd::MainQueue::main()->isMainThread());
    ++succeeded;
  });
  auto bad = TqnWaitingDialogTaskListener::listenerWithController(controller, nullptr);
  bad->setFailedCallback([&](auto, const auto&, const auto&) { ++failed; });
  QArgsBuilder args;
  manager_.requestWithIOName(TqnReqManager::kHttp, 8, &args, nullptr, ok);
  manager_.requestWithIOName(TqnReqManager::kHttp, 7, &args, nullptr, bad);
  // Waiting for both outcomes also keeps the counters, which the callbacks hold by reference, in
  // scope until the last call.
  ASSERT_TRUE(pump_.until([&] { return succeeded == 1 && failed == 1; }));
  EXPECT_EQ(texts_, std::vector<std::string>{"图书不存在"});
  // Both requests are started before the pump runs, hence two shows ahead of the two dismisses.
  EXPECT_EQ(loading_->events, (std::vector<std::string>{"show", "show", "dismiss", "dismiss"}));
  EXPECT_EQ(madeFor_, (std::vector<std::shared_ptr<ui::ViewController>>{controller, controller}));
}

TEST_F(Listeners, GateFollowsTheWifiSwitchAndTheReachabilityStatus) {
  struct Case {
    bool onlyWifi;
    bool statusArrived;
    int status;
    bool passes;
  };
  // With the switch off, statuses 0 and 1 pass. With it on, status -1 passes while no status has
  // arrived and is dropped once one has; of the arrived statuses tried, 2 alone passes.
  const Case cases[] = {
      {false, true, 0, true}, {false, true, 1, true}, {true, false, -1, true}, {true, true, -1, false},
      {true, true, 0, false}, {true, true, 1, false}, {true, true, 2, true},
  };
  server_.addAction(9, [](const peer::AppRequest&) { return peer::AppReply::success(); });
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.onlyWifi << " " << c.statusArrived << " " << c.status);
    // The closures read the current case by reference, so each turn installs its own set.
    TqnRequestGate::install(
        {[&] { return c.onlyWifi; }, [&] { return c.status; }, [&] { return c.statusArrived; }});
    server_.clearRequests();
    texts_.clear();
    loading_->events.clear();
    svctest::NoteCounter notes(tqnnote::kRequestNoNetWorkError);
    // Successes are logged as 1 and failures as their code in one list, so a single comparison
    // proves there was one outcome and which kind it was.
    std::vector<std::int64_t> outcomes;
    std::vector<std::optional<std::string>> descriptions;
    auto listener = TqnWaitingDialogTaskListener::listenerWithController(
        nullptr, [&](const auto&) { outcomes.push_back(1); });
    listener->setFailedCallback([&](std::int64_t code, const std::optional<std::string>& text, const auto&) {
      outcomes.push_back(code);
      descriptions.push_back(text);
    });
    QArgsBuilder args;
    manager_.requestWithIOName(TqnReqManager::kHttp, 9, &args, nullptr, listener);
    ASSERT_TRUE(pump_.until([&] { return !outcomes.empty(); }));
    if (c.passes) {
      EXPECT_EQ(outcomes, std::vector<std::int64_t>{1});
      EXPECT_EQ(server_.requestCount(), 1u);
      EXPECT_EQ(notes.count, 0);
    } else {
      // Dropped: one notice, one local failure without text, nothing sent.
      EXPECT_EQ(outcomes, std::vector<std::int64_t>{TqnRequestGate::kCodeDropped});
      EXPECT_EQ(descriptions.front(), std::nullopt);
      EXPECT_EQ(server_.requestCount(), 0u);
      EXPECT_EQ(notes.count, 1);
      EXPECT_TRUE(notes.last.empty());
      EXPECT_TRUE(texts_.empty());
    }
  }
}

}  // namespace
