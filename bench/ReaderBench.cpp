// The answer reader turning pages: the reader view of a 50-page answer on a
// 320 x 568 window at scale 2, each turn a scroll to the next page, the page
// views' placement, the reader's layout and a full draw with decoded page
// pictures (640 x 1136 pixels, as the image server sends a page). The
// counters give the milliseconds a turn takes (the median of the
// repetitions is the figure to read, against 4.2 ms), and, for the memory
// run, the decoded bytes the image cache holds after all 50 pages were
// shown beside the cache's limit (the setting image.memoryCacheBytes).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/ReaderScene.h"
#include "platform/foundation/Settings.h"
#include "platform/net/ImageCache.h"

namespace {

using benchreader::kPages;
using benchreader::pagePicture;
using benchreader::pageUrls;
using benchreader::Scene;

void BM_ReaderPageTurn(benchmark::State& state) {
  Scene scene;
  ui::Canvas canvas({320, 568}, 2);
  int page = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    page = (page + 1) % kPages;
    scene.turnTo(page, canvas);
    benchmark::ClobberMemory();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.counters["turn_ms"] =
      seconds * 1000 / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}
BENCHMARK(BM_ReaderPageTurn)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Every page of the answer passes through the image cache, as reading it
// through from the first page to the last does; what the cache keeps in
// memory stays under its limit, whatever the page count.
void BM_ReaderMemoryFiftyPages(benchmark::State& state) {
  auto& settings = fnd::Settings::shared();
  settings.define(net::ImageCache::kMemoryCostLimitSetting, std::to_string(net::ImageCache::kDefaultMemoryCostLimit));
  settings.set(net::ImageCache::kMemoryCostLimitSetting, std::to_string(16u * 1024u * 1024u));
  const auto folder = std::filesystem::temp_directory_path() / "tqn-reader-bench-cache";
  Scene scene;
  ui::Canvas canvas({320, 568}, 2);
  // What the image server sends: the pages' encoded pictures, decoded by the cache as the road does.
  std::vector<std::string> encoded;
  for (int page = 0; page < kPages; ++page) {
    const auto bytes = ui::encodePng(*pagePicture(page));
    encoded.emplace_back(bytes.begin(), bytes.end());
  }
  std::size_t peak = 0;
  std::size_t limit = 0;
  for (auto _ : state) {
    net::ImageCache cache(folder, net::ImageCache::memoryCostLimitSetting());
    limit = cache.memoryCostLimit();
    for (int page = 0; page < kPages; ++page) {
      cache.storeBytes(pageUrls()[static_cast<std::size_t>(page)], encoded[static_cast<std::size_t>(page)]);
      scene.turnTo(page, canvas);
      peak = std::max(peak, cache.memoryCost());
    }
    benchmark::ClobberMemory();
  }
  std::filesystem::remove_all(folder);
  state.counters["cache_peak_bytes"] = static_cast<double>(peak);
  state.counters["cache_limit_bytes"] = static_cast<double>(limit);
  state.counters["within_limit"] = peak <= limit ? 1 : 0;
}
BENCHMARK(BM_ReaderMemoryFiftyPages)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
