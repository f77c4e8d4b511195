/*
 * Keeps one message service for the process in a static slot that is filled on first use. shared()
 * puts a placeholder into an empty slot, and install() swaps the slot's content and hands back
 * what was there.
 */
#include "app/message/TqnMessageService.h"

#include "platform/foundation/Log.h"

namespace {

std::shared_ptr<TqnMessageService>& installedService() {
  static std::shared_ptr<TqnMessageService> service;
  return service;
}

}  // namespace

std::shared_ptr<TqnMessageService> TqnMessageService::shared() {
  auto& service = installedService();
  if (!service) service = std::make_shared<PlaceholderMessageService>();
  return service;
}

std::shared_ptr<TqnMessageService> TqnMessageService::install(std::shared_ptr<TqnMessageService> service) {
  // The slot is empty after the move, so installing null makes the next shared() create a fresh
  // placeholder.
  auto previous = std::move(installedService());
  installedService() = std::move(service);
  return previous;
}

void PlaceholderMessageService::receiveUserInfo(const std::string& payload) {
  // A payload may carry a personal message: it stays out of the log.
  fnd::writeLog("TqnMessageService: push payloads are not handled yet");
  std::lock_guard lock(mutex_);
  payloads_.push_back(payload);
}

std::vector<std::string> PlaceholderMessageService::payloads() const {
  std::lock_guard lock(mutex_);
  return payloads_;
}
