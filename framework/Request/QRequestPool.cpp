#include "framework/Request/QRequestPool.h"

#include <charconv>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "framework/base/QLog.h"
#include "platform/foundation/Settings.h"
#include "platform/net/HttpClient.h"

struct QRequestPool::State {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::function<void()>> queue;
  std::vector<std::thread> workers;
  std::size_t busy = 0;
  bool closing = false;
};

namespace {

std::size_t sizeFromSettings() {
  fnd::Settings& settings = fnd::Settings::shared();
  settings.define(QRequestPool::kSizeSetting, std::to_string(QRequestPool::kDefaultSize));
  const std::string text = settings.value(QRequestPool::kSizeSetting);
  std::size_t size = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), size);
  if (ec != std::errc() || end != text.data() + text.size() || size == 0) {
    qlog::write(std::string(QRequestPool::kSizeSetting) + " is not a whole number from 1 up; " +
                std::to_string(QRequestPool::kDefaultSize) + " is used");
    return QRequestPool::kDefaultSize;
  }
  return size;
}

}  // namespace

QRequestPool::QRequestPool(std::size_t size)
    : mSize(size == 0 ? 1 : size), mState(std::make_shared<State>()) {}

QRequestPool::~QRequestPool() {
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(mState->mutex);
    mState->closing = true;
    workers.swap(mState->workers);
    mState->changed.notify_all();
  }
  for (std::thread& worker : workers) {
    if (worker.get_id() == std::this_thread::get_id()) {
      worker.detach();  // it holds the state and leaves once the queue is empty
    } else {
      worker.join();
    }
  }
}

std::shared_ptr<QRequestPool> QRequestPool::shared() {
  static std::mutex mutex;
  static std::weak_ptr<QRequestPool> current;
  std::lock_guard lock(mutex);
  if (auto pool = current.lock()) return pool;
  auto pool = std::make_shared<QRequestPool>(sizeFromSettings());
  current = pool;
  return pool;
}

bool QRequestPool::submit(std::function<void()> task) {
  if (!task) return false;
  std::lock_guard lock(mState->mutex);
  if (mState->closing) return false;
  mState->queue.push_back(std::move(task));
  const std::size_t idle = mState->workers.size() - mState->busy;
  if (mState->queue.size() > idle && mState->workers.size() < mSize) {
    try {
      mState->workers.emplace_back([state = mState] { work(state); });
    } catch (const std::system_error& e) {
      qlog::write(std::string("request worker not started: ") + e.what());
      if (mState->workers.empty()) {
        mState->queue.pop_back();
        return false;
      }
      // The workers there are take it in turn.
    }
  }
  mState->changed.notify_one();
  return true;
}

void QRequestPool::work(const std::shared_ptr<State>& state) {
  // One libcurl handle for the worker's life: its requests reuse the
  // connections of the ones before (kept alive to the same host).
  net::KeptConnections kept;
  std::unique_lock lock(state->mutex);
  for (;;) {
    state->changed.wait(lock, [&] { return state->closing || !state->queue.empty(); });
    if (state->queue.empty()) return;  // closing, and nothing left to run
    std::function<void()> task = std::move(state->queue.front());
    state->queue.pop_front();
    ++state->busy;
    lock.unlock();
    try {
      task();
    } catch (const std::exception& e) {
      // Requesters catch their own; a worker must not end over another task's fault.
      qlog::write("request pool task raised " + qlog::describe(e));
    } catch (...) {
      qlog::write("request pool task raised");
    }
    // The task's captures go outside the lock: the last requester, and with
    // it this pool, may go here.
    task = nullptr;
    lock.lock();
    --state->busy;
  }
}
