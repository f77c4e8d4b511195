#include "platform/foundation/Bundle.h"

namespace fnd {

Bundle::Bundle(Settings& settings) : settings_(settings) {
  settings_.define(kShortVersionSetting, "1.0");
  settings_.define(kAllowsArbitraryLoadsSetting, "false");
  settings_.define(kDisplayNameSetting, "题舟学伴");
}

Bundle& Bundle::main() {
  static Bundle bundle(Settings::shared());
  return bundle;
}

std::string Bundle::shortVersion() const { return settings_.value(kShortVersionSetting); }

bool Bundle::allowsArbitraryLoads() const { return settings_.boolValue(kAllowsArbitraryLoadsSetting); }

std::string Bundle::displayName() const { return settings_.value(kDisplayNameSetting); }

}  // namespace fnd
