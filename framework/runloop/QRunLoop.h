#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/foundation/Clock.h"

// A block the loops run. Loops compare blocks by identity, so a caller that
// wants to take one back keeps the pointer (a QRunnable does).
using QRunBlock = std::shared_ptr<const std::function<void()>>;

inline QRunBlock makeRunBlock(std::function<void()> fn) {
  return std::make_shared<const std::function<void()>>(std::move(fn));
}

// One queue entry: the block and the time it falls due on the loop's clock.
class QRunLoopAction {
 public:
  QRunLoopAction(QRunBlock block, std::int64_t when) : mBlock(std::move(block)), mWhen(when) {}

  void cancel() { mCanceled = true; }
  bool isCanceled() const { return mCanceled; }
  // Milliseconds on the loop clock's steady time.
  std::int64_t getWhen() const { return mWhen; }
  void run() const { (*mBlock)(); }
  const QRunBlock& getBlock() const { return mBlock; }

 private:
  QRunBlock mBlock;
  std::int64_t mWhen;
  bool mCanceled = false;  // guarded by the owning loop's lock
};

// A worker thread of its own with a queue of blocks due at given times.
// Blocks run one at a time, never before their due time, earliest first and
// in order of adding among equal due times. Any thread may add, remove, stop
// or start, including a block on the loop itself.
//
// stop() does not wait for a block that is running; start() after it makes a
// new thread at once, so a block of the old thread may still be finishing
// while the new one begins. Old threads are joined by the destructor, which
// therefore waits for running blocks. A block may destroy its own loop: the
// thread then leaves once the block returns, touching nothing of the loop.
//
// The loop waits with a real timed wait; after a test moves a virtual clock
// it calls wake() so the loop looks at the queue again at once.
class QRunLoop {
 public:
  // No clock: the wall clock.
  explicit QRunLoop(std::shared_ptr<fnd::Clock> clock = nullptr);
  ~QRunLoop();
  QRunLoop(const QRunLoop&) = delete;
  QRunLoop& operator=(const QRunLoop&) = delete;

  bool isRun() const;
  // Queued actions, plus each block running now.
  std::size_t getActionCount() const;

  void start();
  // Empties the queue; a block running now finishes, and nothing runs after it.
  void stop();

  // On a loop that is not running the block is dropped. A negative delay counts as 0.
  void addAction(QRunBlock block) { addAction(std::move(block), 0); }
  void addAction(QRunBlock block, std::int64_t delayMillis);
  // Takes back every queued action of that very block; a running one is not affected.
  void removeAction(const QRunBlock& block);

  // Makes the loop look at its queue and the clock again.
  void wake();
  // Waits (real time, at most `timeout`) until nothing is queued or running.
  bool waitForIdle(std::chrono::milliseconds timeout) const;
  // Waits (real time, at most `timeout`) until no thread of this loop is
  // left in its work: after stop(), every thread has seen it and ended.
  bool waitUntilStopped(std::chrono::milliseconds timeout) const;

 private:
  // What the loop's threads use. They hold it themselves, so a loop
  // destroyed from one of its blocks leaves that thread something to return to.
  struct State;
  static void run(const std::shared_ptr<State>& state, std::uint64_t generation);

  std::shared_ptr<State> mState;
  // One thread per start, by generation; ended ones are joined at the next
  // start, the rest by the destructor. Guarded by the state's lock.
  std::vector<std::pair<std::uint64_t, std::thread>> mThreads;
};

// A block with an identity, so it can be named for removal later.
class QRunnable {
 public:
  explicit QRunnable(std::function<void()> fn) : mBlock(makeRunBlock(std::move(fn))) {}
  virtual ~QRunnable() = default;
  const QRunBlock& block() const { return mBlock; }

 private:
  QRunBlock mBlock;
};

// A runnable that remembers which loop of a pool it went to.
class QRunLoopPoolRunnable : public QRunnable {
 public:
  using QRunnable::QRunnable;
  std::size_t runLoopIndex() const { return mRunLoopIndex; }
  void setRunLoopIndex(std::size_t index) { mRunLoopIndex = index; }

 private:
  std::size_t mRunLoopIndex = 0;
};

// A fixed number of loops, each started when it first gets work; work goes
// to an idle loop, else to the least busy one (the first on a tie). Meant for
// one caller thread at a time.
class QRunLoopPool {
 public:
  explicit QRunLoopPool(std::size_t count, std::shared_ptr<fnd::Clock> clock = nullptr);

  void addAction(QRunLoopPoolRunnable& runnable);
  void removeAction(const QRunLoopPoolRunnable& runnable);
  void stop();

  std::size_t count() const { return mLoops.size(); }
  QRunLoop& loop(std::size_t index) { return *mLoops.at(index); }

 private:
  std::vector<std::unique_ptr<QRunLoop>> mLoops;
};
