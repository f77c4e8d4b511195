#pragma once

// Threads outside the main queue that a test waits on (the stand-in servers'
// handlers) say here when they have changed something: a Driver waiting in
// runUntil() for a condition looks at it again then, instead of only when
// something is posted to the main queue (a request a stand-in took posts
// nothing, and the wait ran to its deadline).

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace testsupport {

class Activity {
 public:
  using Listener = std::function<void()>;

  static Activity& shared() {
    static Activity activity;
    return activity;
  }

  std::uint64_t listen(Listener listener) {
    std::lock_guard lock(mutex_);
    listeners_.emplace(++last_, std::move(listener));
    return last_;
  }
  void stopListening(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    listeners_.erase(id);
  }
  // Listeners run on the signalling thread, under the lock: they must be
  // short and never listen or stop listening themselves.
  void signal() {
    std::lock_guard lock(mutex_);
    for (auto& [id, listener] : listeners_) listener();
  }

 private:
  std::mutex mutex_;
  std::uint64_t last_ = 0;
  std::map<std::uint64_t, Listener> listeners_;
};

}  // namespace testsupport
