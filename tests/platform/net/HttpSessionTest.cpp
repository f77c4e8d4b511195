#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/MainQueue.h"
#include "platform/foundation/Settings.h"
#include "platform/net/HttpSession.h"
#include "tests/peer/Gate.h"
#include "tests/peer/StandInServer.h"

namespace {

using namespace std::chrono_literals;
using net::HttpResponse;
using net::HttpSessionError;

class HttpSessionTest : public testing::Test {
 protected:
  ~HttpSessionTest() override {
    arrived_.open();
    release_.open();
  }

  std::string url(const std::string& path) const { return server_.baseUrl() + path; }

  // The reply waits until the test lets it go; the test learns when the request arrived.
  void holdReply(const std::string& path) {
    server_.setHandler(path, [this](const peer::RecordedRequest&) {
      arrived_.open();
      release_.pass();
      return peer::Reply{200, "late"};
    });
  }

  // A completion on the main queue that records the response and ends the wait.
  net::HttpCompletion recordInto(std::vector<HttpResponse>& into) {
    return [this, &into](const HttpResponse& response) {
      EXPECT_TRUE(fnd::isMainThread());
      into.push_back(response);
      main_->quit();
    };
  }
  void waitFor(const std::vector<HttpResponse>& responses, std::size_t count) {
    while (responses.size() < count) main_->run();
  }

  // Destroying the session waits for its threads; then whatever they posted runs.
  void settle() {
    session_.reset();
    main_->runUntilIdle();
  }

  fnd::ScopedMainQueue main_;
  peer::Gate arrived_;
  peer::Gate release_;
  peer::StandInServer server_;
  std::unique_ptr<net::HttpSession> session_ = std::make_unique<net::HttpSession>();
};

TEST_F(HttpSessionTest, GetCarriesTheCallersHeadersAndDeliversStatusHeadersAndBodyOnTheMainQueue) {
  server_.setReply("/time", {203,
                             "{\"translation\":[\"书\"]}",
                             "application/json; charset=utf-8",
                             {{"Date", "Mon, 14 Dec 2026 02:57:07 GMT"}, {"X-Advert-Switch", "1"}}});
  std::vector<HttpResponse> responses;
  session_->get(url("/time?type=data&q=book"), {{"X-Token", "abc"}}, 20s, recordInto(responses),
                net::mainQueueExecutor());
  EXPECT_TRUE(responses.empty());
  waitFor(responses, 1);

  const HttpResponse& response = responses.front();
  EXPECT_FALSE(response.failed()) << response.errorText;
  EXPECT_EQ(response.status, 203);
  EXPECT_EQ(response.headers.find("date"), "Mon, 14 Dec 2026 02:57:07 GMT");
  EXPECT_EQ(response.headers.find("X-ADVERT-SWITCH"), "1");
  EXPECT_FALSE(response.headers.find("X-Absent"));
  EXPECT_EQ(response.text, "{\"translation\":[\"书\"]}");

  const peer::RecordedRequest got = server_.lastRequest();
  EXPECT_EQ(got.method, "GET");
  EXPECT_EQ(got.query, "type=data&q=book");
  EXPECT_EQ(got.header("x-token"), "abc");
  EXPECT_EQ(main_->pendingTimerCount(), 0u) << "the time-out went with the reply";
}

TEST_F(HttpSessionTest, PostSendsTheBodyAsGivenAndAnErrorStatusIsAReplyNotAFailure) {
  struct Row {
    std::string contentType;
    std::string sent;
  };
  const std::vector<Row> rows = {
      {"", "application/x-www-form-urlencoded"},
      {"application/json", "application/json"},
  };
  server_.setReply("/tindrel_advertise/advertise/getCurrentADByPosition.do", {500, "{\"errcode\":\"busy\"}"});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.sent);
    std::vector<HttpResponse> responses;
    session_->post(url("/tindrel_advertise/advertise/getCurrentADByPosition.do"), "positionId=2&adCount=3",
                   row.contentType, {}, 5s, recordInto(responses), net::mainQueueExecutor());
    waitFor(responses, 1);
    EXPECT_FALSE(responses.front().failed());
    EXPECT_EQ(responses.front().status, 500);
    EXPECT_EQ(responses.front().body, "{\"errcode\":\"busy\"}");
    const peer::RecordedRequest got = server_.lastRequest();
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.body, "positionId=2&adCount=3");
    EXPECT_EQ(got.header("Content-Type"), row.sent);
  }
}

TEST_F(HttpSessionTest, CookiesAreNeitherKeptNorSent) {
  server_.setReply("/login", {200, "ok", peer::Reply::kText, {{"Set-Cookie", "session=s1; Path=/"}}});
  std::vector<HttpResponse> responses;
  session_->get(url("/login"), {}, 5s, recordInto(responses), net::mainQueueExecutor());
  waitFor(responses, 1);
  EXPECT_EQ(responses.front().headers.find("set-cookie"), "session=s1; Path=/");
  session_->get(url("/login"), {}, 5s, recordInto(responses), net::mainQueueExecutor());
  waitFor(responses, 2);
  EXPECT_FALSE(server_.lastRequest().header("Cookie").has_value());
}

TEST_F(HttpSessionTest, AStalledRequestTimesOutOnTheClockAndCompletesOnce) {
  holdReply("/stalled");
  std::vector<HttpResponse> responses;
  session_->get(url("/stalled"), {}, 5s, recordInto(responses), net::mainQueueExecutor());
  arrived_.pass();

  main_->advance(4999ms);
  EXPECT_TRUE(responses.empty());
  main_->advance(1ms);
  ASSERT_EQ(responses.size(), 1u);
  EXPECT_EQ(responses.front().error, HttpSessionError::TimedOut);
  EXPECT_EQ(responses.front().status, 0);

  release_.open();  // the late reply is dropped
  settle();
  EXPECT_EQ(responses.size(), 1u);
}

TEST_F(HttpSessionTest, CancelCompletesWithCancelledAndTheLateReplyIsDropped) {
  holdReply("/slow");
  std::vector<HttpResponse> responses;
  auto task = session_->get(url("/slow"), {}, 5s, recordInto(responses), net::mainQueueExecutor());
  arrived_.pass();
  task->cancel();
  EXPECT_TRUE(task->finished());
  waitFor(responses, 1);
  EXPECT_EQ(responses.front().error, HttpSessionError::Cancelled);
  task->cancel();  // once finished, no effect
  release_.open();
  settle();
  EXPECT_EQ(responses.size(), 1u);
  EXPECT_EQ(main_->pendingTimerCount(), 0u);
}

TEST_F(HttpSessionTest, CompletionsRunWhereTheCallerSaysAndOnTheSessionsThreadOtherwise) {
  server_.setReply("/q", {200, "a"});

  // A queue of the caller's own: nothing runs until the caller runs it.
  std::deque<std::function<void()>> own;
  std::mutex ownMutex;
  peer::Gate handedOver;
  const net::Executor executor = [&](std::function<void()> task) {
    {
      std::lock_guard lock(ownMutex);
      own.push_back(std::move(task));
    }
    handedOver.open();
  };
  std::optional<HttpResponse> viaOwn;
  session_->get(
      url("/q"), {}, 5s, [&](const HttpResponse& response) { viaOwn = response; }, executor);
  handedOver.pass();
  EXPECT_FALSE(viaOwn);
  {
    std::lock_guard lock(ownMutex);
    ASSERT_EQ(own.size(), 1u);
    own.front()();
  }
  ASSERT_TRUE(viaOwn);
  EXPECT_EQ(viaOwn->body, "a");

  // No queue named: the session's own thread, not the main one.
  peer::Gate done;
  std::thread::id ranOn;
  session_->get(url("/q"), {}, 5s, [&](const HttpResponse&) {
    ranOn = std::this_thread::get_id();
    done.open();
  });
  done.pass();
  EXPECT_NE(ranOn, std::this_thread::get_id());
  session_.reset();  // its threads may still be leaving the gates
}

TEST_F(HttpSessionTest, ATransferThatFailsIsReportedWithItsCode) {
  std::vector<HttpResponse> responses;
  session_->get("ftp://127.0.0.1/file", {}, 5s, recordInto(responses), net::mainQueueExecutor());
  waitFor(responses, 1);
  EXPECT_EQ(responses.front().error, HttpSessionError::Transfer);
  EXPECT_EQ(responses.front().transferCode, CURLE_UNSUPPORTED_PROTOCOL);
  EXPECT_FALSE(responses.front().errorText.empty());
  EXPECT_EQ(server_.requestCount(), 0u);
}

TEST_F(HttpSessionTest, AReplyBeyondTheCapFailsAndOnlyAGetFollowsARedirect) {
  server_.setReply("/big", {200, std::string(5000, 'x')});
  server_.setReply("/small", {200, "small"});
  server_.setReply("/moved", {302, "", "", {{"Location", "/small"}}});
  fnd::Settings& settings = fnd::Settings::shared();
  net::HttpClient::maxReplyBytes();
  settings.set(net::HttpClient::kMaxReplyBytesSetting, "4096");
  std::vector<HttpResponse> responses;
  session_->get(url("/big"), {}, 5s, recordInto(responses), net::mainQueueExecutor());
  waitFor(responses, 1);
  session_->get(url("/moved"), {}, 5s, recordInto(responses), net::mainQueueExecutor());
  waitFor(responses, 2);
  session_->post(url("/moved"), "a=1", "application/x-www-form-urlencoded", {}, 5s, recordInto(responses),
                 net::mainQueueExecutor());
  waitFor(responses, 3);
  settings.set(net::HttpClient::kMaxReplyBytesSetting,
               std::to_string(net::HttpClient::kDefaultMaxReplyBytes));
  EXPECT_EQ(responses[0].error, HttpSessionError::Transfer);
  EXPECT_EQ(responses[0].transferCode, CURLE_FILESIZE_EXCEEDED);
  EXPECT_TRUE(responses[0].body.empty());
  ASSERT_FALSE(responses[1].failed());
  EXPECT_EQ(responses[1].status, 200);
  EXPECT_EQ(responses[1].body, "small");
  ASSERT_FALSE(responses[2].failed());
  EXPECT_EQ(responses[2].status, 302);
  EXPECT_EQ(server_.requests().size(), 4u) << "the POST's redirect was followed";
}

// The hook the session and the image downloader stop transfers with.
TEST(HttpClientDownloadProgressTest, CountsTheReplyInAndReturningFalseEndsAStalledExchange) {
  peer::StandInServer server;
  // Counted as it crosses the wire: a body the server sends uncompressed.
  std::string body(300 * 1024, '\0');
  std::uint32_t seed = 7;
  for (char& c : body) c = static_cast<char>((seed = seed * 1664525u + 1013904223u) >> 24);
  server.setReply("/big", {200, body, "application/octet-stream"});
  std::vector<std::pair<std::uint64_t, std::uint64_t>> seen;
  net::RequestOptions options;
  options.downloadProgress = [&](std::uint64_t received, std::uint64_t total) {
    seen.emplace_back(received, total);
    return true;
  };
  const net::HttpResult whole = net::HttpClient::get(server.baseUrl() + "/big", options);
  ASSERT_FALSE(whole.failed()) << whole.errorText;
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), std::make_pair(std::uint64_t{body.size()}, std::uint64_t{body.size()}));

  // The server never answers (until the test ends): only the hook can end the call.
  peer::Gate release;
  server.setHandler("/never", [&](const peer::RecordedRequest&) {
    release.pass();
    return peer::Reply{200, "late"};
  });
  options.downloadProgress = [](std::uint64_t, std::uint64_t) { return false; };
  const net::HttpResult stopped = net::HttpClient::get(server.baseUrl() + "/never", options);
  release.open();
  EXPECT_EQ(stopped.errorCode, CURLE_ABORTED_BY_CALLBACK);
}

}  // namespace
