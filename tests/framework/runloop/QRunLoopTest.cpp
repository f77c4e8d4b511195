#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/runloop/QRunLoop.h"
#include "tests/peer/Gate.h"

namespace q_run_loop_test {

using namespace std::chrono_literals;

// Bounds every wait: only a lost wake-up or a wrong wait comes near it.
constexpr std::chrono::milliseconds kLoopBound = 2s;

// What the loop's blocks did, with the virtual time each ran at; tests wait
// on it (never sleep) until the blocks they expect have run.
class Record {
 public:
  explicit Record(const fnd::Clock& clock) : mClock(clock) {}

  QRunBlock block(std::string name) {
    return makeRunBlock([this, name = std::move(name)] { add(name); });
  }
  void add(const std::string& name) {
    {
      std::lock_guard lock(mMutex);
      mNames.push_back(name);
      mTimes.push_back(mClock.now().time_since_epoch().count());
    }
    mChanged.notify_all();
  }
  // True when `count` blocks have run within a real-time bound that only a
  // lost wake-up or a wrong wait could reach.
  bool waitFor(std::size_t count) {
    std::unique_lock lock(mMutex);
    return mChanged.wait_for(lock, 2s, [&] { return mNames.size() >= count; });
  }
  std::vector<std::string> names() {
    std::lock_guard lock(mMutex);
    return mNames;
  }
  std::vector<std::int64_t> times() {
    std::lock_guard lock(mMutex);
    return mTimes;
  }

 private:
  const fnd::Clock& mClock;
  std::mutex mMutex;
  std::condition_variable mChanged;
  std::vector<std::string> mNames;
  std::vector<std::int64_t> mTimes;
};

using peer::Gate;

class QRunLoopTest : public ::testing::Test {
 protected:
  void advance(std::chrono::milliseconds by) {
    mClock->advance(by);
    mLoop.wake();
  }

  std::shared_ptr<fnd::VirtualClock> mClock = std::make_shared<fnd::VirtualClock>();
  Record mRecord{*mClock};
  QRunLoop mLoop{mClock};
};

TEST_F(QRunLoopTest, RunsByDueTimeAndNeverEarly) {
  mLoop.start();
  mLoop.addAction(mRecord.block("300"), 300);
  mLoop.addAction(mRecord.block("100"), 100);
  mLoop.addAction(mRecord.block("200"), 200);
  EXPECT_EQ(mLoop.getActionCount(), 3u);

  advance(150ms);
  ASSERT_TRUE(mRecord.waitFor(1));
  EXPECT_EQ(mRecord.names(), (std::vector<std::string>{"100"}));
  advance(1000ms);
  ASSERT_TRUE(mRecord.waitFor(3));
  EXPECT_EQ(mRecord.names(), (std::vector<std::string>{"100", "200", "300"}));
  EXPECT_EQ(mRecord.times(), (std::vector<std::int64_t>{150, 1150, 1150}));
}

TEST_F(QRunLoopTest, EqualDueTimesKeepTheOrderOfAdding) {
  mLoop.start();
  mLoop.addAction(mRecord.block("a"), 50);
  mLoop.addAction(mRecord.block("b"), 50);
  mLoop.addAction(mRecord.block("c"), -20);  // counts as 0
  mLoop.addAction(mRecord.block("d"), 50);
  ASSERT_TRUE(mRecord.waitFor(1));
  advance(50ms);
  ASSERT_TRUE(mRecord.waitFor(4));
  EXPECT_EQ(mRecord.names(), (std::vector<std::string>{"c", "a", "b", "d"}));
}

TEST_F(QRunLoopTest, AnEarlierActionEndsTheWaitAtOnce) {
  mLoop.start();
  mLoop.addAction(mRecord.block("late"), 5000);
  mLoop.addAction(mRecord.block("now"), 0);
  // The clock does not move: only an interrupted wait lets "now" run.
  ASSERT_TRUE(mRecord.waitFor(1));
  EXPECT_EQ(mRecord.times(), (std::vector<std::int64_t>{0}));
  advance(5000ms);
  ASSERT_TRUE(mRecord.waitFor(2));
  EXPECT_EQ(mRecord.names(), (std::vector<std::string>{"now", "late"}));
}

TEST_F(QRunLoopTest, RemovedActionsNeverRun) {
  mLoop.start();
  QRunnable dropped([&] { mRecord.add("dropped"); });
  mLoop.addAction(dropped.block(), 100);
  mLoop.addAction(dropped.block(), 200);
  mLoop.addAction(mRecord.block("kept"), 300);
  mLoop.removeAction(dropped.block());
  EXPECT_EQ(mLoop.getActionCount(), 1u);
  mLoop.removeAction(makeRunBlock([] {}));  // never queued: nothing happens
  advance(1000ms);
  ASSERT_TRUE(mRecord.waitFor(1));
  ASSERT_TRUE(mLoop.waitForIdle(2s));
  EXPECT_EQ(mRecord.names(), (std::vector<std::string>{"kept"}));
}

TEST_F(QRunLoopTest, ALoopNotRunningDropsWork) {
  mLoop.addAction(mRecord.block("never"));
  EXPECT_EQ(mLoop.getActionCount(), 0u);
  EXPECT_FALSE(mLoop.isRun());

  mLoop.start();
  mLoop.addAction(mRecord.block("queued"), 100);
  mLoop.stop();
  EXPECT_EQ(mLoop.getActionCount(), 0u);
  mLoop.addAction(mRecord.block("after stop"));
  advance(1000ms);

  // Started again, on a new thread: only new work runs.
  mLoop.start();
  mLoop.addAction(mRecord.block("restarted"));
  ASSERT_TRUE(mRecord.waitFor(1));
  ASSERT_TRUE(mLoop.waitForIdle(2s));
  EXPECT_EQ(mRecord.names(), (std::vector<std::string>{"restarted"}));
}

TEST_F(QRunLoopTest, StopFromABlockEndsTheLoopAfterIt) {
  mLoop.start();
  mLoop.addAction(makeRunBlock([&] {
    mRecord.add("stopping");
    mLoop.stop();
  }));
  mLoop.addAction(mRecord.block("after"), 10);
  ASSERT_TRUE(mRecord.waitFor(1));
  advance(100ms);
  ASSERT_TRUE(mLoop.waitForIdle(2s));
  EXPECT_FALSE(mLoop.isRun());
  EXPECT_EQ(mRecord.names(), (std::vector<std::string>{"stopping"}));
}

TEST_F(QRunLoopTest, ARunningBlockCountsAsAnAction) {
  Gate gate;
  mLoop.start();
  mLoop.addAction(makeRunBlock([&] {
    mRecord.add("started");
    gate.pass();
  }));
  ASSERT_TRUE(mRecord.waitFor(1));
  EXPECT_EQ(mLoop.getActionCount(), 1u);
  mLoop.addAction(mRecord.block("next"));
  EXPECT_EQ(mLoop.getActionCount(), 2u);
  gate.open();
  ASSERT_TRUE(mRecord.waitFor(2));
  ASSERT_TRUE(mLoop.waitForIdle(2s));
  EXPECT_EQ(mLoop.getActionCount(), 0u);
}

// A clock that tells when a thread other than the test's reads it. The loop
// reads the clock under its lock just before a timed wait, which is the only
// thing that releases the lock: once told, the test knows the thread waits.
class WatchedClock final : public fnd::Clock {
 public:
  fnd::TimePoint now() const override {
    if (std::this_thread::get_id() != mTestThread) mReadElsewhere.open();
    return fnd::TimePoint{};
  }
  fnd::WallTime wallNow() const override { return fnd::WallTime{}; }
  ~WatchedClock() override {
    if (mGone) mGone->open();
  }

  mutable Gate mReadElsewhere;
  // Opened when the clock goes: the loop's last user has let go.
  std::shared_ptr<Gate> mGone;

 private:
  std::thread::id mTestThread = std::this_thread::get_id();
};

TEST(QRunLoopStopTest, StopWakesAThreadThatIsAlreadyWaiting) {
  auto clock = std::make_shared<WatchedClock>();
  QRunLoop loop(clock);
  loop.start();
  // Due in an hour of real waiting: only the stop's wake-up can end the wait in time.
  loop.addAction(makeRunBlock([] {}), 3'600'000);
  ASSERT_TRUE(clock->mReadElsewhere.passWithin(kLoopBound));
  loop.stop();
  EXPECT_TRUE(loop.waitUntilStopped(2s));
  EXPECT_FALSE(loop.isRun());
}

TEST(QRunLoopStopTest, StartAfterStopReturnsWhileTheOldBlockStillRuns) {
  QRunLoop loop;
  Gate blockGate;
  Gate blockRunning;
  loop.start();
  loop.addAction(makeRunBlock([&] {
    blockRunning.open();
    blockGate.pass();
  }));
  ASSERT_TRUE(blockRunning.passWithin(kLoopBound));
  loop.stop();

  Gate restarted;
  std::thread starter([&] {
    loop.start();
    restarted.open();
  });
  const bool returnedAtOnce = restarted.passWithin(kLoopBound);
  blockGate.open();  // frees a start that waited for the old thread, so the test ends either way
  starter.join();
  EXPECT_TRUE(returnedAtOnce);

  // The new thread serves new work while the old one finishes.
  Gate ran;
  loop.addAction(makeRunBlock([&] { ran.open(); }));
  EXPECT_TRUE(ran.passWithin(kLoopBound));
}

TEST(QRunLoopStopTest, ALoopDestroyedFromItsOwnBlockIsLeftSafely) {
  auto gone = std::make_shared<Gate>();
  auto clock = std::make_shared<WatchedClock>();
  clock->mGone = gone;
  auto* loop = new QRunLoop(clock);
  clock.reset();
  loop->start();
  Gate deleted;
  loop->addAction(makeRunBlock([loop, &deleted] {
    delete loop;
    deleted.open();
  }));
  ASSERT_TRUE(deleted.passWithin(kLoopBound));
  // The thread let go of the loop's state only after its block returned.
  EXPECT_TRUE(gone->passWithin(kLoopBound));
}

TEST(QRunLoopStopTest, StopsStartsAndGoesWhileWorkPoursIn) {
  std::atomic<int> ran{0};
  QRunLoop loop;
  loop.start();
  std::atomic<bool> feeding{true};
  std::thread feeder([&] {
    while (feeding) loop.addAction(makeRunBlock([&] { ++ran; }));
  });
  for (int i = 0; i < 100; ++i) {
    loop.stop();
    loop.start();
  }
  feeding = false;
  feeder.join();
  Gate last;
  loop.addAction(makeRunBlock([&] { last.open(); }));
  EXPECT_TRUE(last.passWithin(kLoopBound));
  // Goes with work queued and threads of earlier starts still about.
  loop.addAction(makeRunBlock([&] { ++ran; }), 50);
}

TEST(QRunLoopPoolTest, PlacesWorkOnIdleThenLeastBusyLoops) {
  // Declared before the pool, so they outlive its threads.
  auto clock = std::make_shared<fnd::VirtualClock>();
  Gate gates[3];
  Record record(*clock);
  QRunLoopPool pool(3, clock);
  std::vector<std::unique_ptr<QRunLoopPoolRunnable>> runnables;
  for (int i = 0; i < 3; ++i) {
    runnables.push_back(std::make_unique<QRunLoopPoolRunnable>([&, i] {
      record.add("long" + std::to_string(i));
      gates[i].pass();
    }));
    pool.addAction(*runnables.back());
    EXPECT_EQ(runnables.back()->runLoopIndex(), static_cast<std::size_t>(i));
    EXPECT_TRUE(pool.loop(static_cast<std::size_t>(i)).isRun());
  }
  ASSERT_TRUE(record.waitFor(3));

  // Loops hold 1, 2 and 1 actions: the first of the least busy wins.
  pool.loop(1).addAction(record.block("extra"));
  QRunLoopPoolRunnable next([&] { record.add("next"); });
  pool.addAction(next);
  EXPECT_EQ(next.runLoopIndex(), 0u);

  // Taken back from the loop it went to.
  pool.removeAction(next);
  EXPECT_EQ(pool.loop(0).getActionCount(), 1u);

  gates[0].open();
  ASSERT_TRUE(pool.loop(0).waitForIdle(2s));
  QRunLoopPoolRunnable again([&] { record.add("again"); });
  pool.addAction(again);
  EXPECT_EQ(again.runLoopIndex(), 0u);
  ASSERT_TRUE(record.waitFor(4));

  gates[1].open();
  gates[2].open();
  ASSERT_TRUE(record.waitFor(5));
  pool.stop();
  const auto names = record.names();
  EXPECT_EQ(std::count(names.begin(), names.end(), "next"), 0);
}

TEST(QRunLoopPoolTest, AnEmptyPoolDropsWork) {
  QRunLoopPool pool(0);
  QRunLoopPoolRunnable runnable([] {});
  pool.addAction(runnable);
  EXPECT_EQ(runnable.runLoopIndex(), 0u);
}

}  // namespace q_run_loop_test
