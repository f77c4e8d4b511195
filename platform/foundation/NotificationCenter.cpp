#include "platform/foundation/NotificationCenter.h"

#include <algorithm>

#include "platform/foundation/MainQueue.h"

namespace fnd {

namespace {

std::mutex defaultMutex;
std::shared_ptr<NotificationCenter>& defaultSlot() {
  static std::shared_ptr<NotificationCenter> center;
  return center;
}

}  // namespace

NotificationCenter& NotificationCenter::defaultCenter() {
  std::lock_guard lock(defaultMutex);
  auto& slot = defaultSlot();
  if (!slot) slot = std::make_shared<NotificationCenter>();
  return *slot;
}

std::shared_ptr<NotificationCenter> NotificationCenter::setDefault(
    std::shared_ptr<NotificationCenter> center) {
  std::lock_guard lock(defaultMutex);
  auto previous = std::move(defaultSlot());
  defaultSlot() = std::move(center);
  return previous;
}

NotificationCenter::Token NotificationCenter::addObserver(std::string name, const void* object,
                                                          Observer observer) {
  std::lock_guard lock(mutex_);
  Token token = next_++;
  entries_.push_back({token, std::move(name), object, std::make_shared<Observer>(std::move(observer))});
  return token;
}

void NotificationCenter::removeObserver(Token token) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [token](const Entry& e) { return e.token == token; });
}

std::size_t NotificationCenter::observerCount() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

bool NotificationCenter::stillObserving(Token token) const {
  std::lock_guard lock(mutex_);
  return std::any_of(entries_.begin(), entries_.end(), [token](const Entry& e) { return e.token == token; });
}

void NotificationCenter::post(const Notification& notification) {
  if (isMainThread()) {
    deliver(notification);
    return;
  }
  auto self = weak_from_this();
  postToMain([self = std::move(self), notification] {
    if (auto center = self.lock()) center->deliver(notification);
  });
}

void NotificationCenter::deliver(const Notification& notification) {
  std::vector<std::pair<Token, std::shared_ptr<Observer>>> matching;
  {
    std::lock_guard lock(mutex_);
    for (const auto& e : entries_) {
      if (!e.name.empty() && e.name != notification.name()) continue;
      if (e.object && e.object != notification.objectIdentity()) continue;
      matching.emplace_back(e.token, e.observer);
    }
  }
  for (const auto& [token, observer] : matching) {
    if (stillObserving(token)) (*observer)(notification);
  }
}

}  // namespace fnd
