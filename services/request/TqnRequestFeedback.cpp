/*
 * Keeps one process-wide feedback object behind a mutex. install swaps it, and current hands out a
 * shared pointer, so a caller's object outlives a later install.
 */
#include "services/request/TqnRequestFeedback.h"

#include <mutex>

namespace {
std::mutex& feedbackMutex() {
  static std::mutex mutex;
  return mutex;
}
std::shared_ptr<TqnRequestFeedback>& installed() {
  // Built on first use, so current has a silent default even before install runs.
  static std::shared_ptr<TqnRequestFeedback> feedback = std::make_shared<TqnRequestFeedback>();
  return feedback;
}
}  // namespace

std::shared_ptr<TqnLoadingIndicator> TqnRequestFeedback::loadingView(
    const std::shared_ptr<ui::ViewController>&) {
  return nullptr;
}

void TqnRequestFeedback::showOnlyText(const std::string&) {}

void TqnRequestFeedback::install(std::shared_ptr<TqnRequestFeedback> feedback) {
  std::lock_guard lock(feedbackMutex());
  installed() = feedback ? std::move(feedback) : std::make_shared<TqnRequestFeedback>();
}

std::shared_ptr<TqnRequestFeedback> TqnRequestFeedback::current() {
  std::lock_guard lock(feedbackMutex());
  return installed();
}
