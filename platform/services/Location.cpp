#include "platform/services/Location.h"

#include <cmath>
#include <fstream>

#include "platform/foundation/MainQueue.h"
#include "platform/foundation/Settings.h"

namespace svc {

double distanceBetween(const Coordinate& a, const Coordinate& b) {
  constexpr double kEarthRadius = 6371000.0;
  constexpr double kRadians = 3.14159265358979323846 / 180.0;
  const double dLat = (b.latitude - a.latitude) * kRadians;
  const double dLon = (b.longitude - a.longitude) * kRadians;
  const double h = std::sin(dLat / 2) * std::sin(dLat / 2) + std::cos(a.latitude * kRadians) *
                                                                 std::cos(b.latitude * kRadians) *
                                                                 std::sin(dLon / 2) * std::sin(dLon / 2);
  return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(h)));
}

// Shared with the tasks posted to the main queue, so that a manager released
// meanwhile leaves them nothing dangling.
struct LocalLocationManager::State {
  std::mutex mutex;
  bool servicesEnabled = true;
  LocationAuthorization status = LocationAuthorization::NotDetermined;
  LocationAuthorization promptAnswer = LocationAuthorization::AuthorizedWhenInUse;
  double accuracy = LocationManager::kAccuracyBest;
  double distanceFilter = 0;
  bool updating = false;
  std::optional<Location> current;
  std::optional<Location> lastReported;
  std::optional<std::string> nextFailure;
  std::shared_ptr<LocationsHandler> onLocations;
  std::shared_ptr<AuthorizationHandler> onAuthorization;
  std::shared_ptr<FailureHandler> onFailure;

  bool mayReport() const {
    return servicesEnabled && updating &&
           (status == LocationAuthorization::AuthorizedWhenInUse ||
            status == LocationAuthorization::AuthorizedAlways);
  }
};

LocalLocationManager::LocalLocationManager() : state_(std::make_shared<State>()) {}
LocalLocationManager::~LocalLocationManager() = default;

bool LocalLocationManager::locationServicesEnabled() const {
  std::lock_guard lock(state_->mutex);
  return state_->servicesEnabled;
}

LocationAuthorization LocalLocationManager::authorizationStatus() const {
  std::lock_guard lock(state_->mutex);
  return state_->status;
}

void LocalLocationManager::requestWhenInUseAuthorization() {
  record_.add("requestWhenInUseAuthorization");
  LocationAuthorization answer;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->status != LocationAuthorization::NotDetermined || !state_->servicesEnabled) return;
    answer = state_->promptAnswer;
  }
  setAuthorizationStatus(answer);
}

void LocalLocationManager::setDesiredAccuracy(double metres) {
  record_.add("setDesiredAccuracy", {std::to_string(metres)});
  std::lock_guard lock(state_->mutex);
  state_->accuracy = metres;
}

void LocalLocationManager::setDistanceFilter(double metres) {
  record_.add("setDistanceFilter", {std::to_string(metres)});
  std::lock_guard lock(state_->mutex);
  state_->distanceFilter = metres;
}

void LocalLocationManager::startUpdatingLocation() {
  record_.add("startUpdatingLocation");
  std::lock_guard lock(state_->mutex);
  if (state_->updating) return;
  state_->updating = true;
  state_->lastReported.reset();
  if (state_->current) deliverLocked(*state_->current);
}

void LocalLocationManager::stopUpdatingLocation() {
  record_.add("stopUpdatingLocation");
  std::lock_guard lock(state_->mutex);
  state_->updating = false;
}

void LocalLocationManager::setLocationsHandler(LocationsHandler handler) {
  std::lock_guard lock(state_->mutex);
  state_->onLocations = handler ? std::make_shared<LocationsHandler>(std::move(handler)) : nullptr;
}

void LocalLocationManager::setAuthorizationHandler(AuthorizationHandler handler) {
  std::lock_guard lock(state_->mutex);
  state_->onAuthorization = handler ? std::make_shared<AuthorizationHandler>(std::move(handler)) : nullptr;
}

void LocalLocationManager::setFailureHandler(FailureHandler handler) {
  std::lock_guard lock(state_->mutex);
  state_->onFailure = handler ? std::make_shared<FailureHandler>(std::move(handler)) : nullptr;
}

void LocalLocationManager::setServicesEnabled(bool enabled) {
  std::lock_guard lock(state_->mutex);
  state_->servicesEnabled = enabled;
}

void LocalLocationManager::setAuthorizationStatus(LocationAuthorization status) {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->status == status) return;
    state_->status = status;
  }
  notifyAuthorization(status);
  // A permission given while updating lets the waiting fix through, after the change is told.
  std::lock_guard lock(state_->mutex);
  if (state_->current && !state_->lastReported) deliverLocked(*state_->current);
}

void LocalLocationManager::notifyAuthorization(LocationAuthorization status) {
  std::shared_ptr<AuthorizationHandler> handler;
  {
    std::lock_guard lock(state_->mutex);
    handler = state_->onAuthorization;
  }
  if (handler) fnd::postToMain([handler, status] { (*handler)(status); });
}

void LocalLocationManager::setPromptAnswer(LocationAuthorization answer) {
  std::lock_guard lock(state_->mutex);
  state_->promptAnswer = answer;
}

void LocalLocationManager::moveTo(const Location& location) {
  std::lock_guard lock(state_->mutex);
  state_->current = location;
  deliverLocked(location);
}

void LocalLocationManager::failNextFix(std::string error) {
  std::lock_guard lock(state_->mutex);
  state_->nextFailure = std::move(error);
}

bool LocalLocationManager::isUpdating() const {
  std::lock_guard lock(state_->mutex);
  return state_->updating;
}

void LocalLocationManager::deliverLocked(const Location& location) {
  auto& state = *state_;
  if (!state.mayReport()) return;
  if (state.nextFailure) {
    auto error = std::move(*state.nextFailure);
    state.nextFailure.reset();
    if (auto handler = state.onFailure) fnd::postToMain([handler, error] { (*handler)(error); });
    return;
  }
  if (state.lastReported && state.distanceFilter > 0 &&
      distanceBetween(state.lastReported->coordinate, location.coordinate) < state.distanceFilter) {
    return;
  }
  state.lastReported = location;
  // Checked again on the main queue: updates stopped meanwhile report nothing.
  fnd::postToMain([weak = std::weak_ptr<State>(state_), location] {
    auto alive = weak.lock();
    if (!alive) return;
    std::shared_ptr<LocationsHandler> handler;
    {
      std::lock_guard lock(alive->mutex);
      if (!alive->mayReport()) return;
      handler = alive->onLocations;
    }
    if (handler) (*handler)({location});
  });
}

void LocalGeocoder::reverseGeocodeLocation(const Location& location, Answer answer) {
  record_.add("reverseGeocodeLocation",
              {std::to_string(location.coordinate.latitude), std::to_string(location.coordinate.longitude)});
  std::vector<Placemark> placemarks;
  std::optional<std::string> error;
  {
    std::lock_guard lock(mutex_);
    if (error_) {
      error = error_;
    } else {
      placemarks = placemarks_;
    }
  }
  if (answer) {
    fnd::postToMain([answer = std::move(answer), placemarks = std::move(placemarks), error]() mutable {
      answer(std::move(placemarks), error);
    });
  }
}

void LocalGeocoder::setPlacemarks(std::vector<Placemark> placemarks) {
  std::lock_guard lock(mutex_);
  placemarks_ = std::move(placemarks);
  error_.reset();
}

void LocalGeocoder::setError(std::string error) {
  std::lock_guard lock(mutex_);
  error_ = std::move(error);
}

namespace {

std::string trim(const std::string& text) {
  const char* space = " \t\r\n";
  auto begin = text.find_first_not_of(space);
  if (begin == std::string::npos) return "";
  return text.substr(begin, text.find_last_not_of(space) - begin + 1);
}

std::optional<LocationAuthorization> parseLocationAuthorization(const std::string& text) {
  if (text == "notDetermined") return LocationAuthorization::NotDetermined;
  if (text == "restricted") return LocationAuthorization::Restricted;
  if (text == "denied") return LocationAuthorization::Denied;
  if (text == "always") return LocationAuthorization::AuthorizedAlways;
  if (text == "whenInUse") return LocationAuthorization::AuthorizedWhenInUse;
  return std::nullopt;
}

}  // namespace

bool loadLocationFile(const std::string& path, LocalLocationManager& manager, LocalGeocoder& geocoder) {
  std::ifstream in(path);
  if (!in) return false;
  Placemark placemark;
  std::optional<std::string> geocodeError;
  std::optional<Location> position;
  for (std::string line; std::getline(in, line);) {
    line = trim(line);
    if (line.empty() || line[0] == '#') continue;
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    const auto key = trim(line.substr(0, equals));
    const auto value = trim(line.substr(equals + 1));
    if (key == "services") {
      manager.setServicesEnabled(value == "on" || value == "true");
    } else if (key == "authorization") {
      if (auto status = parseLocationAuthorization(value)) manager.setAuthorizationStatus(*status);
    } else if (key == "position") {
      Location location;
      if (std::sscanf(value.c_str(), "%lf , %lf", &location.coordinate.latitude,
                      &location.coordinate.longitude) == 2) {
        position = location;
      }
    } else if (key == "administrativeArea") {
      placemark.administrativeArea = value;
    } else if (key == "locality") {
      placemark.locality = value;
    } else if (key == "name") {
      placemark.name = value;
    } else if (key == "addressLine") {
      if (!placemark.formattedAddressLines) placemark.formattedAddressLines.emplace();
      placemark.formattedAddressLines->push_back(value);
    } else if (key == "geocodeError") {
      geocodeError = value;
    }
  }
  geocoder.setPlacemarks({placemark});
  if (geocodeError) geocoder.setError(*geocodeError);
  if (position) manager.moveTo(*position);
  return true;
}

namespace {

struct SharedLocation {
  LocalLocationManager manager;
  LocalGeocoder geocoder;
  SharedLocation() {
    auto& settings = fnd::Settings::shared();
    settings.define("location.file", "");
    if (auto file = settings.value("location.file"); !file.empty()) loadLocationFile(file, manager, geocoder);
  }
};

SharedLocation& sharedLocation() {
  static auto* location = new SharedLocation;  // lives to the end of the process
  return *location;
}

}  // namespace

LocalLocationManager& sharedLocationManager() { return sharedLocation().manager; }

LocalGeocoder& sharedGeocoder() { return sharedLocation().geocoder; }

}  // namespace svc
