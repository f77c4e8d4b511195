#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace peer {

// Holds the threads that pass it until the test opens it. Waiting on a gate
// is how tests wait for work on other threads, instead of sleeping.
class Gate {
 public:
  void open() {
    // Notified under the lock: a waiter may destroy the gate once it returns.
    std::lock_guard lock(mMutex);
    mOpen = true;
    mChanged.notify_all();
  }
  void pass() {
    std::unique_lock lock(mMutex);
    mChanged.wait(lock, [&] { return mOpen; });
  }
  // A bounded pass, so a fault fails the test instead of hanging it: true
  // when the gate opened within the time.
  bool passWithin(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mMutex);
    return mChanged.wait_for(lock, timeout, [&] { return mOpen; });
  }

 private:
  std::mutex mMutex;
  std::condition_variable mChanged;
  bool mOpen = false;
};

// Opens its gate when it goes: a failed check must not leave a thread held
// at the gate (a server's, still answering).
struct OpenAtEnd {
  Gate& gate;
  ~OpenAtEnd() { gate.open(); }
};

}  // namespace peer
