#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "models/community/AreasAndSchools.h"
#include "models/community/UserAccounts.h"
#include "platform/services/Location.h"

class TqnReqManager;
class TqnAppData;

// Finds the province and city the phone is in and turns them into the
// server's ids, which are stored in the settings archive. Main thread only.
// Every lookup ends in exactly one call of its completion; a second lookup
// ends the first with an error.
class TqnLocationManager : public std::enable_shared_from_this<TqnLocationManager> {
 public:
  using Completed = std::function<void(std::optional<std::int64_t> provinceId,
                                       std::optional<std::int64_t> cityId, std::optional<std::string> error)>;

  static constexpr const char* kServicesOffError = "定位服务未打开";
  static constexpr const char* kNotAuthorizedError = "定位功能未授权";
  static constexpr const char* kRestrictedError = "定位功能被拒绝";
  static constexpr const char* kGeocodeError = "反编译地理位置失败";
  static constexpr const char* kProvinceListError = "省列表接口请求失败";
  static constexpr const char* kCityListError = "市列表接口请求失败";
  static constexpr const char* kNoProvinceError = "未能确定所在省份";
  static constexpr const char* kNoPlacemarkError = "未能确定所在位置";
  static constexpr const char* kLocateFailedError = "定位失败";
  static constexpr const char* kReplacedError = "定位已重新开始";
  static constexpr const char* kServicesOffAlert =
      "定位服务当前可能尚未打开，您可以在 设置->隐私->定位服务中打开！";
  static constexpr const char* kNotAuthorizedAlert = "您可以在 设置->隐私->定位服务中授权定位功能";

  struct Dependencies {
    std::shared_ptr<svc::LocationManager> locationManager;
    std::function<std::shared_ptr<svc::Geocoder>()> makeGeocoder;
    std::function<std::shared_ptr<TqnReqManager>()> reqManager;
    std::function<std::shared_ptr<TqnAppData>()> appData;
    // The area record the matched province goes into.
    std::function<std::shared_ptr<TqnRegisterInfo>()> areaInfo;
    // Opens the application's page of the system settings; false when it cannot.
    std::function<bool()> openSettings;
    // An alert without title with the one button "确认".
    std::function<void(const std::string& message)> showAlert;
  };

  // The application's one instance; starts locating when allowed and nothing is stored.
  static std::shared_ptr<TqnLocationManager> shareManager();
  // A new manager on its dependencies (the handlers are installed here).
  static std::shared_ptr<TqnLocationManager> create(Dependencies dependencies);

  std::optional<std::int64_t> getProvinceID() const;
  std::optional<std::int64_t> getCityID() const;
  bool hasAuthorized() const;
  void startUpdatingLocation();
  void stopUpdatingLocation();
  void startLocateWithCompleted(Completed completed);
  void judgeLocationAuthorizationStatus();
  void requestProvinceWithProvince(const std::string& province, const std::string& locality,
                                   const std::string& address);

  // Platform callbacks.
  void locationManagerDidUpdateLocations(const std::vector<svc::Location>& locations);
  void locationManagerDidChangeAuthorizationStatus(svc::LocationAuthorization status);
  void locationManagerDidFail(const std::string& error);

  const std::optional<svc::Location>& location() const { return mLocation; }
  const std::shared_ptr<svc::LocationManager>& locationManager() const { return mDeps.locationManager; }
  bool hasPendingCompletion() const { return static_cast<bool>(mCompleted); }

  // The best match of a located text: the longest name it contains; ties go
  // to the earlier item.
  static std::optional<std::size_t> longestMatch(const std::vector<std::string>& names,
                                                 const std::string& text);

  explicit TqnLocationManager(Dependencies dependencies);

 private:
  // Calls the pending completion of lookup `generation` once; a stale
  // lookup's answer is dropped.
  void complete(std::uint64_t generation, std::optional<std::string> error);
  void fail(std::uint64_t generation, const std::string& error) { complete(generation, error); }

  Dependencies mDeps;
  std::optional<svc::Location> mLocation;
  Completed mCompleted;
  // Every lookup gets a number; answers of an older one are ignored.
  std::uint64_t mGeneration = 0;
  bool mResolving = false;
};
