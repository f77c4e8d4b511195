#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/LocalClient.h"
#include "platform/services/Location.h"

// The map service's client: its manager is started once with the key at
// launch, and location services made from it report the user's position to
// their delegate on the main queue.
namespace svc {

struct UserLocation {
  Location location;
};

class MapLocationDelegate {
 public:
  virtual ~MapLocationDelegate() = default;
  virtual void didUpdateUserLocation(const UserLocation& location) = 0;
  virtual void didFailToLocateUser(const std::string&) {}
};

class MapLocationService {
 public:
  virtual ~MapLocationService() = default;
  virtual void setDelegate(std::weak_ptr<MapLocationDelegate> delegate) = 0;
  virtual void startUserLocationService() = 0;
  virtual void stopUserLocationService() = 0;
};

class MapService {
 public:
  virtual ~MapService() = default;
  static std::shared_ptr<MapService> shared();
  static std::shared_ptr<MapService> install(std::shared_ptr<MapService> service);

  // False when the service does not accept the key (an empty one, for instance).
  virtual bool start(const std::string& key) = 0;
  virtual std::shared_ptr<MapLocationService> makeLocationService() = 0;
};

class LocalMapService final : public MapService, public std::enable_shared_from_this<LocalMapService> {
 public:
  bool start(const std::string& key) override;
  std::shared_ptr<MapLocationService> makeLocationService() override;

  // The user is here: every running location service hears of it, on the
  // main queue. Nothing is reported before the manager started.
  void deliverUserLocation(const Location& location);
  void failLocating(const std::string& error);
  bool started() const;
  const CallRecord& record() const { return record_; }

 private:
  class Service;
  template <typename Call>
  void forEachRunning(Call call);

  mutable std::mutex mutex_;
  CallRecord record_;
  bool started_ = false;
  std::vector<std::weak_ptr<Service>> services_;
};

}  // namespace svc
