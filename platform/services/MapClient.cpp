#include "platform/services/MapClient.h"

#include "platform/foundation/MainQueue.h"

namespace svc {

std::shared_ptr<MapService> MapService::shared() {
  return ProcessInstance<MapService, LocalMapService>::get();
}

std::shared_ptr<MapService> MapService::install(std::shared_ptr<MapService> service) {
  return ProcessInstance<MapService, LocalMapService>::install(std::move(service));
}

class LocalMapService::Service final : public MapLocationService {
 public:
  explicit Service(std::weak_ptr<LocalMapService> owner) : owner_(std::move(owner)) {}

  void setDelegate(std::weak_ptr<MapLocationDelegate> delegate) override {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
  }
  void startUserLocationService() override {
    if (auto owner = owner_.lock()) owner->record_.add("startUserLocationService");
    std::lock_guard lock(mutex_);
    running_ = true;
  }
  void stopUserLocationService() override {
    if (auto owner = owner_.lock()) owner->record_.add("stopUserLocationService");
    std::lock_guard lock(mutex_);
    running_ = false;
  }

  // The delegate as it is when the report is made; a cleared delegate hears nothing.
  std::weak_ptr<MapLocationDelegate> runningDelegate() {
    std::lock_guard lock(mutex_);
    return running_ ? delegate_ : std::weak_ptr<MapLocationDelegate>();
  }

 private:
  std::weak_ptr<LocalMapService> owner_;
  std::mutex mutex_;
  std::weak_ptr<MapLocationDelegate> delegate_;
  bool running_ = false;
};

bool LocalMapService::start(const std::string& key) {
  record_.add("start", {boolText(!key.empty())});  // whether a key came, never the key
  std::lock_guard lock(mutex_);
  started_ = !key.empty();
  return started_;
}

std::shared_ptr<MapLocationService> LocalMapService::makeLocationService() {
  auto service = std::make_shared<Service>(weak_from_this());
  std::lock_guard lock(mutex_);
  std::erase_if(services_, [](const auto& weak) { return weak.expired(); });
  services_.push_back(service);
  return service;
}

template <typename Call>
void LocalMapService::forEachRunning(Call call) {
  std::vector<std::shared_ptr<Service>> services;
  {
    std::lock_guard lock(mutex_);
    if (!started_) return;
    for (const auto& weak : services_) {
      if (auto service = weak.lock()) services.push_back(service);
    }
  }
  for (const auto& service : services) {
    auto delegate = service->runningDelegate();
    if (delegate.expired()) continue;
    fnd::postToMain([delegate, call] {
      if (auto target = delegate.lock()) call(*target);
    });
  }
}

void LocalMapService::deliverUserLocation(const Location& location) {
  forEachRunning(
      [location](MapLocationDelegate& delegate) { delegate.didUpdateUserLocation(UserLocation{location}); });
}

void LocalMapService::failLocating(const std::string& error) {
  forEachRunning([error](MapLocationDelegate& delegate) { delegate.didFailToLocateUser(error); });
}

bool LocalMapService::started() const {
  std::lock_guard lock(mutex_);
  return started_;
}

}  // namespace svc
