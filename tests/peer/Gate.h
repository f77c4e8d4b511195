#pragma once

#include <condition_variable>
#include <mutex>

namespace peer {

// Holds the threads that pass it until the test opens it. Waiting on a gate
// is how tests wait for work on other threads, instead of sleeping.
class Gate {
 public:
  void open() {
    {
      std::lock_guard lock(mMutex);
      mOpen = true;
    }
    mChanged.notify_all();
  }
  void pass() {
    std::unique_lock lock(mMutex);
    mChanged.wait(lock, [&] { return mOpen; });
  }

 private:
  std::mutex mMutex;
  std::condition_variable mChanged;
  bool mOpen = false;
};

}  // namespace peer
