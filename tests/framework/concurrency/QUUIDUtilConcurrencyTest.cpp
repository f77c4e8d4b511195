/*
 * Starts several threads at once against the static functions of QUUIDUtil and the process-wide
 * qlog sink, then checks what they produced. In both tests a scoped vector of jthreads joins at
 * its closing brace, so the checks after it read the shared vectors without a lock. Each thread
 * fills a slot of its own, and the global state a test changes is reset or restored at its end.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "framework/base/QLog.h"
#include "framework/base/QUtil.h"

namespace fs = std::filesystem;

namespace {

// Threads asking for the identify code at once all get the one value, and
// exactly one of them makes and writes it.
TEST(QUUIDUtilConcurrency, AllThreadsReceiveTheOneIdentifyCode) {
  std::string pattern = (fs::path(testing::TempDir()) / "identify-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  // A code kept from earlier use in this process would leave nothing to write, and the count of
  // one file would fail.
  QUUIDUtil::resetIdentifyCodeForTesting();

  constexpr int kThreads = 8;
  std::vector<std::string> codes(kThreads);
  {
    std::vector<std::jthread> threads;
    for (int i = 0; i < kThreads; ++i) {
      // Each thread names its own path: only the first one may be written.
      threads.emplace_back([&codes, &dir, i] {
        codes[static_cast<std::size_t>(i)] =
            QUUIDUtil::getIdentifyCodeWithPath((dir / ("code" + std::to_string(i))).string());
      });
    }
  }

  EXPECT_EQ(std::set<std::string>(codes.begin(), codes.end()).size(), 1u);
  std::vector<fs::path> written(fs::directory_iterator(dir), fs::directory_iterator{});
  ASSERT_EQ(written.size(), 1u);
  std::string content(fs::file_size(written[0]), '\0');
  std::ifstream in(written[0], std::ios::binary);
  in.read(content.data(), static_cast<std::streamsize>(content.size()));
  EXPECT_EQ(content, codes[0]);

  QUUIDUtil::resetIdentifyCodeForTesting();
  fs::remove_all(dir);
}

TEST(QUUIDUtilConcurrency, UuidsAndLogFromManyThreads) {
  std::vector<std::string> lines;
  // The sink appends without a lock, so this relies on qlog::write running the sink for one caller
  // at a time.
  auto previous = qlog::setSink([&lines](const std::string& line) { lines.push_back(line); });
  constexpr int kThreads = 4;
  constexpr int kEach = 50;
  std::vector<std::vector<std::string>> uuids(kThreads);
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&uuids, t] {
        for (int i = 0; i < kEach; ++i) {
          uuids[static_cast<std::size_t>(t)].push_back(QUUIDUtil::getUUID());
          qlog::write("line");
        }
      });
    }
  }
  qlog::setSink(std::move(previous));
  std::set<std::string> all;
  for (const auto& list : uuids) all.insert(list.begin(), list.end());
  // 4 threads times 50 make 200; the set drops duplicates, so one repeated UUID would give 199.
  EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kEach));
  EXPECT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kEach));
}

}  // namespace
