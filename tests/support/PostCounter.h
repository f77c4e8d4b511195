#pragma once

#include <atomic>
#include <memory>

#include "platform/foundation/MainQueue.h"

namespace ui::testing {

// Counts the posts to `queue` from now on (each post wakes the queue), the
// wake handler it had still called; that handler alone is back once this goes.
class PostCounter {
 public:
  explicit PostCounter(fnd::MainQueue& queue) : queue_(queue), previous_(queue.setWakeHandler({})) {
    queue_.setWakeHandler([posts = posts_, previous = previous_] {
      ++*posts;
      if (previous) previous();
    });
  }
  ~PostCounter() { queue_.setWakeHandler(previous_); }
  PostCounter(const PostCounter&) = delete;
  PostCounter& operator=(const PostCounter&) = delete;

  int posts() const { return posts_->load(); }

 private:
  fnd::MainQueue& queue_;
  fnd::MainQueue::WakeHandler previous_;
  std::shared_ptr<std::atomic<int>> posts_ = std::make_shared<std::atomic<int>>(0);
};

}  // namespace ui::testing
