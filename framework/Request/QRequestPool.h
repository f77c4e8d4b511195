#pragma once

#include <cstddef>
#include <functional>
#include <memory>

// The threads requests run on: at most `size` at once, the rest waiting in
// order of issue. Workers are made as work comes, up to the size, and stay
// until the pool goes. Each worker keeps its HTTP connections open between
// requests (net::KeptConnections). A worker that finishes looks for the next
// task a moment (50 us) before it sleeps, and the worker asleep the shortest
// time is the one woken: a caller issuing one request after another keeps
// meeting the same worker, on the same connection. The pool's destructor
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

 private:
  struct State;
  struct Sleeper;
  static void work(const std::shared_ptr<State>& state, Sleeper& own);

  const std::size_t mSize;
  std::shared_ptr<State> mState;
};
