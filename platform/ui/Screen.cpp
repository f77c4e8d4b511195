#include "platform/ui/Screen.h"

#include <charconv>
#include <cstdio>

#include "platform/foundation/Device.h"
#include "platform/foundation/Settings.h"

namespace ui {
namespace {

const DeviceProfile kDefault;

// Registering on every read keeps the values readable after a test has reset
// the table (defining again with the same default is harmless).
fnd::Settings& settings() {
  auto& table = fnd::Settings::shared();
  char text[32];
  std::snprintf(text, sizeof text, "%g", kDefault.screenSize.width);
  table.define(Screen::kWidthSetting, text);
  std::snprintf(text, sizeof text, "%g", kDefault.screenSize.height);
  table.define(Screen::kHeightSetting, text);
  std::snprintf(text, sizeof text, "%g", kDefault.scale);
  table.define(Screen::kScaleSetting, text);
  return table;
}

double positive(const std::string& text, double fallback) {
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || !(value > 0)) return fallback;
  return value;
}

std::string format(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

Size Screen::size() {
  auto& table = settings();
  return {positive(table.value(kWidthSetting), kDefault.screenSize.width),
          positive(table.value(kHeightSetting), kDefault.screenSize.height)};
}

Rect Screen::bounds() { return {{0, 0}, size()}; }

double Screen::scale() { return positive(settings().value(kScaleSetting), kDefault.scale); }

ScopedDevice::ScopedDevice(const DeviceProfile& profile) {
  auto& table = settings();
  fnd::Device device(table);  // registers the system version
  const std::pair<const char*, std::string> values[] = {
      {Screen::kWidthSetting, format(profile.screenSize.width)},
      {Screen::kHeightSetting, format(profile.screenSize.height)},
      {Screen::kScaleSetting, format(profile.scale)},
      {fnd::Device::kSystemVersionSetting, profile.systemVersion},
  };
  for (const auto& [name, value] : values) {
    previous_.emplace_back(name, table.value(name));
    table.set(name, value);
  }
}

ScopedDevice::~ScopedDevice() {
  auto& table = settings();
  fnd::Device device(table);
  for (const auto& [name, value] : previous_) table.set(name, value);
}

}  // namespace ui
