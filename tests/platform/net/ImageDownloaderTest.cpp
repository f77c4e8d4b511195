#include <curl/curl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/foundation/MainQueue.h"
#include "platform/foundation/Settings.h"
#include "platform/net/ImageDownloader.h"
#include "tests/peer/Gate.h"
#include "tests/peer/StandInServer.h"
#include "tests/peer/TempDir.h"
#include "tests/peer/TestCertificate.h"
#include "tests/platform/net/ImageDownloaderTestImages.h"
#include "tests/platform/net/RefusingPort.h"

namespace image_downloader_test {

using net::ImageCacheType;
using net::ImageDownloadResult;
using net::ImageErrorKind;

// A picture whose server answer waits until the test lets it go, and tells
// the test when the request has arrived.
struct HeldPicture {
  peer::Gate arrived;
  peer::Gate release;
};

class ImageDownloaderTest : public testing::Test {
 protected:
  ImageDownloaderTest() {
    cache_->setCacheKeyFilter(net::urlWithoutAuthKey);
    makeDownloader();
  }

  ~ImageDownloaderTest() override {
    for (auto& held : held_) held->release.open();
  }

  void makeDownloader() {
    net::ImageDownloader::Options options;
    options.cache = cache_;
    downloader_ = std::make_unique<net::ImageDownloader>(options);
  }

  // Destroying the downloader waits for its transfers, so that whatever they
  // would still post is on the queue; then the queue runs it.
  void settle() {
    downloader_.reset();
    main_->runUntilIdle();
  }

  std::string url(const std::string& path) const { return server_.baseUrl() + path; }

  void servePicture(const std::string& path, const std::string& bytes) {
    server_.setReply(path, {200, bytes, "image/png"});
  }

  HeldPicture& holdPicture(const std::string& path, const std::string& bytes) {
    held_.push_back(std::make_unique<HeldPicture>());
    HeldPicture* held = held_.back().get();
    server_.setHandler(path, [held, bytes](const peer::RecordedRequest&) {
      held->arrived.open();
      held->release.pass();
      return peer::Reply{200, bytes, "image/png"};
    });
    return *held;
  }

  // A completion that records the result on the main thread and ends the wait.
  net::ImageCompletion recordInto(std::vector<ImageDownloadResult>& results) {
    return [this, &results](const ImageDownloadResult& result) {
      EXPECT_TRUE(fnd::isMainThread());
      results.push_back(result);
      main_->quit();
    };
  }

  void waitFor(const std::vector<ImageDownloadResult>& results, std::size_t count) {
    while (results.size() < count) main_->run();
  }

  ImageDownloadResult download(const std::string& address, net::ImageDownloadOptions options = 0) {
    std::vector<ImageDownloadResult> results;
    downloader_->downloadImage(address, options, nullptr, recordInto(results));
    EXPECT_TRUE(results.empty()) << "the completion comes later, on the main queue";
    waitFor(results, 1);
    return results.front();
  }

  std::size_t requestsFor(const std::string& path) const {
    std::size_t count = 0;
    for (const auto& request : server_.requests()) count += request.path == path ? 1 : 0;
    return count;
  }

  fnd::ScopedMainQueue main_;
  peer::TempDir dir_;
  std::vector<std::unique_ptr<HeldPicture>> held_;  // outlives the server's handlers
  peer::StandInServer server_;
  std::shared_ptr<net::ImageCache> cache_ = std::make_shared<net::ImageCache>(dir_.path() / "images");
  std::unique_ptr<net::ImageDownloader> downloader_;
};

TEST_F(ImageDownloaderTest, ASignedUrlAndItsBareFormShareOneEntryAndAHitSendsNoRequest) {
  servePicture("/book/p1.png", testimages::png(5, 7));
  const std::string bare = url("/book/p1.png");
  const std::string signedUrl = bare + "?auth_key=1500000000300-0-0-0123456789abcdef0123456789abcdef";

  const ImageDownloadResult fetched = download(signedUrl);
  ASSERT_FALSE(fetched.error) << fetched.error->message;
  ASSERT_NE(fetched.image, nullptr);
  EXPECT_EQ(fetched.image->width, 5);
  EXPECT_EQ(fetched.image->height, 7);
  EXPECT_EQ(fetched.cacheType, ImageCacheType::None);
  ASSERT_NE(fetched.data, nullptr);
  EXPECT_EQ(*fetched.data, testimages::png(5, 7));
  EXPECT_EQ(fetched.url, signedUrl);
  ASSERT_EQ(server_.requestCount(), 1u);
  EXPECT_EQ(server_.lastRequest().query, "auth_key=1500000000300-0-0-0123456789abcdef0123456789abcdef");

  EXPECT_EQ(downloader_->cachedImageForUrl(bare).type, ImageCacheType::Memory);
  EXPECT_EQ(cache_->diskCount(), 1u);
  EXPECT_TRUE(std::filesystem::exists(cache_->diskPathForKey(bare)));

  const ImageDownloadResult bareHit = download(bare);
  EXPECT_EQ(bareHit.cacheType, ImageCacheType::Memory);
  EXPECT_EQ(bareHit.image, fetched.image);
  EXPECT_EQ(bareHit.data, nullptr);
  const ImageDownloadResult resigned =
      download(bare + "?auth_key=1500000060300-0-0-fedcba9876543210fedcba9876543210");
  EXPECT_EQ(resigned.cacheType, ImageCacheType::Memory);

  cache_->clearMemory();
  const ImageDownloadResult fromDisk = download(signedUrl);
  EXPECT_EQ(fromDisk.cacheType, ImageCacheType::Disk);
  ASSERT_NE(fromDisk.image, nullptr);
  EXPECT_EQ(fromDisk.image->width, 5);

  EXPECT_EQ(server_.requestCount(), 1u) << "every hit came without a request";
}

TEST_F(ImageDownloaderTest, FailedRepliesAreReportedAndNothingIsCached) {
  struct Row {
    const char* path;
    peer::Reply reply;
    ImageErrorKind kind;
    long status;
  };
  const std::vector<Row> rows = {
      {"/missing.png", {404, "no such picture"}, ImageErrorKind::HttpStatus, 404},
      {"/server-error-with-a-picture.png",
       {500, testimages::png(2, 2), "image/png"},
       ImageErrorKind::HttpStatus,
       500},
      {"/error-page-with-200.png",
       {200, "<html>维护中</html>", "text/html"},
       ImageErrorKind::NotAnImage,
       200},
      {"/empty-200.png", {200, "", "image/png"}, ImageErrorKind::NotAnImage, 200},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    const std::string path = row.path;
    server_.setReply(path, row.reply);
    const std::size_t before = server_.requestCount();
    const ImageDownloadResult result = download(url(path));
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->kind, row.kind);
    EXPECT_EQ(result.error->status, row.status);
    EXPECT_EQ(result.image, nullptr);
    EXPECT_EQ(result.url, url(path));
    EXPECT_EQ(server_.requestCount(), before + 1);
    EXPECT_FALSE(downloader_->cachedImageForUrl(url(path)));
  }
  EXPECT_EQ(cache_->diskSize(), 0u);
  EXPECT_EQ(cache_->memoryCost(), 0u);
}

TEST_F(ImageDownloaderTest, AMovedPictureIsFollowedOnItsSchemeOnlyAndItsKeyNeverGoesOutOverHttp) {
  const peer::TestCertificate certificate = peer::makeSelfSignedCertificate(dir_.path());
  peer::StandInServer tls(peer::StandInServer::Options{certificate.certFile, certificate.keyFile});
  const std::string key = "?auth_key=1500000000300-0-0-0123456789abcdef0123456789abcdef";
  servePicture("/elsewhere/p.png", testimages::png(4, 4));
  tls.setReply("/p.png", {200, testimages::png(6, 6), "image/png"});
  tls.setReply("/to-plain.png", {302, "", "", {{"Location", url("/elsewhere/p.png") + key}}});
  tls.setReply("/moved.png", {301, "", "", {{"Location", "/p.png"}}});
  server_.setReply("/moved.png", {302, "", "", {{"Location", "/elsewhere/p.png"}}});
  net::ImageDownloader::Options options;
  options.cache = cache_;
  options.caFile = certificate.certFile.string();
  downloader_ = std::make_unique<net::ImageDownloader>(options);

  const ImageDownloadResult refused = download(tls.baseUrl() + "/to-plain.png" + key);
  ASSERT_TRUE(refused.error);
  EXPECT_EQ(refused.error->kind, ImageErrorKind::HttpStatus);
  EXPECT_EQ(refused.error->status, 302);
  EXPECT_EQ(requestsFor("/elsewhere/p.png"), 0u) << "the key went out over plain http";

  const ImageDownloadResult secure = download(tls.baseUrl() + "/moved.png" + key);
  ASSERT_FALSE(secure.error) << secure.error->message;
  EXPECT_EQ(secure.image->width, 6);
  const ImageDownloadResult plain = download(url("/moved.png"));
  ASSERT_FALSE(plain.error) << plain.error->message;
  EXPECT_EQ(plain.image->width, 4);
}

TEST_F(ImageDownloaderTest, APictureBeyondTheReplyCapFailsWithoutBeingHeldOrDecoded) {
  servePicture("/huge.png", testimages::png(64, 64));
  servePicture("/small.png", testimages::png(1, 1));
  fnd::Settings& settings = fnd::Settings::shared();
  net::HttpClient::maxReplyBytes();
  settings.set(net::HttpClient::kMaxReplyBytesSetting, std::to_string(testimages::png(1, 1).size()));
  const ImageDownloadResult huge = download(url("/huge.png"));
  const ImageDownloadResult small = download(url("/small.png"));
  settings.set(net::HttpClient::kMaxReplyBytesSetting,
               std::to_string(net::HttpClient::kDefaultMaxReplyBytes));
  ASSERT_TRUE(huge.error);
  EXPECT_EQ(huge.error->kind, ImageErrorKind::Transfer);
  EXPECT_EQ(huge.error->transferCode, CURLE_FILESIZE_EXCEEDED);
  EXPECT_EQ(huge.image, nullptr);
  EXPECT_FALSE(small.error);
}

TEST_F(ImageDownloaderTest, OnlyHttpAndHttpsUrlsAreFetched) {
  for (const char* address : {"ftp://127.0.0.1/a.png", "file:///etc/hostname", "", "http://",
                              "/relative/a.png", "javascript:alert(1)"}) {
    SCOPED_TRACE(address);
    const ImageDownloadResult result = download(address);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->kind, ImageErrorKind::BadUrl);
  }
  EXPECT_EQ(server_.requestCount(), 0u);
}

TEST_F(ImageDownloaderTest, AUrlThatFailedIsNotTriedAgainUnlessTheCallerAsks) {
  server_.setReply("/flaky.png", {404, "not yet"});
  EXPECT_EQ(download(url("/flaky.png")).error->kind, ImageErrorKind::HttpStatus);
  EXPECT_EQ(download(url("/flaky.png")).error->kind, ImageErrorKind::FailedBefore);
  EXPECT_EQ(requestsFor("/flaky.png"), 1u);

  servePicture("/flaky.png", testimages::png(3, 3));
  const ImageDownloadResult retried = download(url("/flaky.png"), net::kImageRetryFailed);
  ASSERT_FALSE(retried.error) << retried.error->message;
  EXPECT_EQ(retried.image->width, 3);
  EXPECT_EQ(requestsFor("/flaky.png"), 2u);
  EXPECT_EQ(download(url("/flaky.png")).cacheType, ImageCacheType::Memory);

  // No reply at all says nothing about the URL: the next try goes out again.
  RefusingPort refusing;
  const std::string closed = "http://127.0.0.1:" + std::to_string(refusing.port()) + "/a.png";
  EXPECT_EQ(download(closed).error->kind, ImageErrorKind::Transfer);
  const ImageDownloadResult again = download(closed);
  EXPECT_EQ(again.error->kind, ImageErrorKind::Transfer);
  EXPECT_NE(again.error->transferCode, 0);
}

TEST_F(ImageDownloaderTest, CancellingOneLeavesTheOthersRunning) {
  std::vector<HeldPicture*> held;
  for (int i = 0; i < 3; ++i) {
    held.push_back(&holdPicture("/held/" + std::to_string(i) + ".png", testimages::png(i + 1, 1)));
  }
  std::vector<std::vector<ImageDownloadResult>> results(3);
  std::vector<std::shared_ptr<net::ImageDownloadOperation>> operations;
  for (int i = 0; i < 3; ++i) {
    operations.push_back(downloader_->downloadImage(url("/held/" + std::to_string(i) + ".png"), 0, nullptr,
                                                    recordInto(results[i])));
  }
  for (auto* picture : held) picture->arrived.pass();  // all three are on the wire

  operations[1]->cancel();
  EXPECT_TRUE(operations[1]->isCancelled());
  for (auto* picture : held) picture->release.open();
  waitFor(results[0], 1);
  waitFor(results[2], 1);
  settle();

  EXPECT_EQ(results[0].size(), 1u);
  EXPECT_EQ(results[2].size(), 1u);
  EXPECT_EQ(results[0].front().image->width, 1);
  EXPECT_EQ(results[2].front().image->width, 3);
  EXPECT_TRUE(results[1].empty()) << "a cancelled operation hears nothing";
  EXPECT_FALSE(cache_->query(url("/held/1.png"))) << "nor is its picture kept";
}

TEST_F(ImageDownloaderTest, OneUrlAskedForTwiceInFlightIsFetchedOnceAndCancellingOneKeepsTheOther) {
  HeldPicture& held = holdPicture("/shared.png", testimages::png(4, 4));
  std::vector<ImageDownloadResult> first, second, third;
  downloader_->downloadImage(url("/shared.png"), 0, nullptr, recordInto(first));
  held.arrived.pass();
  auto cancelled = downloader_->downloadImage(url("/shared.png"), 0, nullptr, recordInto(second));
  downloader_->downloadImage(url("/shared.png"), 0, nullptr, recordInto(third));
  EXPECT_EQ(downloader_->activeCount(), 1u);
  cancelled->cancel();
  held.release.open();
  waitFor(first, 1);
  waitFor(third, 1);
  settle();

  EXPECT_EQ(requestsFor("/shared.png"), 1u);
  EXPECT_EQ(first.front().image, third.front().image);
  EXPECT_EQ(first.front().cacheType, ImageCacheType::None);
  EXPECT_TRUE(second.empty());
}

TEST_F(ImageDownloaderTest, CancelAllStopsEveryOperationStartedBeforeAndNoneAfter) {
  HeldPicture& a = holdPicture("/a.png", testimages::png(1, 1));
  HeldPicture& b = holdPicture("/b.png", testimages::png(1, 1));
  std::vector<ImageDownloadResult> early, later;
  downloader_->downloadImage(url("/a.png"), 0, nullptr, recordInto(early));
  downloader_->downloadImage(url("/b.png"), 0, nullptr, recordInto(early));
  a.arrived.pass();
  b.arrived.pass();

  downloader_->cancelAll();
  servePicture("/c.png", testimages::png(2, 2));
  downloader_->downloadImage(url("/c.png"), 0, nullptr, recordInto(later));
  waitFor(later, 1);
  EXPECT_FALSE(later.front().error);

  a.release.open();
  b.release.open();
  settle();
  EXPECT_TRUE(early.empty());
  EXPECT_FALSE(cache_->query(url("/a.png")));
}

TEST_F(ImageDownloaderTest, ProgressClimbsOnTheMainQueueBeforeTheCompletion) {
  const std::string big = testimages::png(300, 300, 0, true);
  ASSERT_GT(big.size(), 200u * 1024u);
  servePicture("/big.png", big);

  std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;
  bool completedBeforeAReport = false;
  std::vector<ImageDownloadResult> results;
  downloader_->downloadImage(
      url("/big.png"), 0,
      [&](std::uint64_t received, std::uint64_t expected) {
        EXPECT_TRUE(fnd::isMainThread());
        completedBeforeAReport = completedBeforeAReport || !results.empty();
        reports.emplace_back(received, expected);
      },
      recordInto(results));
  waitFor(results, 1);
  settle();

  ASSERT_FALSE(results.front().error);
  EXPECT_FALSE(completedBeforeAReport);
  ASSERT_FALSE(reports.empty());
  for (std::size_t i = 1; i < reports.size(); ++i) EXPECT_GT(reports[i].first, reports[i - 1].first);
  EXPECT_EQ(reports.back(), std::make_pair(std::uint64_t{big.size()}, std::uint64_t{big.size()}));
}

}  // namespace image_downloader_test
