#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/Request/QReqTaskListener.h"

namespace reqtest {

// Bounded waits for outcomes that arrive on request threads.
constexpr auto kWait = std::chrono::seconds(30);

struct Outcome {
  bool succeeded = false;
  std::int64_t code = 0;
  std::optional<std::string> description;
  std::thread::id thread;
  std::shared_ptr<QReqResultContext> context;
};

// What one or more listeners heard, in order, with waits a test can block on.
class Recorder {
 public:
  void started() {
    std::lock_guard lock(mMutex);
    mStartedThreads.push_back(std::this_thread::get_id());
  }
  void add(Outcome outcome) {
    {
      std::lock_guard lock(mMutex);
      mOutcomes.push_back(std::move(outcome));
    }
    mChanged.notify_all();
  }
  // A QUISecurityReqTaskListener has posted its outcome to the main queue.
  void posted() {
    {
      std::lock_guard lock(mMutex);
      ++mPosted;
    }
    mChanged.notify_all();
  }
  bool waitForOutcomes(std::size_t count) {
    std::unique_lock lock(mMutex);
    return mChanged.wait_for(lock, kWait, [&] { return mOutcomes.size() >= count; });
  }
  bool waitForPosts(std::size_t count) {
    std::unique_lock lock(mMutex);
    return mChanged.wait_for(lock, kWait, [&] { return mPosted >= count; });
  }
  std::vector<Outcome> outcomes() const {
    std::lock_guard lock(mMutex);
    return mOutcomes;
  }
  std::vector<std::thread::id> startedThreads() const {
    std::lock_guard lock(mMutex);
    return mStartedThreads;
  }

 private:
  mutable std::mutex mMutex;
  std::condition_variable mChanged;
  std::vector<Outcome> mOutcomes;
  std::vector<std::thread::id> mStartedThreads;
  std::size_t mPosted = 0;
};

// Tells the recorder when the outcome has been handed to the main queue.
class PostingListener : public QUISecurityReqTaskListener {
 public:
  explicit PostingListener(std::shared_ptr<Recorder> recorder) : mRecorder(std::move(recorder)) {}
  void taskFinished(const std::shared_ptr<QReqResultContext>& context) override {
    QUISecurityReqTaskListener::taskFinished(context);
    mRecorder->posted();
  }

 private:
  std::shared_ptr<Recorder> mRecorder;
};

using SucceedHook = std::function<void(const std::shared_ptr<QReqResultContext>&)>;

// A listener whose blocks record into the recorder; `onSucceed` runs first in
// the success block (an exception from it becomes -5000).
template <class Listener = QReqTaskListener, class... Args>
std::shared_ptr<Listener> recordingListener(const std::shared_ptr<Recorder>& recorder,
                                            SucceedHook onSucceed = {}, Args&&... args) {
  auto listener = std::make_shared<Listener>(std::forward<Args>(args)...);
  listener->setStartedCallback([recorder] { recorder->started(); });
  listener->setSucceedCallback([recorder, onSucceed](const std::shared_ptr<QReqResultContext>& context) {
    if (onSucceed) onSucceed(context);
    recorder->add({true, context->getCode(), context->getDescription(), std::this_thread::get_id(), context});
  });
  listener->setFailedCallback([recorder](std::int64_t code, const std::optional<std::string>& description,
                                         const std::shared_ptr<QReqResultContext>& context) {
    recorder->add({false, code, description, std::this_thread::get_id(), context});
  });
  return listener;
}

}  // namespace reqtest
