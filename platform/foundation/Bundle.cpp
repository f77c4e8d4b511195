#include "platform/foundation/Bundle.h"

namespace fnd {

Bundle::Bundle(Settings& settings) : settings_(settings) {
  settings_.define(kShortVersionSetting, "1.0");
  settings_.define(kAllowsArbitraryLoadsSetting, "false");
}

Bundle& Bundle::main() {
  static Bundle bundle(Settings::shared());
  return bundle;
}

std::string Bundle::shortVersion() const { return settings_.value(kShortVersionSetting); }

bool Bundle::allowsArbitraryLoads() const { return settings_.boolValue(kAllowsArbitraryLoadsSetting); }

}  // namespace fnd
