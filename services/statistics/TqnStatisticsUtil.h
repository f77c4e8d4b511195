#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Keychain.h"

class TqnReqManager;
class TqnAppData;
class TqnDataBase;

// The date text of the usage records.
class TqnTimeUtil {
 public:
  // "yyyy/MM/dd" in the device's time zone, now on the main queue's clock.
  static std::string getCUrrentTime();
  static std::string getCUrrentTime(fnd::WallTime moment);
};

// The usage report of each activation: the device is registered once per
// installation (a server device id), then one day row is recorded locally
// and every row not yet delivered is uploaded. Main thread.
class TqnStatisticsUtil {
 public:
  static constexpr const char* kBundleIdentifierSetting = "bundle.identifier";
  static constexpr const char* kUdidKey = "udid";

  struct Environment {
    std::function<std::shared_ptr<TqnReqManager>()> reqManager;
    std::function<std::shared_ptr<TqnAppData>()> appData;
    std::function<std::shared_ptr<TqnDataBase>()> database;
    std::function<int()> netWorkStyle;  // the last reachability status
    std::function<std::string()> vendorIdentifier;
    std::function<std::string()> shortVersion;
    std::shared_ptr<fnd::Keychain> keychain;
  };
  // Unset members take the application's defaults.
  static void setEnvironment(Environment environment);

  static void uploadStatistics();
  static void uploadUv();
  static void uploadDay();
  static void loadDay();

  // The keychain item's name (the bundle identifier).
  static std::string keychainName();
};
