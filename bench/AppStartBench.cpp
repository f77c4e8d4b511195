// From process start to the application's first rendered frame, headless:
// the binary is started with --headless-frames and timed until its first
// picture appears (the frame is drawn, encoded and named in one step); the
// process's peak memory, which it reaches by then, is reported beside it.
// A fresh data folder shows the guide of a first launch; a kept one the
// drawer around the tabs. No server is reachable, so no answer is awaited.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>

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
  for (auto _ : state) {
    if (!keptFolder) fs::remove_all(data);
    const Start start = startOnce(data, shots);
    if (!start.ok) {
      state.SkipWithError("tqn did not draw its first frame");
      return;
    }
    state.SetIterationTime(start.toFirstFrame);
    peak = std::max(peak, start.peakKb);
  }
  state.counters["peak_MB"] = static_cast<double>(peak) / 1024.0;
}

void BM_StartToFirstFrame_FirstLaunch(benchmark::State& state) { run(state, false); }
void BM_StartToFirstFrame_NextLaunch(benchmark::State& state) { run(state, true); }

BENCHMARK(BM_StartToFirstFrame_FirstLaunch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StartToFirstFrame_NextLaunch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
