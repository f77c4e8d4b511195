// From process start to the application's first rendered frame, headless:
// the binary is started with --headless-frames and timed until its first
// picture appears (the frame is drawn, encoded and named in one step); the
// process's peak memory, which it reaches by then, is reported beside it.
// A fresh data folder is a first launch (the database, settings and device
// identifiers are made); a kept one finds them made. Both show the guide,
// which only a tap on its last page leaves. No server is reachable, so no
// answer is awaited.
// Each start is one iteration: median_ms is the median of the ten.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "bench/BinaryStart.h"

namespace {

namespace fs = std::filesystem;

using benchstart::Start;
using benchstart::startOnce;
using benchstart::TempFolder;

void run(benchmark::State& state, bool keptFolder) {
  TempFolder folder;
  const fs::path data = folder.path() / "data";
  const fs::path shots = folder.path() / "shots";
  if (keptFolder && !startOnce(data, shots).ok) {
    state.SkipWithError("the first start failed");
    return;
  }
  long peak = 0;
  std::vector<double> ms;
  for (auto _ : state) {
    if (!keptFolder) fs::remove_all(data);
    const Start start = startOnce(data, shots);
    if (!start.ok) {
      state.SkipWithError("tqn did not draw its first frame");
      return;
    }
    state.SetIterationTime(start.toFirstFrame);
    ms.push_back(start.toFirstFrame * 1000);
    peak = std::max(peak, start.peakKb);
  }
  // One slow start on a busy machine moves the mean; the median is the figure.
  std::sort(ms.begin(), ms.end());
  if (!ms.empty()) {
    const std::size_t half = ms.size() / 2;
    state.counters["median_ms"] = ms.size() % 2 ? ms[half] : (ms[half - 1] + ms[half]) / 2;
  }
  state.counters["peak_MB"] = static_cast<double>(peak) / 1024.0;
}

void BM_StartToFirstFrame_FirstLaunch(benchmark::State& state) { run(state, false); }
void BM_StartToFirstFrame_NextLaunch(benchmark::State& state) { run(state, true); }

BENCHMARK(BM_StartToFirstFrame_FirstLaunch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StartToFirstFrame_NextLaunch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
