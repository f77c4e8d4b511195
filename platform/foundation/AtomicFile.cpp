#include "platform/foundation/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>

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
