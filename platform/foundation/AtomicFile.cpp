#include "platform/foundation/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string_view>

namespace fnd {
namespace {

std::mutex hookMutex;
std::function<void()> interruptHook;

bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

std::filesystem::path temporaryPathFor(const std::filesystem::path& path) {
  static std::atomic<unsigned> counter{0};
  return path.parent_path() / ("." + path.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                               std::to_string(counter++));
}

// The writer's process id of a temporary file named ".<name>.tmp-<pid>-<n>", or 0.
pid_t writerOf(std::string_view name) {
  const auto mark = name.rfind(".tmp-");
  if (name.size() < 2 || name[0] != '.' || mark == std::string_view::npos || mark < 2) return 0;
  const std::string_view rest = name.substr(mark + 5);
  const auto dash = rest.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 == rest.size()) return 0;
  pid_t pid = 0;
  auto [end, error] = std::from_chars(rest.data(), rest.data() + dash, pid);
  if (error != std::errc() || end != rest.data() + dash || pid <= 0) return 0;
  for (char c : rest.substr(dash + 1)) {
    if (c < '0' || c > '9') return 0;
  }
  return pid;
}

// A write cut short (the process killed) leaves its temporary file behind.
// Each write into a folder removes those whose writer is gone; another live
// process's, or this one's, stay. (A writer's id taken over by a newer
// process keeps its file until a later write.) Beside the two fsyncs of a
// write, reading the folder costs little.
void removeStaleTemporaries(const std::filesystem::path& folder) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    const pid_t writer = writerOf(it->path().filename().native());
    if (writer == 0 || writer == ::getpid()) continue;
    if (::kill(writer, 0) == 0 || errno != ESRCH) continue;  // alive (or not ours to ask about)
    std::error_code ignored;
    if (it->is_regular_file(ignored)) std::filesystem::remove(it->path(), ignored);
  }
}

}  // namespace

void setAtomicWriteInterruptForTesting(std::function<void()> hook) {
  std::lock_guard lock(hookMutex);
  interruptHook = std::move(hook);
}

bool writeFileAtomically(const std::filesystem::path& path, const std::string& bytes, mode_t mode) {
  const std::filesystem::path temporary = temporaryPathFor(path);
  // O_EXCL: never write through a file or link someone else put there.
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return false;
  // The process umask must not widen or narrow what the caller asked for.
  bool ok = ::fchmod(fd, mode) == 0;
  const size_t half = bytes.size() / 2;
  ok = ok && writeAll(fd, bytes.data(), half);
  {
    std::function<void()> hook;
    {
      std::lock_guard lock(hookMutex);
      hook = interruptHook;
    }
    if (hook) hook();
  }
  ok = ok && writeAll(fd, bytes.data() + half, bytes.size() - half);
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temporary.c_str());
    return false;
  }
  removeStaleTemporaries(path.parent_path());
  // Make the rename itself durable.
  int dir = ::open(path.parent_path().empty() ? "." : path.parent_path().c_str(),
                   O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

bool readWholeFile(const std::filesystem::path& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return false;
  bytes = buffer.str();
  return true;
}

}  // namespace fnd
