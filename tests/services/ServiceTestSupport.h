#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/foundation/MainQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/peer/TempDir.h"

namespace svctest {

// The application's data folder for the whole test program, made by the
// application itself under an empty temporary folder (the shared settings
// archive and database are made once a process). A program registers it
// once: ::testing::AddGlobalTestEnvironment(new svctest::DataFolder).
class DataFolder : public ::testing::Environment {
 public:
  static std::filesystem::path home() { return root().path() / "home"; }
  void SetUp() override { ::setenv("TQN_HOME", home().c_str(), 1); }

 private:
  static peer::TempDir& root() {
    static peer::TempDir dir;
    return dir;
  }
};

// Milliseconds since 1970 by the system's clock.
inline std::int64_t wallMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// A main queue for the test, run until a condition holds. Between turns it
// waits for the next post (request threads post their outcomes), never for
// time.
class MainPump {
 public:
  // The wake handler holds the count and its condition itself: a request
  // thread may still be inside it (the queue calls it outside its lock) while
  // the pump goes.
  MainPump() {
    main_.queue().setWakeHandler([wake = wake_] {
      std::lock_guard lock(wake->mutex);
      ++wake->posts;
      wake->changed.notify_all();
    });
  }
  ~MainPump() { main_.queue().setWakeHandler(nullptr); }

  bool until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      std::size_t seen;
      {
        std::lock_guard lock(wake_->mutex);
        seen = wake_->posts;
      }
      main_.queue().runUntilIdle();
      if (done()) return true;
      std::unique_lock lock(wake_->mutex);
      if (!wake_->changed.wait_until(lock, deadline, [&] { return wake_->posts != seen; })) return false;
    }
  }
  fnd::MainQueue& queue() { return main_.queue(); }
  // Posts so far, from any thread.
  std::size_t posts() {
    std::lock_guard lock(wake_->mutex);
    return wake_->posts;
  }

 private:
  struct Wake {
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t posts = 0;
  };
  std::shared_ptr<Wake> wake_ = std::make_shared<Wake>();
  fnd::ScopedMainQueue main_;
};

// Counts one notification name and keeps the last one's userInfo.
class NoteCounter {
 public:
  explicit NoteCounter(const char* name)
      : registration_(
            fnd::NotificationCenter::defaultCenter(),
            fnd::NotificationCenter::defaultCenter().addObserver(name, [this](const fnd::Notification& n) {
              ++count;
              last = n.userInfo();
            })) {}
  int count = 0;
  fnd::UserInfo last;

 private:
  fnd::ObserverRegistration registration_;
};

}  // namespace svctest
