#include "platform/foundation/AppFolders.h"

#include <cstdlib>
#include <mutex>
#include <system_error>

namespace fnd {

namespace {

std::mutex gMutex;
std::filesystem::path gDocuments;
std::filesystem::path gCaches;
std::filesystem::path gTemporary;
std::filesystem::path gUpload;

std::filesystem::path home() {
  if (const char* tqn = std::getenv("TQN_HOME"); tqn && *tqn) return tqn;
  const char* user = std::getenv("HOME");
  std::filesystem::path base = user && *user ? user : "/tmp";
  return base / ".local" / "share" / "tqn";
}

std::filesystem::path ensure(std::filesystem::path dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);  // a failure shows when the folder is used
  return dir;
}

}  // namespace

std::filesystem::path AppFolders::documents() {
  std::lock_guard lock(gMutex);
  return ensure(gDocuments.empty() ? home() / "Documents" : gDocuments);
}

std::filesystem::path AppFolders::caches() {
  std::lock_guard lock(gMutex);
  return ensure(gCaches.empty() ? home() / "Caches" : gCaches);
}

std::filesystem::path AppFolders::temporary() {
  std::lock_guard lock(gMutex);
  return ensure(gTemporary.empty() ? home() / "tmp" : gTemporary);
}

std::filesystem::path AppFolders::upload() {
  std::lock_guard lock(gMutex);
  return ensure(gUpload.empty() ? home() / "Upload" : gUpload);
}

void AppFolders::setScratch(std::filesystem::path temporary, std::filesystem::path upload) {
  std::lock_guard lock(gMutex);
  gTemporary = std::move(temporary);
  gUpload = std::move(upload);
}

void AppFolders::set(std::filesystem::path documents, std::filesystem::path caches) {
  std::lock_guard lock(gMutex);
  gDocuments = std::move(documents);
  gCaches = std::move(caches);
}

}  // namespace fnd
