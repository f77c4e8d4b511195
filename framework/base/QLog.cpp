#include "framework/base/QLog.h"

#include <cstdio>
#include <mutex>

namespace qlog {

namespace {
std::mutex gMutex;
Sink gSink;
}  // namespace

void write(const std::string& line) {
  std::lock_guard lock(gMutex);
  if (gSink) {
    gSink(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

Sink setSink(Sink sink) {
  std::lock_guard lock(gMutex);
  std::swap(gSink, sink);
  return sink;
}

}  // namespace qlog
