#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "platform/foundation/Clock.h"

// The main thread's queue: posted tasks and timers, all on one clock.
//
// A turn of the queue runs the tasks that were waiting when it began, then the
// timers that were due, then the turn observers (the interface lays out there,
// once per turn, before drawing). Work added during a turn waits for the next.
namespace fnd {

namespace detail {
struct QueueState;
}

// Refers to one timer. Copies refer to the same timer; dropping every handle
// does not cancel it.
class TimerHandle {
 public:
  TimerHandle() = default;

  // Any thread, any number of times. A repeating timer that is running at that
  // moment finishes the current run and does not come again.
  void cancel();
  // Scheduled and not cancelled; a one-shot timer is inactive once it has run.
  bool active() const;

 private:
  friend class MainQueue;
  TimerHandle(std::weak_ptr<detail::QueueState> state, std::uint64_t id)
      : state_(std::move(state)), id_(id) {}

  std::weak_ptr<detail::QueueState> state_;
  std::uint64_t id_ = 0;
};

class MainQueue {
 public:
  using Task = std::function<void()>;
  using ObserverId = std::uint64_t;

  // The calling thread becomes this queue's main thread.
  explicit MainQueue(std::shared_ptr<Clock> clock);
  ~MainQueue();
  MainQueue(const MainQueue&) = delete;
  MainQueue& operator=(const MainQueue&) = delete;

  // The process's queue. When none is installed, the process's initial thread
  // gets one on the wall clock; any other thread gets std::logic_error, since a
  // queue made there would name the wrong main thread.
  static std::shared_ptr<MainQueue> main();
  // Installs `queue` (may be null) as the process's queue; returns the previous one.
  static std::shared_ptr<MainQueue> setMain(std::shared_ptr<MainQueue> queue);

  Clock& clock() const { return *clock_; }
  const std::shared_ptr<Clock>& sharedClock() const { return clock_; }
  bool isMainThread() const { return std::this_thread::get_id() == mainThread_; }

  // Any thread; never waits for the task. An empty task is refused (std::invalid_argument).
  void post(Task task);
  // Runs once, `delay` after now on the clock (a negative delay counts as 0).
  // Timers due at the same time run in the order they were posted.
  TimerHandle postAfter(Duration delay, Task task);
  // Runs every `interval` (which must be positive), first one interval from now.
  // On the wall clock, runs missed while the thread was busy are skipped, not bunched.
  TimerHandle postRepeating(Duration interval, Task task);

  // Observers run in the order added, after each turn that ran anything.
  ObserverId addTurnObserver(Task observer);
  void removeTurnObserver(ObserverId id);

  // The driving operations belong to the main thread (std::logic_error elsewhere).
  //
  // Runs turns until no task is waiting and no timer is due, including the
  // work that those turns add. Does not move the clock.
  void runUntilIdle();
  // Virtual clock only (std::logic_error otherwise): moves the clock forward by
  // `by`, stopping at each timer's due time to run it and what it leads to.
  void advance(Duration by);
  // Runs turns, waiting between them for a post or the next timer, until a
  // quit() is reached. On a virtual clock it waits for posts only: the clock
  // moves when a test moves it.
  void run();
  // Any thread: run() returns once the tasks posted before this call have run.
  // Outside run() it has no effect.
  void quit();

  std::size_t pendingTimerCount() const;
  std::optional<TimePoint> nextTimerDue() const;

  // For a loop that waits on something else (a window's events) and runs the
  // queue between: called on the posting thread, outside the queue's lock,
  // after each post and each newly scheduled timer, so the loop can wake up.
  // Null removes it; returns the previous one.
  using WakeHandler = std::function<void()>;
  WakeHandler setWakeHandler(WakeHandler handler);

 private:
  bool runTurn();
  void requireMainThread(const char* operation) const;
  TimerHandle schedule(Duration delay, Duration interval, Task task);

  std::shared_ptr<Clock> clock_;
  std::shared_ptr<detail::QueueState> state_;
  std::thread::id mainThread_;
  // Touched on the main thread only.
  bool running_ = false;
  bool quitRequested_ = false;
};

// The process's queue, for code that does not hold one.
void postToMain(MainQueue::Task task);
// Without an installed queue: whether this is the process's initial thread.
bool isMainThread();

// For tests: installs a fresh queue on a new virtual clock as the process's
// queue, the calling thread as its main thread, and puts back the previous
// queue when it goes.
class ScopedMainQueue {
 public:
  ScopedMainQueue();
  ~ScopedMainQueue();
  ScopedMainQueue(const ScopedMainQueue&) = delete;
  ScopedMainQueue& operator=(const ScopedMainQueue&) = delete;

  MainQueue& queue() const { return *queue_; }
  VirtualClock& clock() const { return *clock_; }
  MainQueue* operator->() const { return queue_.get(); }

 private:
  std::shared_ptr<VirtualClock> clock_;
  std::shared_ptr<MainQueue> queue_;
  std::shared_ptr<MainQueue> previous_;
};

}  // namespace fnd
