#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "framework/Request/QReqManager.h"
#include "framework/model/QJSONDeserializer.h"
#include "tests/framework/request/RequestTestSupport.h"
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
  constexpr int kRequests = 16;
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

}  // namespace
