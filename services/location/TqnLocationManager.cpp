#include "services/location/TqnLocationManager.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "services/request/TqnReqManager.h"
#include "services/request/TqnTaskListener.h"
#include "services/state/TqnGlobalData.h"
#include "services/storage/TqnAppData.h"

namespace {
template <class List>
std::shared_ptr<List> resultList(const std::shared_ptr<QReqResultContext>& context) {
  const auto& resp = context->getRespData();
  if (!resp || !resp->hasArgs() || !resp->getArgs() || !resp->getArgs()->has(0)) return nullptr;
  return resp->getArgs()->getModel(0, std::make_shared<List>());
}
template <class List>
std::vector<std::string> namesOf(const List& list) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const auto item = list.item(i);
    names.push_back(item && item->hasName() ? item->getName() : std::string());
  }
  return names;
}
}  // namespace

std::shared_ptr<TqnLocationManager> TqnLocationManager::shareManager() {
  static const std::shared_ptr<TqnLocationManager> shared = [] {
    Dependencies deps;
    // The platform's objects live for the process.
    deps.locationManager =
        std::shared_ptr<svc::LocationManager>(&svc::sharedLocationManager(), [](svc::LocationManager*) {});
    deps.makeGeocoder = [] {
      return std::shared_ptr<svc::Geocoder>(&svc::sharedGeocoder(), [](svc::Geocoder*) {});
    };
    deps.reqManager = [] { return TqnGlobalData::instance()->reqManager(); };
    deps.appData = [] { return TqnAppData::instance(); };
    deps.areaInfo = [] { return TqnGlobalData::instance()->areaInfo(); };
    deps.openSettings = [] {
      auto& app = ui::Application::shared();
      return app.canOpenURL(ui::Application::kOpenSettingsURLString) &&
             app.openURL(ui::Application::kOpenSettingsURLString);
    };
    deps.showAlert = [](const std::string& message) { ui::AlertView::create("", message, "确认")->show(); };
    auto manager = create(std::move(deps));
    if (manager->hasAuthorized() && !manager->getProvinceID() && !manager->getCityID()) {
      manager->startUpdatingLocation();
    }
    return manager;
  }();
  return shared;
}

std::shared_ptr<TqnLocationManager> TqnLocationManager::create(Dependencies dependencies) {
  auto manager = std::make_shared<TqnLocationManager>(std::move(dependencies));
  std::weak_ptr<TqnLocationManager> weak = manager;
  auto& platform = *manager->mDeps.locationManager;
  platform.setDesiredAccuracy(svc::LocationManager::kAccuracyBest);
  platform.setDistanceFilter(10);
  platform.setLocationsHandler([weak](const std::vector<svc::Location>& locations) {
    if (const auto self = weak.lock()) self->locationManagerDidUpdateLocations(locations);
  });
  platform.setAuthorizationHandler([weak](svc::LocationAuthorization status) {
    if (const auto self = weak.lock()) self->locationManagerDidChangeAuthorizationStatus(status);
  });
  platform.setFailureHandler([weak](const std::string& error) {
    if (const auto self = weak.lock()) self->locationManagerDidFail(error);
  });
  return manager;
}

TqnLocationManager::TqnLocationManager(Dependencies dependencies) : mDeps(std::move(dependencies)) {}

std::optional<std::int64_t> TqnLocationManager::getProvinceID() const {
  const auto data = mDeps.appData();
  return data ? data->provinceID() : std::nullopt;
}

std::optional<std::int64_t> TqnLocationManager::getCityID() const {
  const auto data = mDeps.appData();
  return data ? data->cityID() : std::nullopt;
}

bool TqnLocationManager::hasAuthorized() const {
  const auto status = mDeps.locationManager->authorizationStatus();
  return status != svc::LocationAuthorization::Restricted && status != svc::LocationAuthorization::Denied;
}

void TqnLocationManager::startUpdatingLocation() {
  auto& platform = *mDeps.locationManager;
  if (platform.authorizationStatus() == svc::LocationAuthorization::NotDetermined) {
    platform.requestWhenInUseAuthorization();
  }
  platform.startUpdatingLocation();
}

void TqnLocationManager::stopUpdatingLocation() { mDeps.locationManager->stopUpdatingLocation(); }

void TqnLocationManager::startLocateWithCompleted(Completed completed) {
  // A lookup still waiting ends here, so its caller is not left waiting.
  complete(mGeneration, std::string(kReplacedError));
  ++mGeneration;
  mResolving = false;
  mCompleted = std::move(completed);
  if (getProvinceID() && getCityID()) {
    complete(mGeneration, std::nullopt);
    return;
  }
  judgeLocationAuthorizationStatus();
}

void TqnLocationManager::judgeLocationAuthorizationStatus() {
  if (!mDeps.locationManager->locationServicesEnabled()) {
    fail(mGeneration, kServicesOffError);
    if (mDeps.showAlert) mDeps.showAlert(kServicesOffAlert);
    return;
  }
  if (hasAuthorized()) {
    startUpdatingLocation();
    return;
  }
  fail(mGeneration, kNotAuthorizedError);
  if (!(mDeps.openSettings && mDeps.openSettings()) && mDeps.showAlert) mDeps.showAlert(kNotAuthorizedAlert);
}

void TqnLocationManager::locationManagerDidUpdateLocations(const std::vector<svc::Location>& locations) {
  if (locations.empty()) return;
  mLocation = locations.back();
  // One placemark a lookup: later fixes wait until this one is resolved.
  if (mResolving) return;
  mResolving = true;
  const std::uint64_t generation = mGeneration;
  const auto geocoder = mDeps.makeGeocoder();
  std::weak_ptr<TqnLocationManager> weak = weak_from_this();
  geocoder->reverseGeocodeLocation(
      *mLocation,
      [weak, generation, geocoder](std::vector<svc::Placemark> placemarks, std::optional<std::string> error) {
        const auto self = weak.lock();
        if (!self || generation != self->mGeneration) return;
        if (error) {
          self->mResolving = false;
          self->fail(generation, kGeocodeError);
          return;
        }
        if (placemarks.empty()) {
          self->mResolving = false;
          self->fail(generation, kNoPlacemarkError);
          return;
        }
        const svc::Placemark& first = placemarks.front();
        const std::string province = first.administrativeArea.value_or(first.locality.value_or(""));
        std::string address;
        if (first.formattedAddressLines) {
          for (const auto& line : *first.formattedAddressLines)
            address += (address.empty() ? "" : ", ") + line;
        } else {
          address = first.name.value_or("");
        }
        self->stopUpdatingLocation();
        self->requestProvinceWithProvince(province, first.locality.value_or(""), address);
      });
}

void TqnLocationManager::requestProvinceWithProvince(const std::string& province, const std::string& locality,
                                                     const std::string& address) {
  const std::uint64_t generation = mGeneration;
  const auto manager = mDeps.reqManager();
  std::weak_ptr<TqnLocationManager> weak = weak_from_this();
  const auto failed = [weak, generation](const char* error) {
    return [weak, generation, error](std::int64_t, const std::optional<std::string>&,
                                     const std::shared_ptr<QReqResultContext>&) {
      if (const auto self = weak.lock()) self->fail(generation, error);
    };
  };
  auto onCities = [weak, generation, locality, address](std::shared_ptr<TqnProvince> chosen) {
    return [weak, generation, locality, address, chosen](const std::shared_ptr<QReqResultContext>& context) {
      const auto self = weak.lock();
      // A lookup started since has the last word: a late reply stores nothing.
      if (!self || generation != self->mGeneration) return;
      if (const auto area = self->mDeps.areaInfo ? self->mDeps.areaInfo() : nullptr) {
        area->setProvinceId(chosen->getId());
        if (chosen->hasName()) area->setProvinceName(chosen->getName());
      }
      if (const auto cities = resultList<TqnCityList>(context)) {
        const auto names = namesOf(*cities);
        // The locality names the city most precisely; the whole address is
        // the fallback.
        auto match = locality.empty() ? std::nullopt : longestMatch(names, locality);
        if (!match) match = longestMatch(names, address);
        if (match) {
          const auto city = cities->item(*match);
          if (city && city->hasId()) {
            if (const auto data = self->mDeps.appData()) data->setCityID(city->getId());
          }
        }
      }
      self->complete(generation, std::nullopt);
    };
  };
  auto onProvinces = [weak, generation, province, manager, onCities,
                      failed](const std::shared_ptr<QReqResultContext>& context) {
    const auto self = weak.lock();
    if (!self || generation != self->mGeneration) return;
    const auto provinces = resultList<TqnProvinceList>(context);
    std::shared_ptr<TqnProvince> chosen;
    for (std::size_t i = 0; provinces && i < provinces->size() && !chosen; ++i) {
      const auto item = provinces->item(i);
      if (item && item->hasId() && item->hasName() && !item->getName().empty() &&
          province.find(item->getName()) != std::string::npos) {
        chosen = item;
      }
    }
    if (!chosen) {
      self->mResolving = false;
      self->fail(generation, kNoProvinceError);
      return;
    }
    if (const auto data = self->mDeps.appData()) data->setProvinceID(chosen->getId());
    manager->getCityListWithName(TqnReqManager::kHttp, chosen,
                                 TqnTaskListener::listener(onCities(chosen), failed(kCityListError)));
  };
  if (!manager) {
    fail(generation, kProvinceListError);
    return;
  }
  manager->getProvinceListWithName(TqnReqManager::kHttp,
                                   TqnTaskListener::listener(onProvinces, failed(kProvinceListError)));
}

void TqnLocationManager::locationManagerDidChangeAuthorizationStatus(svc::LocationAuthorization status) {
  // A refusal in the prompt ends the lookup too: the area screen waits for it.
  if (status == svc::LocationAuthorization::Restricted || status == svc::LocationAuthorization::Denied) {
    fail(mGeneration, kRestrictedError);
  }
}

void TqnLocationManager::locationManagerDidFail(const std::string&) {
  if (mResolving) return;
  fail(mGeneration, kLocateFailedError);
}

void TqnLocationManager::complete(std::uint64_t generation, std::optional<std::string> error) {
  if (generation != mGeneration || !mCompleted) return;
  mResolving = false;
  Completed completed = std::move(mCompleted);
  mCompleted = nullptr;
  completed(getProvinceID(), getCityID(), error ? std::move(error) : std::nullopt);
}

std::optional<std::size_t> TqnLocationManager::longestMatch(const std::vector<std::string>& names,
                                                            const std::string& text) {
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i].empty() || text.find(names[i]) == std::string::npos) continue;
    if (!best || names[i].size() > names[*best].size()) best = i;
  }
  return best;
}
