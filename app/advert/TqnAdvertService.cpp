/*
 * Gives out the splash advert service: the installed factory's when it returns one, else a
 * placeholder that logs each request and records it under a mutex.
 */
#include "app/advert/TqnAdvertService.h"

#include "platform/foundation/Log.h"

namespace {

TqnAdvertService::Factory& installedFactory() {
  static TqnAdvertService::Factory factory;
  return factory;
}

}  // namespace

std::shared_ptr<TqnAdvertService> TqnAdvertService::make() {
  if (const auto& factory = installedFactory()) {
    if (auto service = factory()) return service;
  }
  return std::make_shared<PlaceholderAdvertService>();
}

// The slot is overwritten right after the move, so a null factory leaves it empty and make()
// returns to the placeholder.
TqnAdvertService::Factory TqnAdvertService::install(Factory factory) {
  auto previous = std::move(installedFactory());
  installedFactory() = std::move(factory);
  return previous;
}

void PlaceholderAdvertService::showScreenAdvert(int position) {
  fnd::writeLog("TqnAdvertService: no splash adverts yet; position " + std::to_string(position));
  std::lock_guard lock(mutex_);
  calls_.push_back("showScreenAdvert " + std::to_string(position));
}

std::vector<std::string> PlaceholderAdvertService::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}
