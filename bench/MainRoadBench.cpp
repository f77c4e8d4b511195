// What a pupil feels on the main road, side by side (release build; they
// run in this order: the memory first, the screens in this process last):
//
//   BM_MainRoad_StartToFirstFrame   the binary from its spawn to its first
//                                   frame on a fresh data folder (target
//                                   under 100 ms)
//   BM_MainRoad_ReaderPageTurn      one page turn of the reader at 320 x 568
//                                   @2, layout and draw: median_ms and p99_ms
//                                   of the turns (target median under 4.2 ms)
//   BM_MainRoad_KeywordToResults    from "搜索" on the keyword screen to the
//                                   result rows drawn, through the request
//                                   pipeline to the stand-in on loopback; the
//                                   stand-in's own time (its HTTP handling and
//                                   action) is taken out: app_ms
//   BM_MainRoad_ScenarioPeakMemory  the main road's scenario run whole in a
//                                   process of its own, with the default
//                                   image-cache limits: peak_MB (target under
//                                   120 MB; the stand-ins and the test
//                                   framework share the process)

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BinaryStart.h"
#include "bench/ReaderScene.h"
#include "tests/app/road/MainRoadFixture.h"
#include "tests/support/BuildFolder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double percentile(std::vector<double> samples, double fraction) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  const auto index = static_cast<std::size_t>(fraction * static_cast<double>(samples.size() - 1) + 0.5);
  return samples[std::min(index, samples.size() - 1)];
}

// First of all: a child's peak as the system counts it starts from this
// process's size when it was spawned, which the reader's decoded pages
// would raise.
void BM_MainRoad_ScenarioPeakMemory(benchmark::State& state) {
  benchstart::TempFolder folder;
  long peak = 0;
  for (auto _ : state) {
    const long kb = benchstart::peakKbOfRun(
        {ui::testing::inBuildFolder(TQN_ROAD_TEST_BINARY).string(), "--gtest_brief=1"},
        {"TQN_SCREENSHOT_DIR=" + folder.path().string()});
    if (kb < 0) {
      state.SkipWithError("the main road's scenario failed");
      return;
    }
    peak = std::max(peak, kb);
  }
  state.counters["peak_MB"] = static_cast<double>(peak) / 1024.0;
}
BENCHMARK(BM_MainRoad_ScenarioPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// The road's fixture outside a test: the application launched and on the
// keyword screen, its stand-in timing its own part of each request.
class Road : public roadtest::MainRoadFixture {
 public:
  using MainRoadFixture::d_;
  using MainRoadFixture::navigation;
  using MainRoadFixture::server_;
  using MainRoadFixture::transit;

  void TestBody() override {}

  std::shared_ptr<KeywordSearchViewController> toKeywordScreen() {
    slowSuggestions_.open();  // no reply is held back here
    notFirstLaunch();
    launch();
    tapTab(1);
    waitFor(110022, 1);
    d_.tap("关键字搜索");
    transit();
    waitFor(110024, 1);
    return d_.top<KeywordSearchViewController>();
  }

  // The results' action, timed on the stand-in's thread from the moment the
  // request is whole there until the action returns. What the HTTP server
  // does before (reading the request) counts with it: the stand-in's
  // recorder marks the time it received each request.
  void timeTheStandIn() {
    server_.addAction(200001, [this](const peer::AppRequest&) {
      const auto begin = Clock::now();
      auto reply = peer::AppReply::success(nlohmann::json::array({roadtest::answersJson(1, 20, roadtest::kBook)}));
      standInNanos_ += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - begin).count();
      return reply;
    });
  }

  std::atomic<std::int64_t> standInNanos_{0};
};

void BM_MainRoad_KeywordToResults(benchmark::State& state) {
  Road road;
  auto keyword = road.toKeywordScreen();
  if (!keyword) {
    state.SkipWithError("the keyword screen did not open");
    return;
  }
  road.timeTheStandIn();
  road.server_.setRecording(false);  // a long run keeps no requests
  auto& d = road.d_;
  d.setKeyboardLanguage("en-US");
  std::vector<double> ms;
  for (auto _ : state) {
    d.tap(keyword->searchTextField());
    d.type("shuxue");
    road.transit();
    const auto standInBefore = road.standInNanos_.load();
    const auto begin = Clock::now();
    d.tap("搜索");
    std::shared_ptr<SearchResultViewController> results;
    d.runUntil([&] {
      results = d.top<SearchResultViewController>();
      return results && results->dataSource().size() == 20;
    });
    d.runUntilIdle();
    (void)d.render();
    const auto elapsed = Clock::now() - begin;
    const double standIn = static_cast<double>(road.standInNanos_.load() - standInBefore) / 1e9;
    const double seconds = std::chrono::duration<double>(elapsed).count() - standIn;
    state.SetIterationTime(seconds);
    ms.push_back(seconds * 1000);
    if (!results || results->dataSource().size() != 20) {
      std::fprintf(stderr, "%s\n", d.dump().c_str());
      state.SkipWithError("no results");
      return;
    }
    road.transit();  // the push's animation ends: a navigation in transition ignores a pop
    road.navigation(1)->popViewControllerAnimated(false);
    road.transit();
  }
  state.counters["app_median_ms"] = percentile(ms, 0.5);
}
BENCHMARK(BM_MainRoad_KeywordToResults)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_MainRoad_StartToFirstFrame(benchmark::State& state) {
  benchstart::TempFolder folder;
  const fs::path data = folder.path() / "data";
  const fs::path shots = folder.path() / "shots";
  std::vector<double> ms;
  for (auto _ : state) {
    fs::remove_all(data);
    const auto start = benchstart::startOnce(data, shots);
    if (!start.ok) {
      state.SkipWithError("tqn did not draw its first frame");
      return;
    }
    state.SetIterationTime(start.toFirstFrame);
    ms.push_back(start.toFirstFrame * 1000);
  }
  state.counters["median_ms"] = percentile(ms, 0.5);
}
BENCHMARK(BM_MainRoad_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_MainRoad_ReaderPageTurn(benchmark::State& state) {
  benchreader::Scene scene;
  ui::Canvas canvas({320, 568}, 2);
  int page = 0;
  std::vector<double> ms;
  for (auto _ : state) {
    page = (page + 1) % benchreader::kPages;
    const auto begin = Clock::now();
    scene.turnTo(page, canvas);
    benchmark::ClobberMemory();
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    state.SetIterationTime(seconds);
    ms.push_back(seconds * 1000);
  }
  state.counters["median_ms"] = percentile(ms, 0.5);
  state.counters["p99_ms"] = percentile(ms, 0.99);
}
BENCHMARK(BM_MainRoad_ReaderPageTurn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(500);

}  // namespace

BENCHMARK_MAIN();
