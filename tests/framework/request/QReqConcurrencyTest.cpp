#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "framework/Request/QReqManager.h"
#include "framework/Request/QRequestPool.h"
#include "framework/model/QJSONDeserializer.h"
#include "platform/foundation/Settings.h"
#include "tests/framework/request/RequestTestSupport.h"
#include "tests/peer/Gate.h"
#include "tests/peer/KeepAliveServer.h"
#include "tests/peer/StandInServer.h"

namespace {

using reqtest::Recorder;

// Answers each request with its own protocol number, so a reply that reached
// the wrong listener shows.
peer::Reply echoProtocol(const peer::RecordedRequest& request) {
  const auto req =
      QJSONSerializeFactory::getInstance().deserializeAs<QReqData>(request.field("req").value_or("{}"));
  return peer::Reply(200, R"({"code":1,"args":[)" + std::to_string(req->getProtocol()) + "]}");
}

TEST(RequestConcurrency, EveryOneOf200RequestsHearsExactlyOneOutcome) {
  constexpr int kRequests = 200;
  peer::StandInServer server;
  server.setHandler("/req", echoProtocol);
  QReqManager manager;
  manager.add("io", std::make_shared<QHttpPostRequester>(server.baseUrl() + "/req"));

  auto all = std::make_shared<Recorder>();
  std::vector<std::shared_ptr<Recorder>> each;
  for (int i = 0; i < kRequests; ++i) {
    auto own = std::make_shared<Recorder>();
    each.push_back(own);
    auto listener = std::make_shared<QReqTaskListener>();
    listener->setSucceedCallback([own, all](const std::shared_ptr<QReqResultContext>& context) {
      own->add({true, context->getIntArg(0), std::nullopt, {}, context});
      all->add({});
    });
    listener->setFailedCallback([own, all](std::int64_t code, const auto& description, const auto& context) {
      own->add({false, code, description, {}, context});
      all->add({});
    });
    manager.requestWithIOName("io", 1000 + i, nullptr, nullptr, listener);
  }
  ASSERT_TRUE(all->waitForOutcomes(kRequests));
  EXPECT_EQ(all->outcomes().size(), static_cast<std::size_t>(kRequests));
  for (int i = 0; i < kRequests; ++i) {
    const auto outcomes = each[static_cast<std::size_t>(i)]->outcomes();
    ASSERT_EQ(outcomes.size(), 1u) << i;
    EXPECT_TRUE(outcomes[0].succeeded) << i;
    EXPECT_EQ(outcomes[0].code, 1000 + i) << "reply of another request";
  }
  EXPECT_EQ(server.requestCount(), static_cast<std::size_t>(kRequests));
}

TEST(RequestConcurrency, RepliesOfOneRequesterAreDeliveredOneAtATime) {
  // As many as run at once: the server holds each reply until all are in.
  constexpr int kRequests = static_cast<int>(QRequestPool::kDefaultSize);
  peer::StandInServer server;
  // Holds every reply until all requests are in, so they come back together.
  std::mutex mutex;
  std::condition_variable allIn;
  int arrived = 0;
  server.setHandler("/req", [&](const peer::RecordedRequest&) {
    std::unique_lock lock(mutex);
    ++arrived;
    allIn.notify_all();
    allIn.wait_for(lock, reqtest::kWait, [&] { return arrived >= kRequests; });
    return peer::Reply(200, R"({"code":1})");
  });
  QReqManager manager;
  manager.add("io", std::make_shared<QHttpPostRequester>(server.baseUrl() + "/req"));

  auto recorder = std::make_shared<Recorder>();
  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};
  int unguarded = 0;  // touched only inside deliveries: ThreadSanitizer sees any overlap
  for (int i = 0; i < kRequests; ++i) {
    manager.requestWithIOName("io", i, nullptr, nullptr,
                              reqtest::recordingListener(recorder, [&](const auto&) {
                                if (inside.fetch_add(1) != 0) ++overlaps;
                                for (int spin = 0; spin < 1000; ++spin) std::this_thread::yield();
                                ++unguarded;
                                inside.fetch_sub(1);
                              }));
  }
  ASSERT_TRUE(recorder->waitForOutcomes(kRequests));
  EXPECT_EQ(overlaps.load(), 0);
  std::lock_guard lock(mutex);
  EXPECT_EQ(arrived, kRequests);
}

// Runs a script of the test's on the pool it is given.
class PooledRequester : public AQRequester {
 public:
  using Script = std::function<void(AQRequester&, const std::shared_ptr<QReqContext>&)>;
  PooledRequester(std::shared_ptr<QRequestPool> pool, Script script)
      : AQRequester(std::move(pool)), mScript(std::move(script)) {}
  void requestContext(const std::shared_ptr<QReqContext>& context) override { mScript(*this, context); }

 private:
  Script mScript;
};

// A listener of one request still running (on its request thread, under
// the requester's lock) does not hold up issuing the next one.
TEST(RequestConcurrency, IssuingDoesNotWaitForAnotherRequestsListener) {
  QReqManager manager;
  manager.add("s", std::make_shared<PooledRequester>(std::make_shared<QRequestPool>(2),
                                                     [](AQRequester& r, const auto& context) {
                                                       r.taskFinished(context, std::string(R"({"code":1})"));
                                                     }));
  peer::Gate inListener;
  peer::Gate issued;
  std::atomic<bool> heldTooLong{false};
  auto first = std::make_shared<Recorder>();
  manager.requestWithIOName("s", 1, nullptr, nullptr, reqtest::recordingListener(first, [&](const auto&) {
                              inListener.open();
                              if (!issued.passWithin(std::chrono::seconds(10))) heldTooLong = true;
                            }));
  ASSERT_TRUE(inListener.passWithin(reqtest::kWait));
  auto second = std::make_shared<Recorder>();
  manager.requestWithIOName("s", 2, nullptr, nullptr, reqtest::recordingListener(second));
  issued.open();
  ASSERT_TRUE(first->waitForOutcomes(1));
  ASSERT_TRUE(second->waitForOutcomes(1));
  EXPECT_FALSE(heldTooLong.load()) << "the second request was issued only once the first listener gave up";
  EXPECT_TRUE(second->outcomes().at(0).succeeded);
}

TEST(RequestPool, AtMostThePoolSizeRunAtOnceAndTheRestWait) {
  constexpr int kRequests = 6;
  peer::Gate gate;
  std::mutex mutex;
  std::condition_variable changed;
  int running = 0;
  int most = 0;
  QReqManager manager;
  manager.add("s", std::make_shared<PooledRequester>(
                       std::make_shared<QRequestPool>(2), [&](AQRequester& r, const auto& context) {
                         {
                           std::lock_guard lock(mutex);
                           most = std::max(most, ++running);
                           changed.notify_all();
                         }
                         gate.pass();
                         {
                           std::lock_guard lock(mutex);
                           --running;
                         }
                         r.taskFinished(context, std::string(R"({"code":1,"args":[)") +
                                                     std::to_string(context->getReqData()->getProtocol()) +
                                                     "]}");
                       }));
  std::vector<std::shared_ptr<Recorder>> each;
  for (int i = 0; i < kRequests; ++i) {
    each.push_back(std::make_shared<Recorder>());
    manager.requestWithIOName("s", i, nullptr, nullptr, reqtest::recordingListener(each.back()));
  }
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, reqtest::kWait, [&] { return running == 2; }));
  }
  gate.open();
  for (int i = 0; i < kRequests; ++i) {
    ASSERT_TRUE(each[static_cast<std::size_t>(i)]->waitForOutcomes(1)) << i;
    const auto outcomes = each[static_cast<std::size_t>(i)]->outcomes();
    ASSERT_EQ(outcomes.size(), 1u) << i;
    EXPECT_EQ(outcomes[0].context->getIntArg(0), i);
  }
  std::lock_guard lock(mutex);
  EXPECT_EQ(most, 2);
}

// Tells when the task holding it has been run and let go by its worker.
class EndSignal {
 public:
  explicit EndSignal(std::function<void()> signal) : mSignal(std::move(signal)) {}
  EndSignal(const EndSignal&) = delete;
  EndSignal& operator=(const EndSignal&) = delete;
  ~EndSignal() { mSignal(); }

 private:
  std::function<void()> mSignal;
};

// Three workers started, then requests one at a time with pauses between:
// each is taken by the worker that fell asleep last, the one whose
// connection was used last, rather than by the workers in turn.
TEST(RequestPool, RequestsOneAtATimeAllGoToTheWorkerThatRestedLeast) {
  constexpr int kWorkers = 3;
  constexpr int kRequests = 8;
  std::mutex mutex;
  std::condition_variable changed;
  int running = 0;
  int ended = 0;
  std::vector<std::thread::id> ranOn;
  peer::Gate gate;
  QRequestPool pool(kWorkers);  // goes first: its workers use what stands above
  auto endSignal = [&] {
    return std::make_shared<EndSignal>([&] {
      std::lock_guard lock(mutex);
      ++ended;
      changed.notify_all();
    });
  };
  for (int i = 0; i < kWorkers; ++i) {
    ASSERT_TRUE(pool.submit([&, end = endSignal()] {
      {
        std::lock_guard lock(mutex);
        ++running;
        changed.notify_all();
      }
      gate.pass();
    }));
  }
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, reqtest::kWait, [&] { return running == kWorkers; }));
  }
  gate.open();
  for (int i = 0; i < kRequests; ++i) {
    {
      std::unique_lock lock(mutex);
      ASSERT_TRUE(changed.wait_for(lock, reqtest::kWait, [&] { return ended == kWorkers + i; })) << i;
    }
    // Long past the moment a worker looks for more work before it sleeps.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(pool.submit([&, end = endSignal()] {
      std::lock_guard lock(mutex);
      ranOn.push_back(std::this_thread::get_id());
    }));
  }
  std::unique_lock lock(mutex);
  ASSERT_TRUE(changed.wait_for(lock, reqtest::kWait, [&] { return ended == kWorkers + kRequests; }));
  ASSERT_EQ(ranOn.size(), static_cast<std::size_t>(kRequests));
  for (const std::thread::id& id : ranOn) EXPECT_EQ(id, ranOn.front());
}

// The caller an outcome wakes may issue its next request before the worker
// that delivered it has left its task: that worker takes it, and no other is
// started for it. What a finishing task queues itself goes elsewhere, or the
// task would wait for itself.
TEST(RequestPool, WhatOthersQueueWhileATaskFinishesIsLeftToItsWorker) {
  QRequestPool pool(2);
  peer::Gate finishing;
  peer::Gate queued;
  peer::Gate secondRan;
  std::thread::id first;
  std::thread::id second;
  ASSERT_TRUE(pool.submit([&] {
    first = std::this_thread::get_id();
    QRequestPool::finishingTask();
    finishing.open();
    EXPECT_TRUE(queued.passWithin(reqtest::kWait));
    // Long enough for a worker started for the next task to take it first.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }));
  ASSERT_TRUE(finishing.passWithin(reqtest::kWait));
  ASSERT_TRUE(pool.submit([&] {
    second = std::this_thread::get_id();
    secondRan.open();
  }));
  queued.open();
  ASSERT_TRUE(secondRan.passWithin(reqtest::kWait));
  EXPECT_EQ(second, first);
}

TEST(RequestPool, WhatAFinishingTaskQueuesItselfRunsWithoutWaitingForIt) {
  QRequestPool pool(2);
  peer::Gate innerRan;
  peer::Gate outerEnded;
  std::thread::id outer;
  std::thread::id inner;
  ASSERT_TRUE(pool.submit([&] {
    outer = std::this_thread::get_id();
    QRequestPool::finishingTask();
    EXPECT_TRUE(pool.submit([&] {
      inner = std::this_thread::get_id();
      innerRan.open();
    }));
    EXPECT_TRUE(innerRan.passWithin(reqtest::kWait));
    outerEnded.open();
  }));
  ASSERT_TRUE(outerEnded.passWithin(reqtest::kWait));
  EXPECT_NE(inner, outer);
}

// A pool may end at any moment of its workers' rounds: right after their
// tasks, while they still look for the next one before sleeping, or with
// tasks still queued, which are all run before the workers leave.
TEST(RequestPool, APoolEndedWhileItsWorkersLookForMoreRunsWhatWasQueuedAndEnds) {
  for (int round = 0; round < 150; ++round) {
    const int tasks = 1 + round % 7;
    std::atomic<int> ran{0};
    {
      QRequestPool pool(3);
      for (int i = 0; i < tasks; ++i) ASSERT_TRUE(pool.submit([&ran] { ++ran; }));
      if (round % 2 == 0) {
        while (ran.load() < tasks) std::this_thread::yield();  // done: the workers linger now
      }
    }
    ASSERT_EQ(ran.load(), tasks) << round;
  }
}

// A task queued for the worker of a finishing task still runs when the pool
// ends meanwhile: ended by another thread (which waits for that worker), or
// by the finishing task itself letting go of the pool's last holder.
TEST(RequestPool, APoolEndedWhileATaskFinishesRunsWhatWasLeftToItsWorker) {
  for (const bool endedByTheTask : {false, true}) {
    for (int round = 0; round < 20; ++round) {
      auto pool = std::make_shared<QRequestPool>(2);
      auto holder = std::make_shared<std::shared_ptr<QRequestPool>>(pool);
      peer::Gate finishing;
      peer::Gate queued;
      peer::Gate nextRan;
      ASSERT_TRUE(pool->submit([&, holder, endedByTheTask] {
        QRequestPool::finishingTask();
        finishing.open();
        EXPECT_TRUE(queued.passWithin(reqtest::kWait));
        if (endedByTheTask) holder->reset();  // the last holder: the pool ends here
      }));
      ASSERT_TRUE(finishing.passWithin(reqtest::kWait));
      ASSERT_TRUE(pool->submit([&] { nextRan.open(); }));
      if (endedByTheTask) {
        pool.reset();
        queued.open();
      } else {
        holder->reset();
        std::thread opener([&] {
          std::this_thread::sleep_for(std::chrono::milliseconds(round % 3));
          queued.open();
        });
        pool.reset();  // waits for the finishing worker, which takes the queued task first
        opener.join();
      }
      ASSERT_TRUE(nextRan.passWithin(reqtest::kWait)) << endedByTheTask << " " << round;
    }
  }
}

TEST(RequestPool, TheSharedPoolTakesItsSizeFromTheSetting) {
  fnd::Settings& settings = fnd::Settings::shared();
  settings.define(QRequestPool::kSizeSetting, std::to_string(QRequestPool::kDefaultSize));
  const std::string before = settings.value(QRequestPool::kSizeSetting);
  const struct {
    const char* value;
    std::size_t size;
  } cases[] = {{"3", 3},
               {"0", QRequestPool::kDefaultSize},
               {"many", QRequestPool::kDefaultSize},
               {"4x", QRequestPool::kDefaultSize}};
  for (const auto& c : cases) {
    settings.set(QRequestPool::kSizeSetting, c.value);
    EXPECT_EQ(QRequestPool::shared()->size(), c.size) << c.value;  // nobody holds one: made anew
  }
  settings.set(QRequestPool::kSizeSetting, before);
}

TEST(RequestConcurrency, TheCallerMayLetGoOfEverythingWhileRequestsRunAndWait) {
  constexpr int kRequests = 20;
  peer::Gate gate;  // outlives the server's threads
  peer::StandInServer server;
  server.setHandler("/req", [&](const peer::RecordedRequest& request) {
    gate.pass();
    return echoProtocol(request);
  });
  std::vector<std::shared_ptr<Recorder>> each;
  {
    QReqManager manager;
    manager.add("io", std::make_shared<QHttpPostRequester>(server.baseUrl() + "/req"));
    for (int i = 0; i < kRequests; ++i) {
      each.push_back(std::make_shared<Recorder>());
      manager.requestWithIOName("io", 1000 + i, nullptr, nullptr, reqtest::recordingListener(each.back()));
    }
  }
  // Manager and requester are gone from here; queued requests still hold them.
  gate.open();
  for (int i = 0; i < kRequests; ++i) {
    ASSERT_TRUE(each[static_cast<std::size_t>(i)]->waitForOutcomes(1)) << i;
    const auto outcomes = each[static_cast<std::size_t>(i)]->outcomes();
    ASSERT_EQ(outcomes.size(), 1u) << i;
    EXPECT_TRUE(outcomes[0].succeeded) << i;
    EXPECT_EQ(outcomes[0].context->getIntArg(0), 1000 + i);
  }
}

// A pool's last holders let go while every worker is busy on its kept
// connection: the pool goes with its last request, on one of its own
// workers, and a pool made after it serves as the first did. Three rounds,
// so a worker left behind by one round meets the next.
TEST(RequestPool, APoolLetGoWhileBusyGoesWithItsLastRequestAndTheNextOneServes) {
  constexpr int kWorkers = 4;
  constexpr int kRequests = 12;
  // Each round's gate is shared with the server's threads, which may still hold it as the round ends.
  auto gate = std::make_shared<std::shared_ptr<peer::Gate>>();
  std::mutex mutex;
  std::condition_variable changed;
  int arrived = 0;
  peer::StandInServer server;  // goes first: its threads touch what stands above
  server.setHandler("/req", [gate, &mutex, &changed, &arrived](const peer::RecordedRequest& request) {
    std::shared_ptr<peer::Gate> held;
    {
      std::lock_guard lock(mutex);
      held = *gate;
      ++arrived;
      changed.notify_all();
    }
    held->pass();
    return echoProtocol(request);
  });
  for (int round = 0; round < 3; ++round) {
    auto open = std::make_shared<peer::Gate>();
    {
      std::lock_guard lock(mutex);
      *gate = open;
      arrived = 0;
    }
    std::vector<std::shared_ptr<Recorder>> each;
    {
      QReqManager manager;
      manager.add("io", std::make_shared<QHttpPostRequester>(server.baseUrl() + "/req", net::RequestOptions{},
                                                             std::make_shared<QRequestPool>(kWorkers)));
      for (int i = 0; i < kRequests; ++i) {
        each.push_back(std::make_shared<Recorder>());
        manager.requestWithIOName("io", 2000 + i, nullptr, nullptr, reqtest::recordingListener(each.back()));
      }
      std::unique_lock lock(mutex);
      ASSERT_TRUE(changed.wait_for(lock, reqtest::kWait, [&] { return arrived == kWorkers; })) << round;
    }
    open->open();
    for (int i = 0; i < kRequests; ++i) {
      ASSERT_TRUE(each[static_cast<std::size_t>(i)]->waitForOutcomes(1)) << round << " " << i;
      const auto outcomes = each[static_cast<std::size_t>(i)]->outcomes();
      ASSERT_EQ(outcomes.size(), 1u) << round << " " << i;
      EXPECT_TRUE(outcomes[0].succeeded) << round << " " << i;
      EXPECT_EQ(outcomes[0].context->getIntArg(0), 2000 + i);
    }
  }
}

// A pool thread keeps its connection between requests; a POST whose kept
// connection closed unanswered ends in the I/O failure, sent once.
TEST(RequestPool, AWorkerReusesItsConnectionAndNeverSendsARequestTwice) {
  peer::KeepAliveServer server(R"({"code":1,"args":[7]})");
  server.dropRequest(3);
  QReqManager manager;
  manager.add("io", std::make_shared<QHttpPostRequester>(server.baseUrl() + "/req", net::RequestOptions{},
                                                         std::make_shared<QRequestPool>(1)));
  std::vector<reqtest::Outcome> heard;
  std::size_t connectionsBeforeTheDrop = 0;
  for (int i = 0; i < 4; ++i) {
    auto recorder = std::make_shared<Recorder>();
    manager.requestWithIOName("io", 110001, nullptr, nullptr, reqtest::recordingListener(recorder));
    ASSERT_TRUE(recorder->waitForOutcomes(1)) << i;
    heard.push_back(recorder->outcomes().at(0));
    if (i == 1) connectionsBeforeTheDrop = server.connections();
  }
  EXPECT_TRUE(heard[0].succeeded);
  EXPECT_TRUE(heard[1].succeeded);
  EXPECT_FALSE(heard[2].succeeded);
  EXPECT_EQ(heard[2].code, AQRequester::kCodeIO);
  EXPECT_TRUE(heard[3].succeeded);
  EXPECT_EQ(server.requests(), 4u) << "the unanswered request went out once";
  EXPECT_EQ(connectionsBeforeTheDrop, 1u);
}

}  // namespace
