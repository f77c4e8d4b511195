#include "framework/runloop/QRunLoop.h"

#include <algorithm>
#include <set>

struct QRunLoop::State {
  explicit State(std::shared_ptr<fnd::Clock> loopClock) : clock(std::move(loopClock)) {}

  std::int64_t nowMillis() const { return clock->now().time_since_epoch().count(); }

  const std::shared_ptr<fnd::Clock> clock;
  mutable std::mutex mutex;
  mutable std::condition_variable condition;  // the loop's thread sleeps here
  mutable std::condition_variable idle;       // waitForIdle and waitUntilStopped sleep here
  std::deque<std::shared_ptr<QRunLoopAction>> queue;
  bool running = false;
  std::size_t runningBlocks = 0;
  // Each start makes a new generation; a thread serves only its own, so a
  // stopped loop's thread still finishing a block never takes new work.
  std::uint64_t generation = 0;
  std::set<std::uint64_t> endedGenerations;  // threads that left run(), not yet joined
  std::size_t liveThreads = 0;
};

namespace {
void joinOrLeave(std::thread& thread) {
  if (!thread.joinable()) return;
  if (thread.get_id() == std::this_thread::get_id()) {
    // Destroyed from its own block: the thread holds the state and ends by itself.
    thread.detach();
  } else {
    thread.join();
  }
}
}  // namespace

QRunLoop::QRunLoop(std::shared_ptr<fnd::Clock> clock)
    : mState(std::make_shared<State>(clock ? std::move(clock) : std::make_shared<fnd::WallClock>())) {}

QRunLoop::~QRunLoop() {
  stop();
  std::vector<std::pair<std::uint64_t, std::thread>> threads;
  {
    std::lock_guard lock(mState->mutex);
    threads.swap(mThreads);
  }
  for (auto& [generation, thread] : threads) joinOrLeave(thread);
}

bool QRunLoop::isRun() const {
  std::lock_guard lock(mState->mutex);
  return mState->running;
}

std::size_t QRunLoop::getActionCount() const {
  std::lock_guard lock(mState->mutex);
  return mState->queue.size() + mState->runningBlocks;
}

void QRunLoop::start() {
  std::vector<std::thread> ended;
  {
    std::lock_guard lock(mState->mutex);
    if (mState->running) return;
    mState->running = true;
    const std::uint64_t generation = ++mState->generation;
    // Threads that already left run() are joined now (they only have to
    // return); a thread still in a block is left to the destructor.
    for (auto it = mThreads.begin(); it != mThreads.end();) {
      if (mState->endedGenerations.erase(it->first) != 0) {
        ended.push_back(std::move(it->second));
        it = mThreads.erase(it);
      } else {
        ++it;
      }
    }
    ++mState->liveThreads;
    try {
      mThreads.emplace_back(generation, std::thread([state = mState, generation] { run(state, generation); }));
    } catch (...) {
      --mState->liveThreads;
      mState->running = false;
      throw;
    }
  }
  for (std::thread& thread : ended) joinOrLeave(thread);
}

void QRunLoop::stop() {
  // Dropped outside the lock: a block's captures may lead back to this loop.
  std::deque<std::shared_ptr<QRunLoopAction>> dropped;
  {
    std::lock_guard lock(mState->mutex);
    if (!mState->running) return;
    mState->running = false;
    for (auto& action : mState->queue) action->cancel();
    dropped.swap(mState->queue);
  }
  mState->condition.notify_all();
  mState->idle.notify_all();
}

void QRunLoop::addAction(QRunBlock block, std::int64_t delayMillis) {
  if (!block) return;
  {
    std::lock_guard lock(mState->mutex);
    if (!mState->running) return;
    const auto action = std::make_shared<QRunLoopAction>(
        std::move(block), mState->nowMillis() + std::max<std::int64_t>(delayMillis, 0));
    auto& queue = mState->queue;
    // After every action due at the same time or earlier: FIFO among equals.
    const auto at =
        std::upper_bound(queue.begin(), queue.end(), action->getWhen(),
                         [](std::int64_t when, const auto& queued) { return when < queued->getWhen(); });
    queue.insert(at, action);
    // Under the lock: once it is released the block may run and even
    // destroy this loop, so nothing of it is touched afterwards.
    mState->condition.notify_all();
  }
}

void QRunLoop::removeAction(const QRunBlock& block) {
  std::vector<std::shared_ptr<QRunLoopAction>> removed;  // dropped outside the lock
  {
    std::lock_guard lock(mState->mutex);
    if (!mState->running) return;
    auto& queue = mState->queue;
    for (auto it = queue.begin(); it != queue.end();) {
      if ((*it)->getBlock() == block) {
        (*it)->cancel();
        removed.push_back(std::move(*it));
        it = queue.erase(it);
      } else {
        ++it;
      }
    }
  }
  if (!removed.empty()) {
    mState->condition.notify_all();
    mState->idle.notify_all();
  }
}

void QRunLoop::wake() {
  // The clock moved outside the lock: passing through the lock makes sure the
  // thread either reads the new time or is already waiting for this notify.
  { std::lock_guard lock(mState->mutex); }
  mState->condition.notify_all();
}

bool QRunLoop::waitForIdle(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mState->mutex);
  return mState->idle.wait_for(lock, timeout,
                               [this] { return mState->queue.empty() && mState->runningBlocks == 0; });
}

bool QRunLoop::waitUntilStopped(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mState->mutex);
  return mState->idle.wait_for(lock, timeout, [this] { return !mState->running && mState->liveThreads == 0; });
}

void QRunLoop::run(const std::shared_ptr<State>& state, std::uint64_t generation) {
  std::unique_lock lock(state->mutex);
  const auto current = [&] { return state->running && state->generation == generation; };
  while (current()) {
    if (state->queue.empty()) {
      state->condition.wait(lock);
      continue;
    }
    const std::int64_t wait = state->queue.front()->getWhen() - state->nowMillis();
    if (wait > 0) {
      // Any add, removal, stop or wake ends the wait; then the queue and the
      // clock are looked at again, so an earlier action runs first.
      state->condition.wait_for(lock, std::chrono::milliseconds(wait));
      continue;
    }
    auto action = std::move(state->queue.front());
    state->queue.pop_front();
    ++state->runningBlocks;
    lock.unlock();
    action->run();
    action.reset();  // the block's captures go outside the lock
    lock.lock();
    --state->runningBlocks;
    if (state->queue.empty()) state->idle.notify_all();
  }
  state->endedGenerations.insert(generation);
  --state->liveThreads;
  state->idle.notify_all();
}

// ---- QRunLoopPool ----

QRunLoopPool::QRunLoopPool(std::size_t count, std::shared_ptr<fnd::Clock> clock) {
  mLoops.reserve(count);
  for (std::size_t i = 0; i < count; ++i) mLoops.push_back(std::make_unique<QRunLoop>(clock));
}

void QRunLoopPool::addAction(QRunLoopPoolRunnable& runnable) {
  if (mLoops.empty()) return;
  std::size_t chosen = 0;
  std::size_t fewest = SIZE_MAX;
  for (std::size_t i = 0; i < mLoops.size(); ++i) {
    QRunLoop& loop = *mLoops[i];
    if (!loop.isRun()) {
      loop.start();
      chosen = i;
      fewest = 0;
      break;
    }
    const std::size_t count = loop.getActionCount();
    if (count == 0) {
      chosen = i;
      fewest = 0;
      break;
    }
    if (count < fewest) {
      fewest = count;
      chosen = i;
    }
  }
  mLoops[chosen]->addAction(runnable.block());
  runnable.setRunLoopIndex(chosen);
}

void QRunLoopPool::removeAction(const QRunLoopPoolRunnable& runnable) {
  if (runnable.runLoopIndex() < mLoops.size())
    mLoops[runnable.runLoopIndex()]->removeAction(runnable.block());
}

void QRunLoopPool::stop() {
  for (auto& loop : mLoops) loop->stop();
}
