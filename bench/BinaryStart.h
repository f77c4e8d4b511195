#pragma once

// The application's binary started as a user starts it, timed from the
// spawn until its first frame is a picture on disk (--headless-frames: the
// frame is drawn, encoded and named in one step), with the process's peak
// memory. No server is reachable, so no answer is awaited.

#include <signal.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/binary/BinaryProcess.h"
#include "tests/support/BuildFolder.h"

extern char** environ;

namespace benchstart {

namespace fs = std::filesystem;

using binarytest::TempFolder;

struct Start {
  double toFirstFrame = 0;  // seconds
  long peakKb = 0;
  bool ok = false;
};

// One start of the binary: the time until frame-000.png is in `shots`.
inline Start startOnce(const fs::path& data, const fs::path& shots) {
  Start start;
  fs::remove_all(shots);
  fs::create_directories(shots);
  const int watch = ::inotify_init1(IN_CLOEXEC);
  if (watch < 0 || ::inotify_add_watch(watch, shots.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE) < 0) return start;

  std::vector<std::string> args{ui::testing::inBuildFolder(TQN_APP_BINARY).string(),
                                "--data", data.string(), "--server", "http://127.0.0.1:9",
                                "--headless-frames", shots.string()};
  std::vector<char*> argv = binarytest::execArray(args);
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

// A whole run of a program (its output thrown away): its peak resident
// memory in kilobytes, or -1 when it could not start or did not succeed.
inline long peakKbOfRun(std::vector<std::string> args, std::vector<std::string> extraEnv = {}) {
  std::vector<char*> argv = binarytest::execArray(args);
  // `extraEnv` replaces variables of the same name.
  std::vector<std::string> env = binarytest::environmentWith(std::move(extraEnv));
  std::vector<char*> envp = binarytest::execArray(env);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const bool spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), envp.data()) == 0;
  posix_spawn_file_actions_destroy(&files);
  if (!spawned) return -1;
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? usage.ru_maxrss : -1;
}

}  // namespace benchstart
