#include <curl/curl.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/net/HttpClient.h"
#include "tests/peer/KeepAliveServer.h"

namespace {

using net::HttpClient;

TEST(KeptConnections, AThreadThatKeepsThemSendsItsRequestsOnOneConnection) {
  struct Row {
    const char* name;
    bool keep;
    std::size_t connections;
  };
  for (const Row& row : {Row{"kept", true, 1}, Row{"not kept", false, 3}}) {
    SCOPED_TRACE(row.name);
    peer::KeepAliveServer server;
    std::optional<net::KeptConnections> kept;
    if (row.keep) kept.emplace();
    for (int i = 0; i < 3; ++i) {
      const net::HttpResult result = HttpClient::postForm(server.baseUrl() + "/req", {{"req", "{}"}});
      ASSERT_FALSE(result.failed()) << result.errorText;
      EXPECT_EQ(result.text, "ok");
    }
    EXPECT_EQ(server.requests(), 3u);
    EXPECT_EQ(server.connections(), row.connections);
  }
}

// The server read the POST and closed the kept connection without a word: it
// may have acted on it, so sending it again could do the thing twice.
TEST(KeptConnections, APostWhoseKeptConnectionClosedUnansweredFailsAndIsNotSentAgain) {
  peer::KeepAliveServer server;
  server.dropRequest(2);
  net::KeptConnections kept;
  const std::string url = server.baseUrl() + "/req";
  ASSERT_FALSE(HttpClient::postForm(url, {{"req", "1"}}).failed());
  ASSERT_EQ(server.connections(), 1u);

  const net::HttpResult dropped = HttpClient::postForm(url, {{"req", "2"}});
  EXPECT_TRUE(dropped.failed());
  EXPECT_EQ(dropped.errorCode, CURLE_GOT_NOTHING);
  EXPECT_FALSE(dropped.errorText.empty());
  EXPECT_EQ(dropped.status, 0);
  EXPECT_EQ(server.requests(), 2u) << "the unanswered POST went out once";

  // The next request goes out on a new connection.
  const net::HttpResult next = HttpClient::post(url, "req=3", "application/x-www-form-urlencoded");
  EXPECT_FALSE(next.failed()) << next.errorText;
  EXPECT_EQ(server.requests(), 3u);
}

TEST(KeptConnections, AGetOnAClosedKeptConnectionIsAskedAgain) {
  peer::KeepAliveServer server;
  server.dropRequest(2);
  net::KeptConnections kept;
  ASSERT_FALSE(HttpClient::get(server.baseUrl() + "/a").failed());
  const net::HttpResult again = HttpClient::get(server.baseUrl() + "/a");
  EXPECT_FALSE(again.failed()) << again.errorText;
  EXPECT_EQ(server.requests(), 3u);
}

}  // namespace
