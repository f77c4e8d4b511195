/*
 * Hands out advert managers and supplies the fallback behaviour behind them. make() asks the
 * installed factory first and falls back to a placeholder; install() swaps that factory. The base
 * methods answer without any advert source: loads fail at once and mixed lists end with the
 * adverts. The placeholder records the advert requests it gets and replays scripted rows, with one
 * mutex guarding both the call list and the scripts.
 */
#include "app/advert/AdvertManager.h"

#include "models/community/RelaxArticles.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"

namespace {

AdvertManager::Factory& installedFactory() {
  static AdvertManager::Factory factory;
  return factory;
}

}  // namespace

std::shared_ptr<AdvertManager> AdvertManager::make() {
  if (const auto& factory = installedFactory()) {
    // A factory may return null; the placeholder then stands in, so make() never returns null.
    if (auto service = factory()) return service;
  }
  return std::make_shared<PlaceholderAdvertManager>();
}

AdvertManager::Factory AdvertManager::install(Factory factory) {
  auto previous = std::move(installedFactory());
  installedFactory() = std::move(factory);
  return previous;
}

void AdvertManager::loadAdvert(int, int, std::function<void(AdvertRows)>, std::function<void()> failure) {
  if (failure) failure();
}

std::vector<AdvertManager::MergeSlot> AdvertManager::sortOrder(std::size_t contentCount, std::size_t advertCount,
                                                               int) const {
  std::vector<MergeSlot> order;
  // With 2 items and 1 advert the slots are content 0, content 1, advert 0.
  for (std::size_t i = 0; i < contentCount; ++i) order.push_back({false, i});
  for (std::size_t i = 0; i < advertCount; ++i) order.push_back({true, i});
  return order;
}

void AdvertManager::clickAdvertAction(const std::shared_ptr<RelaxArticleBase>&) {}

void AdvertManager::attachAdvert(const std::shared_ptr<RelaxArticleBase>&, ui::View&) {}

namespace {

std::string rowId(const std::shared_ptr<RelaxArticleBase>& advert) {
  return advert && advert->hasId() ? std::to_string(advert->getId()) : std::string("-");
}

}  // namespace

void PlaceholderAdvertManager::note(std::string call) {
  std::lock_guard lock(mutex_);
  calls_.push_back(std::move(call));
}

void PlaceholderAdvertManager::showScreenAdvert(int position) {
  fnd::writeLog("AdvertManager: no splash adverts yet; position " + std::to_string(position));
  note("showScreenAdvert " + std::to_string(position));
}

void PlaceholderAdvertManager::loadAdvert(int position, int page, std::function<void(AdvertRows)> success,
                                          std::function<void()> failure) {
  // note() takes mutex_ itself and the mutex isn't recursive, so it must run outside the locked
  // block below.
  note("loadAdvert " + std::to_string(position) + " " + std::to_string(page));
  std::optional<AdvertRows> rows;
  {
    std::lock_guard lock(mutex_);
    // Copied under the lock, so a later setAdverts() doesn't change an answer already on its way.
    if (auto it = scripted_.find(position); it != scripted_.end()) rows = it->second;
  }
  // Answers later, as a network would: a screen sees its load outstanding.
  fnd::postToMain([rows = std::move(rows), success = std::move(success), failure = std::move(failure)] {
    if (rows && success) {
      success(*rows);
    } else if (!rows && failure) {
      failure();
    }
  });
}

void PlaceholderAdvertManager::clickAdvertAction(const std::shared_ptr<RelaxArticleBase>& advert) {
  note("clickAdvertAction " + rowId(advert));
}

void PlaceholderAdvertManager::attachAdvert(const std::shared_ptr<RelaxArticleBase>& advert, ui::View&) {
  note("attachAdvert " + rowId(advert));
}

void PlaceholderAdvertManager::setAdverts(int position, std::optional<AdvertRows> rows) {
  std::lock_guard lock(mutex_);
  // An empty list is still a scripted answer: loads succeed with no rows. Only nullopt erases the
  // entry and brings failure back.
  if (rows) {
    scripted_[position] = std::move(*rows);
  } else {
    scripted_.erase(position);
  }
}

std::vector<std::string> PlaceholderAdvertManager::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}
