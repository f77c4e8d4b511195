/*
 * Exercises the main queue from several real threads: posting, quitting, cancelling a timer and
 * handing back request results. Tests on a scoped queue drive it by hand from the test's thread,
 * while those on the wall clock block in run() until something quits the queue. Plain variables
 * are touched only by tasks and by the test's own thread; what other threads touch directly is
 * atomic.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

#include "platform/foundation/MainQueue.h"
#include "platform/net/HttpClient.h"
#include "tests/peer/StandInServer.h"

namespace {

using namespace std::chrono_literals;

// Order is promised per posting thread only, so the numbers are kept apart by thread; how the
// threads interleave is left open.
TEST(MainQueueThreadsTest, PostsFromManyThreadsAllRunInEachThreadsOrder) {
  fnd::ScopedMainQueue main;
  constexpr int kThreads = 8;
  constexpr int kPerThread = 500;
  std::map<int, std::vector<int>> seen;  // touched on the main thread only
  bool allOnMain = true;

  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        // t and i are copied because the task may run after the loop has moved on or the poster
        // has ended.
        main->post([&, t, i] {
          allOnMain = allOnMain && fnd::isMainThread();
          seen[t].push_back(i);
        });
      }
    });
  }
  // Running while the posts still arrive.
  while (true) {
    main->runUntilIdle();
    bool done = true;
    // Reading seen without a lock is fine here, as the tasks that fill it run inside runUntilIdle
    // on this same thread. The loop ends once all 8 × 500 = 4000 tasks have run.
    for (int t = 0; t < kThreads; ++t) done = done && seen[t].size() == kPerThread;
    if (done) break;
    std::this_thread::yield();
  }
  for (auto& poster : posters) poster.join();

  EXPECT_TRUE(allOnMain);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kPerThread));
    for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(seen[t][i], i) << "thread " << t;
  }
}

TEST(MainQueueThreadsTest, RunOnTheWallClockReturnsAfterTheTasksPostedBeforeQuit) {
  fnd::MainQueue queue(std::make_shared<fnd::WallClock>());
  // A far timer: run() waits for it, and must still wake for every post.
  queue.postAfter(1h, [] { FAIL() << "the far timer fired"; });
  std::atomic<int> ran{0};
  std::thread worker([&] {
    for (int i = 0; i < 100; ++i) queue.post([&] { ++ran; });
    // Quitting comes from the worker while run() may be asleep until the far timer, so it has to
    // wake the queue as a post does.
    queue.quit();
    queue.post([&] { ran += 1000; });  // after the quit: left for a later run
  });
  queue.run();
  worker.join();
  // Exactly 100 shows both halves: no earlier post was lost, and the later one, which would make
  // it 1100, did not run.
  EXPECT_EQ(ran, 100);
  EXPECT_EQ(queue.pendingTimerCount(), 1u);
}

TEST(MainQueueThreadsTest, ADueWallClockTimerEndsTheWait) {
  fnd::MainQueue queue(std::make_shared<fnd::WallClock>());
  bool fired = false;
  queue.postAfter(0ms, [&] {
    fired = true;
    queue.quit();
  });
  // Nothing else quits this queue, so run() returns only if the due timer wakes it.
  queue.run();
  EXPECT_TRUE(fired);
}

TEST(MainQueueThreadsTest, CancelFromAnotherThreadWhileTheTimerRuns) {
  fnd::ScopedMainQueue main;
  std::atomic<int> fired{0};
  fnd::TimerHandle timer = main->postRepeating(10ms, [&] { ++fired; });
  std::atomic<bool> cancelled{false};
  std::thread canceller([&] {
    while (fired.load() < 3) std::this_thread::yield();
    timer.cancel();
    // Set only after cancel() has returned, so the main thread keeps the timer running during the
    // cancel itself and the count taken below is final.
    cancelled = true;
  });
  while (!cancelled) main->advance(10ms);
  canceller.join();
  const int atCancel = fired.load();
  // A second is a hundred periods of 10 ms, so a timer still alive would show.
  main->advance(1s);
  EXPECT_EQ(fired.load(), atCancel) << "no run after the cancel returned";
  EXPECT_FALSE(timer.active());
}

// The shape of every server call: the exchange on a thread of its own, the
// outcome posted back to the main thread.
TEST(MainQueueThreadsTest, RequestThreadsPostTheirOutcomeToTheMainThread) {
  fnd::ScopedMainQueue main;
  peer::StandInServer server;
  server.setHandler("/echo", [](const peer::RecordedRequest& r) {
    return peer::Reply{200, r.field("req").value_or("")};
  });
  constexpr int kRequests = 20;
  std::vector<std::string> outcomes;  // main thread only
  std::atomic<int> posted{0};
  std::vector<std::thread> requests;
  for (int i = 0; i < kRequests; ++i) {
    requests.emplace_back([&, i] {
      net::HttpResult result =
          net::HttpClient::postForm(server.baseUrl() + "/echo", {{"req", std::to_string(i)}});
      // The text is moved into the task by value, since result ends with its thread; a failed
      // exchange shows up as "failed" in the comparison.
      fnd::postToMain([&, text = result.text.value_or("failed")] {
        EXPECT_TRUE(fnd::isMainThread());
        outcomes.push_back(text);
      });
      ++posted;
    });
  }
  // Once the threads are joined every outcome is in the queue, so a single run until idle delivers
  // all of them.
  for (auto& request : requests) request.join();
  main->runUntilIdle();
  EXPECT_EQ(posted, kRequests);
  ASSERT_EQ(outcomes.size(), static_cast<std::size_t>(kRequests));
  // Requests finish in any order, so both lists are sorted as text, where "10" comes before "2".
  std::sort(outcomes.begin(), outcomes.end());
  std::vector<std::string> expected;
  for (int i = 0; i < kRequests; ++i) expected.push_back(std::to_string(i));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(outcomes, expected);
}

}  // namespace
