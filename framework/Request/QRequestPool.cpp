#include "framework/Request/QRequestPool.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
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

namespace {

// How long a worker that has just finished looks for the next task before it
// sleeps: a caller that issues its next request on hearing the last one's
// outcome finds the same worker (its connection open, its caches warm) still
// awake, and nobody has to be woken.
constexpr std::chrono::microseconds kLinger{50};

// A lingering worker yields its processor at once and then this often. The
// caller it has just told an outcome is at times woken onto this very
// processor; a worker spinning on would keep it waiting to the end of the
// linger, and then sleep before the caller's next request came. Yielding lets
// the caller run and issue that request while the worker still looks.
constexpr std::chrono::microseconds kYieldEvery{5};

// A spinning thread's hint to the processor between yields; no system call,
// so the worker sees the next task within a few hundred nanoseconds.
inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

}  // namespace

// A worker's own wake-up, so that the pool chooses whom it wakes.
struct QRequestPool::Sleeper {
  std::condition_variable wake;
  bool woken = false;  // under the state's mutex
};

struct QRequestPool::State {
  std::mutex mutex;
  std::deque<std::function<void()>> queue;
  // The queue's length, read by lingering workers without the lock.
  std::atomic<std::size_t> queued{0};
  std::atomic<bool> closingNow{false};
  std::vector<std::thread> workers;
  // The workers' wake-ups; they stay as long as the state, so a submitter may
  // signal one after letting go of the lock.
  std::vector<std::unique_ptr<Sleeper>> sleepers;
  // Asleep, the last to fall asleep last: it is woken first, being the one
  // whose connection and caches are the freshest.
  std::vector<Sleeper*> asleep;
  std::size_t lingering = 0;  // awake, between tasks, looking for the next
  std::size_t coming = 0;     // woken or started for a task, not yet looking
  std::size_t finishing = 0;  // in a task that has said it is about to end
  bool closing = false;
};

// The pool whose task the calling thread runs, if any.
struct QRequestPool::CurrentWorker {
  State* state = nullptr;
  bool finishing = false;  // counted in the state's `finishing`
};

QRequestPool::CurrentWorker& QRequestPool::currentWorker() {
  thread_local CurrentWorker current;
  return current;
}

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
    mState->closingNow.store(true, std::memory_order_relaxed);
    workers.swap(mState->workers);
    for (const auto& sleeper : mState->sleepers) sleeper->wake.notify_all();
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
  Sleeper* toWake = nullptr;
  {
    std::lock_guard lock(mState->mutex);
    State& state = *mState;
    if (state.closing) return false;
    state.queue.push_back(std::move(task));
    state.queued.store(state.queue.size(), std::memory_order_release);
    // Lingering workers, those already on their way and those finishing a
    // task take queued tasks first; only a task none of them will take wakes
    // or starts another. A task does not wait for its own worker.
    const CurrentWorker& self = currentWorker();
    const std::size_t taking = state.lingering + state.coming + state.finishing -
                               (self.state == &state && self.finishing ? 1 : 0);
    if (state.queue.size() <= taking) return true;
    if (!state.asleep.empty()) {
      toWake = state.asleep.back();
      state.asleep.pop_back();
      toWake->woken = true;
      ++state.coming;
    } else if (state.workers.size() < mSize) {
      try {
        state.sleepers.push_back(std::make_unique<Sleeper>());
        Sleeper* own = state.sleepers.back().get();
        state.workers.emplace_back([state = mState, own] { work(state, *own); });
        ++state.coming;
      } catch (const std::system_error& e) {
        qlog::write(std::string("request worker not started: ") + e.what());
        if (state.workers.empty()) {
          state.queue.pop_back();
          state.queued.store(state.queue.size(), std::memory_order_release);
          return false;
        }
        // The workers there are take it in turn.
      }
    }
    // Otherwise every worker is busy: the first to finish takes it.
  }
  if (toWake) toWake->wake.notify_one();
  return true;
}

void QRequestPool::work(const std::shared_ptr<State>& state, Sleeper& own) {
  // One libcurl handle for the worker's life: its requests reuse the
  // connections of the ones before (kept alive to the same host).
  net::KeptConnections kept;
  CurrentWorker& self = currentWorker();
  self.state = state.get();
  std::unique_lock lock(state->mutex);
  --state->coming;  // started for a task
  for (;;) {
    if (!state->queue.empty()) {
      std::function<void()> task = std::move(state->queue.front());
      state->queue.pop_front();
      state->queued.store(state->queue.size(), std::memory_order_release);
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
      if (self.finishing) {
        self.finishing = false;
        --state->finishing;
      }
      continue;
    }
    if (state->closing) return;  // closing, and nothing left to run

    // Linger a moment before sleeping. A task another lingering worker took
    // first does not end it: the next one may come within the moment.
    ++state->lingering;
    const auto start = std::chrono::steady_clock::now();
    const auto until = start + kLinger;
    auto nextYield = start;
    for (;;) {
      lock.unlock();
      auto now = std::chrono::steady_clock::now();
      while (state->queued.load(std::memory_order_acquire) == 0 &&
             !state->closingNow.load(std::memory_order_relaxed) && now < until) {
        if (now >= nextYield) {
          std::this_thread::yield();
          nextYield = std::chrono::steady_clock::now() + kYieldEvery;
        } else {
          relax();
        }
        now = std::chrono::steady_clock::now();
      }
      lock.lock();
      if (!state->queue.empty() || state->closing || now >= until) break;
    }
    --state->lingering;
    if (!state->queue.empty() || state->closing) continue;

    state->asleep.push_back(&own);
    own.wake.wait(lock, [&] { return own.woken || state->closing; });
    if (own.woken) {
      own.woken = false;
      --state->coming;
    } else {
      // Closing: no longer to be woken.
      state->asleep.erase(std::remove(state->asleep.begin(), state->asleep.end(), &own), state->asleep.end());
    }
  }
}

void QRequestPool::finishingTask() {
  CurrentWorker& self = currentWorker();
  if (!self.state || self.finishing) return;
  std::lock_guard lock(self.state->mutex);
  ++self.state->finishing;
  self.finishing = true;
}
