#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// What the local stand-ins of outside clients share: a record of every call
// that tests read, and the thread on which a client library of its own would
// call back.
namespace svc {

// One call into a client: its operation and the values passed, as texts.
struct Call {
  std::string operation;
  std::vector<std::string> arguments;

  bool operator==(const Call&) const = default;
};

// A record of calls, safe to add to from any thread. Kept in memory only:
// nothing here is ever logged, since keys and secrets pass through it.
class CallRecord {
 public:
  void add(std::string operation, std::vector<std::string> arguments = {});
  std::vector<Call> calls() const;
  // The calls of one operation, oldest first.
  std::vector<Call> calls(const std::string& operation) const;
  std::size_t count(const std::string& operation) const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<Call> calls_;
};

// One thread running posted tasks in order, as a client library's own queue
// does. waitUntilIdle() lets a test wait for the answers without sleeping.
class SerialWorker {
 public:
  SerialWorker();
  ~SerialWorker();  // runs what is still queued, then joins
  SerialWorker(const SerialWorker&) = delete;
  SerialWorker& operator=(const SerialWorker&) = delete;

  void post(std::function<void()> task);
  // Returns once every task posted before (and by those tasks) has run.
  void waitUntilIdle();
  std::thread::id threadId() const { return thread_.get_id(); }

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> tasks_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

std::string boolText(bool value);

// The process's instance of a client interface: the local implementation
// unless another was installed (a test's own, or a real client).
template <typename Interface, typename Local>
class ProcessInstance {
 public:
  static std::shared_ptr<Interface> get() {
    std::lock_guard lock(mutex());
    if (!slot()) slot() = std::make_shared<Local>();
    return slot();
  }
  // Installs `next` (null: a fresh local one on next use); returns the previous one.
  static std::shared_ptr<Interface> install(std::shared_ptr<Interface> next) {
    std::lock_guard lock(mutex());
    auto previous = std::move(slot());
    slot() = std::move(next);
    return previous;
  }

 private:
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  static std::shared_ptr<Interface>& slot() {
    static std::shared_ptr<Interface> s;
    return s;
  }
};

}  // namespace svc
