// From process start to the application's first rendered frame, headless:
// the binary is started with --headless-frames and timed until its first
// picture appears (the frame is drawn, encoded and named in one step); the
// process's peak memory, which it reaches by then, is reported beside it.
// A fresh data folder shows the guide of a first launch; a kept one the
// drawer around the tabs. No server is reachable, so no answer is awaited.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/app/binary/BinaryProcess.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

using binarytest::TempFolder;

struct Start {
  double toFirstFrame = 0;  // seconds
  long peakKb = 0;
  bool ok = false;
};

// One start of the binary: the time until frame-000.png is in `shots`.
Start startOnce(const fs::path& data, const fs::path& shots) {
  Start start;
  fs::remove_all(shots);
  fs::create_directories(shots);
  const int watch = ::inotify_init1(IN_CLOEXEC);
  if (watch < 0 || ::inotify_add_watch(watch, shots.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE) < 0) return start;

  std::vector<std::string> args{TQN_APP_BINARY, "--data", data.string(), "--server", "http://127.0.0.1:9",
                                "--headless-frames", shots.string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const auto begin = std::chrono::steady_clock::now();
  const bool spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&files);
  if (!spawned) {
    ::close(watch);
    return start;
  }

  const fs::path frame = shots / "frame-000.png";
  bool seen = false;
  while (!seen) {
    pollfd fd{watch, POLLIN, 0};
    if (::poll(&fd, 1, 10000) <= 0) break;
    alignas(inotify_event) char buffer[4096];
    if (::read(watch, buffer, sizeof buffer) <= 0) break;
    seen = fs::exists(frame);
  }
  const auto end = std::chrono::steady_clock::now();
  ::close(watch);

  if (!seen) ::kill(pid, SIGKILL);
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  start.toFirstFrame = std::chrono::duration<double>(end - begin).count();
  start.peakKb = usage.ru_maxrss;
  start.ok = seen && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return start;
}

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
