#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"

namespace {

using namespace std::chrono_literals;
using fnd::Duration;

class MainQueueTest : public testing::Test {
 protected:
  // Milliseconds on the virtual clock since the test began.
  long long elapsed() const { return main_.clock().now().time_since_epoch().count(); }

  fnd::ScopedMainQueue main_;
  fnd::MainQueue& queue_ = main_.queue();
};

TEST_F(MainQueueTest, PostedTasksRunInOrderWithTheWorkTheyPost) {
  std::vector<std::string> ran;
  queue_.post([&] {
    ran.push_back("a");
    queue_.post([&] {
      ran.push_back("a2");
      queue_.post([&] { ran.push_back("a3"); });
    });
  });
  queue_.post([&] { ran.push_back("b"); });
  EXPECT_TRUE(ran.empty()) << "post never runs the task on the spot";

  queue_.runUntilIdle();
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "a2", "a3"}));
  EXPECT_EQ(elapsed(), 0) << "running the queue does not move the clock";
}

TEST_F(MainQueueTest, TimersFireInTimeOrderFifoAmongEqualTimesEachAtItsDueTime) {
  std::vector<std::pair<std::string, long long>> fired;
  const auto note = [&](std::string name) { return [&, name] { fired.emplace_back(name, elapsed()); }; };
  queue_.postAfter(300ms, note("c300"));
  queue_.postAfter(100ms, note("a100"));
  queue_.postAfter(200ms, note("b200-first"));
  queue_.postAfter(200ms, note("b200-second"));
  queue_.postAfter(-5ms, note("now"));  // a negative delay means "now"
  // Posted by a timer: starts from that timer's due time.
  queue_.postAfter(150ms, [&] { queue_.postAfter(100ms, note("chained250")); });

  queue_.advance(199ms);
  EXPECT_EQ(fired, (std::vector<std::pair<std::string, long long>>{{"now", 0}, {"a100", 100}}));

  queue_.advance(1s);
  EXPECT_EQ(fired, (std::vector<std::pair<std::string, long long>>{{"now", 0},
                                                                   {"a100", 100},
                                                                   {"b200-first", 200},
                                                                   {"b200-second", 200},
                                                                   {"chained250", 250},
                                                                   {"c300", 300}}));
  EXPECT_EQ(elapsed(), 1199);
  EXPECT_EQ(queue_.pendingTimerCount(), 0u);
}

TEST_F(MainQueueTest, ATimerDueExactlyAtTheEndOfAnAdvanceFires) {
  int fired = 0;
  queue_.postAfter(1000ms, [&] { ++fired; });
  queue_.advance(999ms);
  EXPECT_EQ(fired, 0);
  queue_.advance(1ms);
  EXPECT_EQ(fired, 1);
}

TEST_F(MainQueueTest, CancelledTimersNeverRun) {
  std::vector<std::string> fired;
  fnd::TimerHandle early = queue_.postAfter(100ms, [&] { fired.push_back("early"); });
  fnd::TimerHandle sameTime;
  // A timer cancelling another due at the same moment, still waiting in the same turn.
  queue_.postAfter(200ms, [&] {
    fired.push_back("canceller");
    sameTime.cancel();
  });
  sameTime = queue_.postAfter(200ms, [&] { fired.push_back("sameTime"); });

  EXPECT_TRUE(early.active());
  early.cancel();
  early.cancel();  // twice is harmless
  EXPECT_FALSE(early.active());
  fnd::TimerHandle().cancel();  // so is an empty handle

  queue_.advance(1s);
  EXPECT_EQ(fired, std::vector<std::string>{"canceller"});
  EXPECT_FALSE(sameTime.active());
}

TEST_F(MainQueueTest, OneShotTimerIsInactiveOnceItRan) {
  fnd::TimerHandle timer = queue_.postAfter(10ms, [] {});
  queue_.advance(10ms);
  EXPECT_FALSE(timer.active());
}

TEST_F(MainQueueTest, RepeatingTimerFiresEveryIntervalUntilItCancelsItself) {
  std::vector<long long> at;
  fnd::TimerHandle timer;
  timer = queue_.postRepeating(100ms, [&] {
    at.push_back(elapsed());
    if (at.size() == 4) timer.cancel();
  });
  queue_.advance(250ms);
  EXPECT_EQ(at, (std::vector<long long>{100, 200}));
  EXPECT_TRUE(timer.active());

  queue_.advance(10s);
  EXPECT_EQ(at, (std::vector<long long>{100, 200, 300, 400}));
  EXPECT_FALSE(timer.active());
  EXPECT_EQ(queue_.pendingTimerCount(), 0u);

  EXPECT_THROW(queue_.postRepeating(0ms, [] {}), std::invalid_argument);
}

TEST_F(MainQueueTest, RepeatingTimerSkipsRunsMissedWhileTheClockJumped) {
  int fired = 0;
  queue_.postRepeating(100ms, [&] { ++fired; });
  main_.clock().advance(550ms);  // moved behind the queue's back, as a busy thread would see it
  queue_.runUntilIdle();
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(queue_.nextTimerDue(), fnd::TimePoint{600ms});
}

TEST_F(MainQueueTest, TurnObserversRunOnceAfterEachTurnThatRanSomething) {
  std::vector<std::string> log;
  const auto first = queue_.addTurnObserver([&] { log.push_back("layout"); });
  queue_.addTurnObserver([&] { log.push_back("draw"); });

  queue_.runUntilIdle();
  EXPECT_TRUE(log.empty()) << "an idle queue has no turns";

  queue_.post([&] {
    log.push_back("task1");
    queue_.post([&] { log.push_back("task3"); });  // waits for the next turn
  });
  queue_.post([&] { log.push_back("task2"); });
  queue_.postAfter(0ms, [&] { log.push_back("timer"); });
  queue_.runUntilIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"task1", "task2", "timer", "layout", "draw", "task3", "layout",
                                           "draw"}));

  log.clear();
  queue_.removeTurnObserver(first);
  queue_.post([] {});
  queue_.runUntilIdle();
  EXPECT_EQ(log, std::vector<std::string>{"draw"});
}

TEST_F(MainQueueTest, ExceptionsStopAtTheQueueAndAreLogged) {
  std::vector<std::string> lines;
  const fnd::LogSink previous = fnd::setLogSink([&](const std::string& line) { lines.push_back(line); });
  int ran = 0;
  queue_.post([] { throw std::runtime_error("task boom"); });
  queue_.post([] { throw 42; });
  queue_.postAfter(5ms, [] { throw std::out_of_range("timer boom"); });
  queue_.addTurnObserver([] { throw std::invalid_argument("observer boom"); });
  queue_.post([&] { ++ran; });
  queue_.postAfter(5ms, [&] { ++ran; });

  EXPECT_NO_THROW(queue_.advance(10ms));
  fnd::setLogSink(previous);

  EXPECT_EQ(ran, 2);
  const auto logged = [&](const std::string& text) {
    for (const auto& line : lines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  };
  // Named by kind of work and type; the text, which may quote a reply, is not logged.
  EXPECT_TRUE(logged("task threw std::runtime_error"));
  EXPECT_TRUE(logged("non-standard"));
  EXPECT_TRUE(logged("timer threw std::out_of_range"));
  EXPECT_TRUE(logged("observer threw std::invalid_argument"));
  EXPECT_FALSE(logged("boom"));
}

TEST_F(MainQueueTest, DrivingBelongsToTheMainThreadAndAdvancingToAVirtualClock) {
  EXPECT_THROW(queue_.post(nullptr), std::invalid_argument);
  EXPECT_THROW(queue_.advance(-1ms), std::invalid_argument);

  bool threw = false;
  std::thread other([&] {
    try {
      queue_.runUntilIdle();
    } catch (const std::logic_error&) {
      threw = true;
    }
  });
  other.join();
  EXPECT_TRUE(threw);

  fnd::MainQueue wall(std::make_shared<fnd::WallClock>());
  EXPECT_THROW(wall.advance(1ms), std::logic_error);
}

TEST_F(MainQueueTest, ScopedQueueIsTheProcessQueueAndNamesTheMainThread) {
  EXPECT_EQ(fnd::MainQueue::main().get(), &queue_);
  EXPECT_TRUE(fnd::isMainThread());
  bool otherIsMain = true;
  std::thread other([&] { otherIsMain = fnd::isMainThread(); });
  other.join();
  EXPECT_FALSE(otherIsMain);

  bool ran = false;
  fnd::postToMain([&] { ran = true; });
  queue_.runUntilIdle();
  EXPECT_TRUE(ran);

  {
    fnd::ScopedMainQueue inner;
    EXPECT_EQ(fnd::MainQueue::main().get(), &inner.queue());
  }
  EXPECT_EQ(fnd::MainQueue::main().get(), &queue_);
}

TEST_F(MainQueueTest, QuitOutsideRunIsForgotten) {
  queue_.quit();
  queue_.runUntilIdle();
  // Were the quit remembered, this run would return before the task.
  bool ran = false;
  queue_.post([&] {
    ran = true;
    queue_.quit();
  });
  queue_.run();
  EXPECT_TRUE(ran);
}

TEST(VirtualClockTest, WallTimeMovesWithTheClockAndCanBeSetAlone) {
  fnd::VirtualClock clock;
  EXPECT_EQ(clock.wallMillis(), 1767225600000);
  clock.advance(1500ms);
  EXPECT_EQ(clock.now(), fnd::TimePoint{1500ms});
  EXPECT_EQ(clock.wallMillis(), 1767225601500);

  clock.setWallTime(fnd::WallTime{Duration{1000}});
  EXPECT_EQ(clock.wallMillis(), 1000);
  EXPECT_EQ(clock.now(), fnd::TimePoint{1500ms}) << "steady time never jumps";

  clock.advanceTo(fnd::TimePoint{1000ms});  // behind: no effect
  EXPECT_EQ(clock.now(), fnd::TimePoint{1500ms});
  EXPECT_THROW(clock.advance(-1ms), std::invalid_argument);
}

}  // namespace
