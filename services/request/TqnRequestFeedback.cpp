#include "services/request/TqnRequestFeedback.h"

#include <mutex>

namespace {
std::mutex& feedbackMutex() {
  static std::mutex mutex;
  return mutex;
}
TqnRequestFeedback& installed() {
  static TqnRequestFeedback feedback;
  return feedback;
}
}  // namespace

void TqnRequestFeedback::install(TqnRequestFeedback feedback) {
  std::lock_guard lock(feedbackMutex());
  installed() = std::move(feedback);
}

TqnRequestFeedback TqnRequestFeedback::current() {
  std::lock_guard lock(feedbackMutex());
  return installed();
}
