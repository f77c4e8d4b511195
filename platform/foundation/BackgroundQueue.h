#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// A serial queue of work off the main thread: tasks run one after another
// on the queue's own thread, in the order posted. A task that has a result
// for the interface posts it to the main queue itself. Going, the queue runs
// what was posted and joins its thread. Any thread.
namespace fnd {

class BackgroundQueue {
 public:
  using Task = std::function<void()>;

  BackgroundQueue();
  ~BackgroundQueue();
  BackgroundQueue(const BackgroundQueue&) = delete;
  BackgroundQueue& operator=(const BackgroundQueue&) = delete;

  // The process's shared queue for work of default priority.
  static BackgroundQueue& shared();

  void post(Task task);
  // Returns once every task posted before the call has run (for tests and benchmarks).
  void drain();
  // Whether the caller runs on this queue's thread (inside one of its tasks).
  bool isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Task> tasks_;
  bool stopping_ = false;
  bool running_ = false;
  std::thread thread_;
};

}  // namespace fnd
