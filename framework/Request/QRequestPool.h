#pragma once

#include <cstddef>
#include <functional>
#include <memory>

// The threads requests run on: at most `size` at once, the rest waiting in
// order of issue. Workers are made as work comes, up to the size, and stay
// until the pool goes. Each worker keeps its HTTP connections open between
// requests (net::KeptConnections). A worker that finishes looks for the next
// task a moment (50 us) before it sleeps, yielding its processor every few
// microseconds to any thread that wants it; a task another worker takes
// first does not end the moment. The worker asleep the shortest time is the
// one woken: a caller issuing one request after another keeps meeting the
// same worker, on the same connection. A task that says it is finishing
// (finishingTask) counts as a worker about to look. The pool's destructor
// lets queued work run first and may run on one of its own workers (the last
// holder let go there): that worker is left to end by itself.
class QRequestPool {
 public:
  // The setting that sizes the process's pool; a value that is not a whole
  // number from 1 up means the default.
  static constexpr const char* kSizeSetting = "request.poolSize";
  static constexpr std::size_t kDefaultSize = 8;

  explicit QRequestPool(std::size_t size);
  ~QRequestPool();
  QRequestPool(const QRequestPool&) = delete;
  QRequestPool& operator=(const QRequestPool&) = delete;

  // The pool every requester shares, made with the setting's size when the
  // first requester asks; it goes with the last requester (and its requests).
  static std::shared_ptr<QRequestPool> shared();

  // Queues the task. False (the task dropped) only when no worker exists and
  // none can be made, so nothing would ever run it.
  bool submit(std::function<void()> task);

  std::size_t size() const { return mSize; }

  // For a task on a worker: what is left of it is short and waits for
  // nothing (an outcome being handed over). Until the task returns, its
  // worker counts as one about to look for the next task, so a task that
  // another thread queues meanwhile (the caller that has just heard the
  // outcome, issuing its next request) waits for it instead of waking or
  // starting another worker; a task that runs on long after saying so holds
  // that up. What the task queues itself is not left to it. Elsewhere it
  // does nothing.
  static void finishingTask();

 private:
  struct State;
  struct Sleeper;
  struct CurrentWorker;
  static CurrentWorker& currentWorker();
  static void work(const std::shared_ptr<State>& state, Sleeper& own);

  const std::size_t mSize;
  std::shared_ptr<State> mState;
};
