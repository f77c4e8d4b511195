#include "tests/peer/ImageServer.h"

#include <gtest/gtest.h>

#include "platform/net/HttpClient.h"
#include "tests/peer/AppServer.h"

namespace {

constexpr const char* kKey = "k3y-0f-12chr";
// Thirteen digits, which the changed-timestamp case relies on when it cuts them off with
// substr(13).
constexpr std::int64_t kNow = 1500000000000;

class ImageServerTest : public ::testing::Test {
 protected:
  ImageServerTest() : app_("signing"), images_(app_.http(), kKey) {
    images_.setClock([] { return kNow; });
    images_.addImage("/zone/answer/p1.png", "PNGBYTES");
  }
  std::string url(const std::string& pathAndQuery) const { return images_.rootUrl() + pathAndQuery; }

  // Declared before images_, which takes its http(): it must be built first and destroyed last,
  // because the image server gives its route back on destruction.
  peer::AppServer app_;
  peer::ImageServer images_;
};

TEST_F(ImageServerTest, ServesOnlyWhatAFreshSignatureOpens) {
  const std::string path = "/zone/answer/p1.png";
  const std::string good = peer::ImageServer::authKey(path, kNow, kKey);
  struct Case {
    const char* what;
    std::string query;
    long status;
  };
  // The validity is the default 30 minutes, 1800000 ms: a signature exactly that old still opens
  // the picture, one a millisecond older does not.
  const Case cases[] = {
      {"signed now", "?auth_key=" + good, 200},
      {"signed 30 minutes ago", "?auth_key=" + peer::ImageServer::authKey(path, kNow - 1800000, kKey), 200},
      {"expired", "?auth_key=" + peer::ImageServer::authKey(path, kNow - 1800001, kKey), 403},
      {"another key", "?auth_key=" + peer::ImageServer::authKey(path, kNow, "other-key"), 403},
      {"another path's signature", "?auth_key=" + peer::ImageServer::authKey("/zone/answer/p2.png", kNow, kKey),
       403},
      {"no signature", "", 403},
      {"a timestamp changed", "?auth_key=" + std::to_string(kNow + 1) + good.substr(13), 403},
      {"a malformed signature", "?auth_key=abc", 403},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(net::HttpClient::get(url(path + c.query)).status, c.status) << c.what;
  }
  const auto served = net::HttpClient::get(url(path + "?auth_key=" + good));
  EXPECT_EQ(served.body, "PNGBYTES");
  EXPECT_EQ(served.headers.find("Content-Type"), "image/png");
  // Refused requests count too: eight cases and the download above make nine.
  EXPECT_EQ(images_.requestCount(), std::size(cases) + 1);
  EXPECT_EQ(images_.requests().front().path, path);
}

TEST_F(ImageServerTest, AQueryBeforeTheSignatureIsSignedWithThePath) {
  images_.addImage("/b.png", "B");
  const std::string signedQuery = "?w=100&auth_key=" + peer::ImageServer::authKey("/b.png?w=100", kNow, kKey);
  EXPECT_EQ(net::HttpClient::get(url("/b.png" + signedQuery)).status, 200);
  // Signed for the bare path, the hash lacks the ?w=100 that is sent, hence the 403.
  const std::string pathOnly = "?w=100&auth_key=" + peer::ImageServer::authKey("/b.png", kNow, kKey);
  EXPECT_EQ(net::HttpClient::get(url("/b.png" + pathOnly)).status, 403);
  // Unknown pictures and paths outside the root.
  EXPECT_EQ(net::HttpClient::get(url("/none.png?auth_key=" + peer::ImageServer::authKey("/none.png", kNow, kKey)))
                .status,
            404);
  // 404, not the 403 of an unsigned URL under the root: /imagesX merely begins like the root and
  // lies outside it.
  EXPECT_EQ(net::HttpClient::get(app_.baseUrl() + "/imagesX/b.png").status, 404);
  // The application's own routes still answer.
  EXPECT_EQ(net::HttpClient::get(app_.timeUrl()).status, 200);
}

TEST_F(ImageServerTest, ADroppedDownloadFailsPartWayAndTheNextIsWhole) {
  const std::string path = "/zone/answer/big.png";
  images_.addImage(path, std::string(4000, 'x'));
  images_.dropNextDownload(path);
  const std::string signedUrl = url(path + "?auth_key=" + peer::ImageServer::authKey(path, kNow, kKey));
  const auto cut = net::HttpClient::get(signedUrl);
  EXPECT_TRUE(cut.failed());
  EXPECT_LT(cut.body.size(), 4000u);
  // The same URL works again because the drop covers one download and the signature has not aged.
  const auto whole = net::HttpClient::get(signedUrl);
  EXPECT_FALSE(whole.failed()) << whole.errorText;
  EXPECT_EQ(whole.body.size(), 4000u);
}

}  // namespace
