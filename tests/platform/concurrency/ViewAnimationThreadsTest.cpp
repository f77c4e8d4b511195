#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/foundation/MainQueue.h"
#include "platform/ui/Animation.h"
#include "platform/ui/View.h"

namespace {

using namespace std::chrono_literals;
using ui::Rect;
using ui::View;

// The last reference to a view can go on another thread (a finished
// request's handler that held it); the view then forgets its running
// animations there while the main thread animates and draws others.
TEST(ViewAnimationThreadsTest, AViewLetGoOnAnotherThreadWhileTheMainThreadAnimates) {
  fnd::ScopedMainQueue main;
  auto shown = std::make_shared<View>(Rect{0, 0, 10, 10});
  std::mutex handedMutex;
  std::vector<std::shared_ptr<View>> handed;
  std::atomic<bool> done{false};

  std::thread worker([&] {
    while (!done.load() || [&] { std::lock_guard lock(handedMutex); return !handed.empty(); }()) {
      std::vector<std::shared_ptr<View>> mine;
      {
        std::lock_guard lock(handedMutex);
        mine.swap(handed);
      }
      mine.clear();  // the last references: the views die here
      std::this_thread::yield();
    }
  });

  for (int i = 0; i < 300; ++i) {
    auto gone = std::make_shared<View>(Rect{0, 0, 10, 10});
    ui::animate(1, [&] {
      gone->setCenter({100, static_cast<double>(i)});
      // Starts from 1, so the shown view runs from the first block on: the
      // other one may be gone by the time the test looks.
      shown->setAlpha(i % 2 ? 1 : 0.5);
    });
    {
      std::lock_guard lock(handedMutex);
      handed.push_back(std::move(gone));
    }
    main->advance(10ms);
    EXPECT_TRUE(ui::hasRunningAnimations(main.clock().now()));
    (void)ui::presentationState(*shown, main.clock().now());
  }
  done = true;
  worker.join();
  main->advance(2s);
  EXPECT_FALSE(ui::hasRunningAnimations(main.clock().now()));
}

}  // namespace
