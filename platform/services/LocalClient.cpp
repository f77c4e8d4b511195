#include "platform/services/LocalClient.h"

#include <algorithm>

namespace svc {

void CallRecord::add(std::string operation, std::vector<std::string> arguments) {
  std::lock_guard lock(mutex_);
  calls_.push_back(Call{std::move(operation), std::move(arguments)});
}

std::vector<Call> CallRecord::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<Call> CallRecord::calls(const std::string& operation) const {
  std::lock_guard lock(mutex_);
  std::vector<Call> found;
  std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(found),
               [&](const Call& call) { return call.operation == operation; });
  return found;
}

std::size_t CallRecord::count(const std::string& operation) const { return calls(operation).size(); }

void CallRecord::clear() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

SerialWorker::SerialWorker() : thread_([this] { run(); }) {}

SerialWorker::~SerialWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void SerialWorker::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  changed_.notify_all();
}

void SerialWorker::waitUntilIdle() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return tasks_.empty() && !busy_; });
}

void SerialWorker::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
    if (tasks_.empty()) return;  // stopping, nothing left
    auto task = std::move(tasks_.front());
    tasks_.pop_front();
    busy_ = true;
    lock.unlock();
    task();
    lock.lock();
    busy_ = false;
    changed_.notify_all();
  }
}

std::string boolText(bool value) { return value ? "true" : "false"; }

}  // namespace svc
