#include "framework/runloop/QRunLoop.h"

#include <algorithm>

QRunLoop::QRunLoop(std::shared_ptr<fnd::Clock> clock)
    : mClock(clock ? std::move(clock) : std::make_shared<fnd::WallClock>()) {}

QRunLoop::~QRunLoop() {
  stop();
  if (mThread.joinable()) {
    if (mThread.get_id() == std::this_thread::get_id()) {
      mThread.detach();
    } else {
      mThread.join();
    }
  }
}

std::int64_t QRunLoop::nowMillis() const { return mClock->now().time_since_epoch().count(); }

bool QRunLoop::isRun() const {
  std::lock_guard lock(mMutex);
  return mRunning;
}

std::size_t QRunLoop::getActionCount() const {
  std::lock_guard lock(mMutex);
  return mQueue.size() + (mInAction ? 1 : 0);
}

void QRunLoop::start() {
  std::thread previous;
  {
    std::lock_guard lock(mMutex);
    if (mRunning) return;
    mRunning = true;
    ++mGeneration;
    previous = std::move(mThread);
    mThread = std::thread([this, generation = mGeneration] { run(generation); });
  }
  if (previous.joinable()) {
    // The old thread serves an ended generation and leaves after its block.
    if (previous.get_id() == std::this_thread::get_id()) {
      previous.detach();
    } else {
      previous.join();
    }
  }
}

void QRunLoop::stop() {
  {
    std::lock_guard lock(mMutex);
    if (!mRunning) return;
    mRunning = false;
    for (auto& action : mQueue) action->cancel();
    mQueue.clear();
  }
  mCondition.notify_all();
  mIdleCondition.notify_all();
}

void QRunLoop::addAction(QRunBlock block, std::int64_t delayMillis) {
  if (!block) return;
  {
    std::lock_guard lock(mMutex);
    if (!mRunning) return;
    const auto action = std::make_shared<QRunLoopAction>(
        std::move(block), nowMillis() + std::max<std::int64_t>(delayMillis, 0));
    // After every action due at the same time or earlier: FIFO among equals.
    const auto at =
        std::upper_bound(mQueue.begin(), mQueue.end(), action->getWhen(),
                         [](std::int64_t when, const auto& queued) { return when < queued->getWhen(); });
    mQueue.insert(at, action);
  }
  // Under no lock, but after the insert: the thread re-checks the queue
  // under the lock before it sleeps, so no wake-up is lost.
  mCondition.notify_all();
}

void QRunLoop::removeAction(const QRunBlock& block) {
  bool removed = false;
  {
    std::lock_guard lock(mMutex);
    if (!mRunning) return;
    const auto end = std::remove_if(mQueue.begin(), mQueue.end(), [&](const auto& action) {
      if (action->getBlock() != block) return false;
      action->cancel();
      return true;
    });
    removed = end != mQueue.end();
    mQueue.erase(end, mQueue.end());
  }
  if (removed) {
    mCondition.notify_all();
    mIdleCondition.notify_all();
  }
}

void QRunLoop::wake() {
  // The clock moved outside the lock: passing through the lock makes sure the
  // thread either reads the new time or is already waiting for this notify.
  { std::lock_guard lock(mMutex); }
  mCondition.notify_all();
}

bool QRunLoop::waitForIdle(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mMutex);
  return mIdleCondition.wait_for(lock, timeout, [this] { return mQueue.empty() && !mInAction; });
}

void QRunLoop::run(std::uint64_t generation) {
  std::unique_lock lock(mMutex);
  const auto current = [&] { return mRunning && mGeneration == generation; };
  while (current()) {
    if (mQueue.empty()) {
      mCondition.wait(lock);
      continue;
    }
    const std::int64_t wait = mQueue.front()->getWhen() - nowMillis();
    if (wait > 0) {
      // Any add, removal, stop or wake ends the wait; then the queue and the
      // clock are looked at again, so an earlier action runs first.
      mCondition.wait_for(lock, std::chrono::milliseconds(wait));
      continue;
    }
    const auto action = mQueue.front();
    mQueue.pop_front();
    mInAction = true;
    lock.unlock();
    action->run();
    lock.lock();
    mInAction = false;
    if (mQueue.empty()) mIdleCondition.notify_all();
  }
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
