#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/services/LocalClient.h"

// The platform's location service and reverse geocoder. The local ones are
// told by tests (or by a location file named in the settings) whether the
// service is on, what the user allowed, where the device is and what lies
// there. Every answer comes on the main queue, as the platform's do.
namespace svc {

enum class LocationAuthorization {
  NotDetermined = 0,
  Restricted = 1,
  Denied = 2,
  AuthorizedAlways = 3,
  AuthorizedWhenInUse = 4,
};

struct Coordinate {
  double latitude = 0;
  double longitude = 0;
};

struct Location {
  Coordinate coordinate;
  double horizontalAccuracy = 5;  // metres
  fnd::WallTime timestamp;
};

// Metres along the earth's surface.
double distanceBetween(const Coordinate& a, const Coordinate& b);

struct Placemark {
  std::optional<std::string> administrativeArea;  // the province
  std::optional<std::string> locality;            // the city
  std::optional<std::string> name;
  // The address dictionary's "FormattedAddressLines"; none when the key is missing.
  std::optional<std::vector<std::string>> formattedAddressLines;
};

class LocationManager {
 public:
  static constexpr double kAccuracyBest = -1;

  using LocationsHandler = std::function<void(const std::vector<Location>&)>;
  using AuthorizationHandler = std::function<void(LocationAuthorization)>;
  using FailureHandler = std::function<void(const std::string& error)>;

  virtual ~LocationManager() = default;

  // Location services of the whole device switched on.
  virtual bool locationServicesEnabled() const = 0;
  virtual LocationAuthorization authorizationStatus() const = 0;
  // Shows the platform's prompt when not determined; the answer comes as an
  // authorisation change.
  virtual void requestWhenInUseAuthorization() = 0;
  virtual void setDesiredAccuracy(double metres) = 0;
  // Updates closer than this to the last one reported are held back.
  virtual void setDistanceFilter(double metres) = 0;
  virtual void startUpdatingLocation() = 0;
  virtual void stopUpdatingLocation() = 0;

  virtual void setLocationsHandler(LocationsHandler handler) = 0;
  virtual void setAuthorizationHandler(AuthorizationHandler handler) = 0;
  virtual void setFailureHandler(FailureHandler handler) = 0;
};

class Geocoder {
 public:
  using Answer = std::function<void(std::vector<Placemark> placemarks, std::optional<std::string> error)>;
  virtual ~Geocoder() = default;
  virtual void reverseGeocodeLocation(const Location& location, Answer answer) = 0;
};

class LocalLocationManager final : public LocationManager {
 public:
  LocalLocationManager();
  ~LocalLocationManager() override;

  bool locationServicesEnabled() const override;
  LocationAuthorization authorizationStatus() const override;
  void requestWhenInUseAuthorization() override;
  void setDesiredAccuracy(double metres) override;
  void setDistanceFilter(double metres) override;
  void startUpdatingLocation() override;
  void stopUpdatingLocation() override;
  void setLocationsHandler(LocationsHandler handler) override;
  void setAuthorizationHandler(AuthorizationHandler handler) override;
  void setFailureHandler(FailureHandler handler) override;

  // The device's side.
  void setServicesEnabled(bool enabled);
  // Changes the status as the user would in the system settings; the
  // manager hears of the change.
  void setAuthorizationStatus(LocationAuthorization status);
  // What the user picks in the prompt (default: allowed while in use).
  void setPromptAnswer(LocationAuthorization answer);
  // The device is here now; reported while updating with permission.
  void moveTo(const Location& location);
  // The next fix fails with this error text instead (once).
  void failNextFix(std::string error);

  bool isUpdating() const;
  const CallRecord& record() const { return record_; }

 private:
  struct State;
  void deliverLocked(const Location& location);
  void notifyAuthorization(LocationAuthorization status);

  std::shared_ptr<State> state_;
  CallRecord record_;
};

// Answers every reverse geocoding with the scripted placemarks or error.
class LocalGeocoder final : public Geocoder {
 public:
  void reverseGeocodeLocation(const Location& location, Answer answer) override;

  void setPlacemarks(std::vector<Placemark> placemarks);
  void setError(std::string error);
  const CallRecord& record() const { return record_; }

 private:
  mutable std::mutex mutex_;
  std::vector<Placemark> placemarks_;
  std::optional<std::string> error_;
  CallRecord record_;
};

// Reads a location file of "key = value" lines and applies it:
//   services = on | off
//   authorization = notDetermined | restricted | denied | always | whenInUse
//   position = latitude, longitude
//   administrativeArea = ..., locality = ..., name = ...
//   addressLine = ...            (once per line, in order)
//   geocodeError = ...
// Returns false when the file cannot be read.
bool loadLocationFile(const std::string& path, LocalLocationManager& manager, LocalGeocoder& geocoder);

// The application's location service and geocoder, set up from the file
// named by the setting "location.file" (nothing set: services on, not yet
// asked, no position).
LocalLocationManager& sharedLocationManager();
LocalGeocoder& sharedGeocoder();

}  // namespace svc
