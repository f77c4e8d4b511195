#include "app/advert/AdvertManager.h"

#include "platform/foundation/Log.h"

namespace {

AdvertManager::Factory& installedFactory() {
  static AdvertManager::Factory factory;
  return factory;
}

}  // namespace

std::shared_ptr<AdvertManager> AdvertManager::make() {
  if (const auto& factory = installedFactory()) {
    if (auto service = factory()) return service;
  }
  return std::make_shared<PlaceholderAdvertManager>();
}

AdvertManager::Factory AdvertManager::install(Factory factory) {
  auto previous = std::move(installedFactory());
  installedFactory() = std::move(factory);
  return previous;
}

void PlaceholderAdvertManager::showScreenAdvert(int position) {
  fnd::writeLog("AdvertManager: no splash adverts yet; position " + std::to_string(position));
  std::lock_guard lock(mutex_);
  calls_.push_back("showScreenAdvert " + std::to_string(position));
}

std::vector<std::string> PlaceholderAdvertManager::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}
