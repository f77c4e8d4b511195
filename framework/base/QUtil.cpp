/*
 * Implements small helpers for files, wall-clock time, string hashes and UUIDs. Apart from the
 * identify code they keep no shared state. That code is settled by the first request, from the
 * file or from a new UUID, and held in gIdentifyCode under gIdentifyMutex. Later requests get the
 * held code whatever path they pass, until it is reset.
 */
#include "framework/base/QUtil.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <uuid/uuid.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <mutex>
#include <system_error>

#include "framework/base/QLog.h"
#include "framework/base/QNumberText.h"
#include "framework/base/QUtf16.h"
#include "platform/foundation/AtomicFile.h"

namespace fs = std::filesystem;

QFile::QFile(std::string path) : mPath(std::move(path)) {
  // The size the file system reports for whatever stands at the path (a
  // directory included); 0 when nothing does.
  struct stat st {};
  if (::stat(mPath.c_str(), &st) == 0) mLength = static_cast<std::int64_t>(st.st_size);
}

// Whatever exists and is not a directory counts as a file; a status that cannot be read counts as
// absent.
bool QFile::isFileExist() const {
  std::error_code ec;
  const auto status = fs::status(mPath, ec);
  return !ec && fs::exists(status) && !fs::is_directory(status);
}

bool QFile::isDirectoryExist() const {
  std::error_code ec;
  return fs::is_directory(mPath, ec);
}

bool QFile::deleteFile() const {
  std::error_code ec;
  // remove returns false without an error code when nothing stands at the path, so that case gets
  // its own message. An empty directory is removed too, while one with content fails.
  const bool removed = fs::remove(mPath, ec);
  if (!removed) {
    qlog::write("Delete Failed With " + (ec ? ec.message() : std::string("no such file")));
    return false;
  }
  return true;
}

std::int64_t QTimeUtil::getTimeMillis() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const double seconds = std::chrono::duration<double>(now).count();
  return static_cast<std::int64_t>(seconds * 1000.0);
}

std::string QTimeUtil::getTimeMillisText() { return qnum::formatInt(getTimeMillis()); }

std::int64_t QStringUtil::getHashCode(std::string_view text) { return qtext::hash(text); }

std::string QUUIDUtil::getUUID() {
  uuid_t id;
  uuid_generate_random(id);
  // Room for the 36 characters and the terminating null.
  char text[37];
  uuid_unparse_upper(id, text);
  return text;
}

std::string QUUIDUtil::getUUIDFileName(std::string_view suffix) {
  std::string name = getUUID();
  name += suffix;
  return name;
}

namespace {
std::mutex gIdentifyMutex;
std::optional<std::string> gIdentifyCode;

bool isUtf8(std::string_view s) {
  for (std::size_t pos = 0; pos < s.size();) {
    const std::size_t start = pos;
    // The decoder answers U+FFFD for malformed bytes; tell those from a real U+FFFD.
    if (qtext::decodeUtf8(s, pos) == 0xFFFD && s.substr(start, pos - start) != "\xEF\xBF\xBD") return false;
  }
  return true;
}

// Reads the whole file as UTF-8 text. An I/O error or bytes that are no
// UTF-8 are a failed read, never an empty or garbled code.
bool readUtf8File(const std::string& path, std::string& text, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      text.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      // An interrupted read (EINTR) skips this branch and is tried again. The message is taken
      // before close, which may change errno.
      error = std::strerror(errno);
      ::close(fd);
      return false;
    }
  }
  ::close(fd);
  // Checked once the whole file is in, because a character may be split between two reads of the
  // buffer.
  if (!isUtf8(text)) {
    error = "the content is not UTF-8 text";
    return false;
  }
  return true;
}

}  // namespace

std::string QUUIDUtil::getIdentifyCodeWithPath(const std::string& path) {
  return getIdentifyCodeWithFile(QFile(path));
}

std::string QUUIDUtil::getIdentifyCodeWithFile(const QFile& file) {
  // Held through the file access as well, so two threads asking first cannot settle on different
  // codes.
  std::lock_guard lock(gIdentifyMutex);
  if (gIdentifyCode) return *gIdentifyCode;

  if (file.isFileExist()) {
    std::string content;
    std::string error;
    if (readUtf8File(file.getPath(), content, error)) {
      gIdentifyCode = std::move(content);
    } else {
      qlog::write("read identify code error " + error + " (" + file.getPath() + ")");
      // The unreadable file is left as it is, and the new code lasts for this process only. A
      // later run can still pick up the stored one.
      gIdentifyCode = getUUID();
    }
  } else {
    gIdentifyCode = getUUID();
    // Written whole or not at all.
    if (!fnd::writeFileAtomically(file.getPath(), *gIdentifyCode)) {
      // A failed write is only logged: this process keeps its code, and a later run that finds no
      // file makes another.
      qlog::write("write identify code error cannot write " + file.getPath());
    }
  }
  return *gIdentifyCode;
}

void QUUIDUtil::resetIdentifyCodeForTesting() {
  std::lock_guard lock(gIdentifyMutex);
  // The file stays, so the next request reads it again.
  gIdentifyCode.reset();
}
