#pragma once

// The application's binary (or another program of the project) run as a
// user runs it, in a process of its own with its output in files.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace binarytest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "tqn-binary-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

struct Outcome {
  int status = -1;  // the exit code, or 128 + the signal
  std::string out;
  std::string err;
};

// The binary with `args` and its output in files; `whileRunning` is asked
// every 50 ms and may end the run (false: the process is sent SIGTERM).
class Process {
 public:
  // `args` after the application's binary; `program` names another.
  Process(const std::vector<std::string>& args, const fs::path& folder, std::vector<std::string> extraEnv = {},
          const std::string& program = TQN_APP_BINARY, const std::string& name = "")
      : out_(folder / (name + "out.txt")), err_(folder / (name + "err.txt")) {
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    // `extraEnv` replaces variables of the same name.
    auto named = [](const std::string& entry) { return entry.substr(0, entry.find('=') + 1); };
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      const bool replaced = std::any_of(extraEnv.begin(), extraEnv.end(),
                                        [&](const std::string& x) { return named(x) == named(entry); });
      if (!replaced) env.push_back(entry);
    }
    for (auto& e : extraEnv) env.push_back(std::move(e));
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (posix_spawn(&pid_, argv[0], &files, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&files);
  }
  ~Process() {
    if (pid_ > 0 && !finished_) {
      ::kill(pid_, SIGKILL);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }

  // Waits up to `timeout` for the process to end by itself.
  std::optional<Outcome> wait(std::chrono::milliseconds timeout = 60s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      const pid_t done = ::waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        finished_ = true;
        Outcome run;
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        run.out = read(out_);
        run.err = read(err_);
        return run;
      }
      std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
  }
  void terminate() { ::kill(pid_, SIGTERM); }
  bool started() const { return pid_ > 0; }

 private:
  static std::string read(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path out_, err_;
  pid_t pid_ = -1;
  bool finished_ = false;
};

[[maybe_unused]] inline Outcome run(const std::vector<std::string>& args, const fs::path& folder, std::vector<std::string> env = {}) {
  Process process(args, folder, std::move(env));
  EXPECT_TRUE(process.started());
  auto result = process.wait();
  EXPECT_TRUE(result) << "tqn did not end";
  return result.value_or(Outcome{});
}

}  // namespace binarytest
