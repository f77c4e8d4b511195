/*
 * Keeps the process's handler for operate messages in a static slot, with a recording placeholder
 * created when shared() finds it empty.
 */
#include "app/message/TqnOperateMessage.h"

#include "platform/foundation/Log.h"

namespace {

std::shared_ptr<TqnOperateMessage>& installedService() {
  static std::shared_ptr<TqnOperateMessage> service;
  return service;
}

}  // namespace

std::shared_ptr<TqnOperateMessage> TqnOperateMessage::shared() {
  auto& service = installedService();
  if (!service) service = std::make_shared<PlaceholderOperateMessage>();
  return service;
}

std::shared_ptr<TqnOperateMessage> TqnOperateMessage::install(std::shared_ptr<TqnOperateMessage> service) {
  // Null comes back when nothing was installed or asked for before. A placeholder that is replaced
  // takes its recorded payloads with it.
  auto previous = std::move(installedService());
  installedService() = std::move(service);
  return previous;
}

void PlaceholderOperateMessage::receiveUserInfo(const std::string& payload) {
  // A payload may carry a personal message: it stays out of the log.
  fnd::writeLog("TqnOperateMessage: push payloads are not handled yet");
  std::lock_guard lock(mutex_);
  payloads_.push_back(payload);
}

std::vector<std::string> PlaceholderOperateMessage::payloads() const {
  // The lock covers the copy, so the caller gets a list that later payloads do not change.
  std::lock_guard lock(mutex_);
  return payloads_;
}
