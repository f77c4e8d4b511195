#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/foundation/BackgroundQueue.h"
#include "platform/foundation/MainQueue.h"
#include "platform/ui/ImageBlur.h"

namespace {

ui::ImagePtr stripes(int w, int h) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4, 255);
  for (std::size_t i = 0; i < rgba.size(); i += 8) rgba[i] = 0;
  return ui::Image::fromPixels(w, h, std::move(rgba));
}

TEST(ImageBlur, InTheBackgroundTheResultComesOnTheMainQueue) {
  fnd::ScopedMainQueue main;
  auto source = stripes(64, 64);
  ui::ImagePtr result;
  bool onMain = false;
  ui::applyBlurInBackground(source, {20, ui::Color::clear(), 1.4}, [&](ui::ImagePtr image) {
    onMain = fnd::isMainThread();
    result = std::move(image);
  });
  fnd::BackgroundQueue::shared().drain();
  main->runUntilIdle();
  ASSERT_TRUE(result);
  EXPECT_TRUE(onMain);
  EXPECT_EQ(result->rgba(), ui::applyBlur(source, {20, ui::Color::clear(), 1.4})->rgba());
}

// The screen that asked, and the queue it lives on, may go before the
// picture is ready (a test ending, say): the result then goes nowhere, and
// the background thread goes on with the next task.
TEST(ImageBlur, AResultWhoseQueueHasGoneIsDropped) {
  bool heard = false;
  auto gone = std::make_shared<std::promise<void>>();
  {
    fnd::ScopedMainQueue main;
    // The blur waits behind this task until the queue has gone.
    fnd::BackgroundQueue::shared().post([wait = gone->get_future().share()] { wait.wait(); });
    ui::applyBlurInBackground(stripes(64, 64), {20, ui::Color::clear(), 1.4}, [&](ui::ImagePtr) { heard = true; });
  }
  gone->set_value();
  fnd::BackgroundQueue::shared().drain();
  EXPECT_FALSE(heard);
  bool ranAfter = false;
  fnd::BackgroundQueue::shared().post([&] { ranAfter = true; });
  fnd::BackgroundQueue::shared().drain();
  EXPECT_TRUE(ranAfter);
}

// A task that raises is the task's fault: the queue runs the next ones.
TEST(BackgroundQueue, ATaskThatRaisesLeavesTheQueueRunning) {
  fnd::BackgroundQueue queue;
  bool ranAfter = false;
  queue.post([] { throw std::runtime_error("fault"); });
  queue.post([&] { ranAfter = true; });
  queue.drain();
  EXPECT_TRUE(ranAfter);
}

TEST(BackgroundQueue, RunsInOrderAndFinishesWhatWasPostedWhenItGoes) {
  std::vector<int> ran;
  {
    fnd::BackgroundQueue queue;
    for (int i = 0; i < 50; ++i) queue.post([&ran, i] { ran.push_back(i); });
  }
  ASSERT_EQ(ran.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(ran[static_cast<std::size_t>(i)], i);
}

}  // namespace
