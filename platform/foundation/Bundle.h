#pragma once

#include <string>

#include "platform/foundation/Settings.h"

// The application bundle's values, read from the settings table (where they
// can be changed at start like any setting): the short version string and
// the transport-security flag that allows plain HTTP, the display name.
namespace fnd {

class Bundle {
 public:
  static constexpr const char* kShortVersionSetting = "bundle.shortVersion";
  static constexpr const char* kAllowsArbitraryLoadsSetting = "bundle.allowsArbitraryLoads";
  static constexpr const char* kDisplayNameSetting = "bundle.displayName";

  // Registers the bundle's settings in `settings` (harmless when already there).
  explicit Bundle(Settings& settings);
  // The bundle over the process's settings table.
  static Bundle& main();

  // "CFBundleShortVersionString".
  std::string shortVersion() const;
  // NSAppTransportSecurity's NSAllowsArbitraryLoads; off unless a setting turns it on.
  bool allowsArbitraryLoads() const;
  // "CFBundleDisplayName": the name under the icon, which screens show as a title.
  std::string displayName() const;

 private:
  Settings& settings_;
};

}  // namespace fnd
