#include "platform/foundation/Log.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace fnd {

namespace {
std::mutex gMutex;
LogSink gSink;
}  // namespace

void writeLog(const std::string& line) {
  std::lock_guard lock(gMutex);
  if (gSink) {
    gSink(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

LogSink setLogSink(LogSink sink) {
  std::lock_guard lock(gMutex);
  std::swap(gSink, sink);
  return sink;
}

}  // namespace fnd
