#pragma once

#include <mutex>
#include <string>

#include "platform/foundation/Settings.h"

// The device's own values, read from the settings table so that a test or a
// local session can pose as any device: the vendor and advertising
// identifiers, the model, the system's name and version and the interface
// idiom. Screen size and scale belong to the interface layer (ui::Screen).
namespace fnd {

enum class InterfaceIdiom { Unspecified = -1, Phone = 0, Pad = 1 };

class Device {
 public:
  static constexpr const char* kVendorIdentifierSetting = "device.identifierForVendor";
  static constexpr const char* kAdvertisingIdentifierSetting = "device.advertisingIdentifier";
  static constexpr const char* kModelSetting = "device.model";
  static constexpr const char* kSystemNameSetting = "device.systemName";
  static constexpr const char* kSystemVersionSetting = "device.systemVersion";
  static constexpr const char* kIdiomSetting = "device.idiom";

  // Registers the device's settings in `settings` (harmless when already there).
  explicit Device(Settings& settings);
  // The device over the process's settings table.
  static Device& current();

  // Upper-case UUID texts. Without a setting, each is made once per
  // installation and kept in the documents folder, as the platform keeps its
  // own: the server counts a device by them, so they must not change per run.
  std::string identifierForVendor() const;
  std::string advertisingIdentifier() const;

  std::string model() const;          // "iPhone"
  std::string systemName() const;     // "iOS"
  std::string systemVersion() const;  // "9.3"
  // The version text read as a number, the way the screens compare it ("9.3.1" gives 9.3).
  double systemVersionNumber() const;
  // "phone", "pad" or anything else (unspecified).
  InterfaceIdiom idiom() const;

 private:
  std::string identifier(const char* setting, const char* key) const;

  Settings& settings_;
  mutable std::mutex mutex_;
};

}  // namespace fnd
