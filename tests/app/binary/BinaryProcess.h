#pragma once

// A program of the project run as a user runs it, in a process of its own,
// with its output in files; and a folder of its own that goes with the test.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace binarytest {

namespace fs = std::filesystem;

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

inline std::string readFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Pointers to `strings` and a null after them, as exec takes its arguments
// and environment; `strings` must outlive the result.
inline std::vector<char*> execArray(std::vector<std::string>& strings) {
  std::vector<char*> array;
  for (auto& s : strings) array.push_back(s.data());
  array.push_back(nullptr);
  return array;
}

// This process's environment with `extraEnv` in place of the variables of the same name.
inline std::vector<std::string> environmentWith(std::vector<std::string> extraEnv) {
  auto named = [](const std::string& entry) { return entry.substr(0, entry.find('=') + 1); };
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const bool replaced = std::any_of(extraEnv.begin(), extraEnv.end(),
                                      [&](const std::string& x) { return named(x) == named(entry); });
    if (!replaced) env.push_back(entry);
  }
  for (auto& e : extraEnv) env.push_back(std::move(e));
  return env;
}

// `program` with `args`; its output goes to `output`.out and `output`.err.
// `extraEnv` replaces variables of the same name.
class Process {
 public:
  Process(const std::string& program, const std::vector<std::string>& args, const fs::path& output,
          std::vector<std::string> extraEnv = {})
      : out_(output.string() + ".out"), err_(output.string() + ".err") {
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv = execArray(all);
    std::vector<std::string> env = environmentWith(std::move(extraEnv));
    std::vector<char*> envp = execArray(env);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (posix_spawn(&pid_, argv[0], &files, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&files);
  }
  ~Process() {
    if (pid_ > 0 && !outcome_) {
      ::kill(pid_, SIGKILL);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // Waits up to `timeout` (0: only looks) for the process to end by itself.
  std::optional<Outcome> wait(std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      if (outcome_) return outcome_;
      int status = 0;
      const pid_t done = ::waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        Outcome run;
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        run.out = readFile(out_);
        run.err = readFile(err_);
        outcome_ = run;
        return run;
      }
      if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  void terminate() {
    if (pid_ > 0 && !outcome_) ::kill(pid_, SIGTERM);
  }
  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  std::string err() const { return readFile(err_); }

 private:
  fs::path out_, err_;
  pid_t pid_ = -1;
  std::optional<Outcome> outcome_;  // once it ended
};

}  // namespace binarytest
