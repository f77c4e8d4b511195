#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/MainQueue.h"
#include "platform/net/HttpSession.h"
#include "platform/net/ImageDownloader.h"
#include "tests/peer/StandInServer.h"
#include "tests/peer/TempDir.h"
#include "tests/platform/net/ImageDownloaderTestImages.h"

namespace {

TEST(ImageDownloaderThreadsTest, DownloadsAndCancelsFromManyThreadsCompleteOnceWithTheirOwnPicture) {
  fnd::ScopedMainQueue main;
  peer::TempDir dir;
  peer::StandInServer server;
  // "/p/N.png" is a picture N + 1 pixels wide.
  server.setFallback([](const peer::RecordedRequest& request) {
    const int n = std::stoi(request.path.substr(3));
    return peer::Reply{200, testimages::png(n + 1, 1), "image/png"};
  });
  net::ImageDownloader::Options options;
  options.cache = std::make_shared<net::ImageCache>(dir.path() / "images");
  auto downloader = std::make_unique<net::ImageDownloader>(options);

  constexpr int kThreads = 6;
  constexpr int kPerThread = 20;
  constexpr int kUrls = 5;
  struct Slot {
    std::atomic<bool> cancelled{false};
    int url = 0;
    int calls = 0;  // main thread only
    int width = 0;
  };
  std::vector<Slot> slots(kThreads * kPerThread);
  std::atomic<int> threadsDone{0};

  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        const int index = t * kPerThread + i;
        slots[index].url = (t + i) % kUrls;
        auto operation = downloader->downloadImage(
            server.baseUrl() + "/p/" + std::to_string(slots[index].url) + ".png", 0, [](auto, auto) {},
            [&, index](const net::ImageDownloadResult& result) {
              EXPECT_TRUE(fnd::isMainThread());
              ++slots[index].calls;
              slots[index].width = result.image ? result.image->width : -1;
              main->quit();
            });
        if (i % 3 == 0) {
          slots[index].cancelled = true;
          operation->cancel();
        }
      }
      ++threadsDone;
      main->post([&] { main->quit(); });
    });
  }
  // Clearing memory while pictures arrive sends later asks to disk or the network.
  threads.emplace_back([&] {
    for (int i = 0; i < 50; ++i) {
      downloader->cache().clearMemory();
      downloader->cachedImageForUrl(server.baseUrl() + "/p/" + std::to_string(i % kUrls) + ".png");
    }
  });

  const auto allLiveDone = [&] {
    for (const Slot& slot : slots) {
      if (!slot.cancelled && slot.calls == 0) return false;
    }
    return true;
  };
  while (threadsDone.load() < kThreads || !allLiveDone()) main->run();
  for (auto& thread : threads) thread.join();
  downloader.reset();
  main->runUntilIdle();

  for (const Slot& slot : slots) {
    if (slot.cancelled) {
      EXPECT_LE(slot.calls, 1);  // cancelled from another thread: at most a completion already on its way
    } else {
      EXPECT_EQ(slot.calls, 1);
    }
    if (slot.calls == 1) {
      EXPECT_EQ(slot.width, slot.url + 1);
    }
  }
}

TEST(HttpSessionThreadsTest, RequestsFromManyThreadsEachCompleteOnceOnTheSessionsThread) {
  fnd::ScopedMainQueue main;
  peer::StandInServer server;
  server.setFallback([](const peer::RecordedRequest& request) { return peer::Reply{200, request.query}; });
  auto session = std::make_unique<net::HttpSession>();

  constexpr int kThreads = 6;
  constexpr int kPerThread = 15;
  std::vector<std::atomic<int>> calls(kThreads * kPerThread);
  std::vector<std::string> bodies(kThreads * kPerThread);  // each written by its own completion
  std::atomic<int> finished{0};
  std::mutex doneMutex;
  std::condition_variable done;

  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        const int index = t * kPerThread + i;
        session->get(server.baseUrl() + "/q?n=" + std::to_string(index), {}, std::chrono::seconds(5),
                     [&, index](const net::HttpResponse& response) {
                       bodies[index] = response.body;
                       ++calls[index];
                       std::lock_guard lock(doneMutex);
                       ++finished;
                       done.notify_all();
                     });
      }
    });
  }
  for (auto& thread : threads) thread.join();
  {
    std::unique_lock lock(doneMutex);
    done.wait(lock, [&] { return finished.load() == kThreads * kPerThread; });
  }
  session.reset();
  for (int index = 0; index < kThreads * kPerThread; ++index) {
    EXPECT_EQ(calls[index].load(), 1);
    EXPECT_EQ(bodies[index], "n=" + std::to_string(index));
  }
  EXPECT_EQ(main->pendingTimerCount(), 0u);
}

}  // namespace
