#pragma once

#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

// The device the interface runs on, as settings of the layer: the screen's
// size in points and its scale, next to the system version (fnd::Device) and
// the bundle's short version and display name (fnd::Bundle). Every frame of
// every screen is computed from these, so tests pose as other phones by
// changing them (ScopedDevice).
namespace ui {

class Screen {
 public:
  static constexpr const char* kWidthSetting = "screen.width";
  static constexpr const char* kHeightSetting = "screen.height";
  static constexpr const char* kScaleSetting = "screen.scale";

  // The main screen's size in points (portrait), (0, 0, width, height), and
  // pixels per point. A malformed or non-positive setting reads as the default.
  static Size size();
  static Rect bounds();
  static double scale();
  // One device pixel in points (hairlines).
  static double pixel() { return 1 / scale(); }
};

// A device to pose as. The four screens the layout was written for, with the
// scale the real devices have.
struct DeviceProfile {
  Size screenSize{320, 568};
  double scale = 2;
  std::string systemVersion = "9.3";

  static DeviceProfile screen320x480() { return {{320, 480}, 2, "9.3"}; }
  static DeviceProfile screen320x568() { return {}; }
  static DeviceProfile screen375x667() { return {{375, 667}, 2, "9.3"}; }
  static DeviceProfile screen414x736() { return {{414, 736}, 3, "9.3"}; }
};

// For tests: sets the screen and the system version in the process's
// settings and puts the previous values back when it goes.
class ScopedDevice {
 public:
  explicit ScopedDevice(const DeviceProfile& profile);
  ~ScopedDevice();
  ScopedDevice(const ScopedDevice&) = delete;
  ScopedDevice& operator=(const ScopedDevice&) = delete;

 private:
  std::vector<std::pair<std::string, std::string>> previous_;
};

}  // namespace ui
