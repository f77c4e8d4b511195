#include <gtest/gtest.h>

#include "platform/foundation/Bundle.h"

namespace {

TEST(BundleTest, ValuesComeFromTheSettingsWithSafeDefaults) {
  fnd::Settings settings;
  fnd::Bundle bundle(settings);
  EXPECT_EQ(bundle.shortVersion(), "1.0");
  // Plain HTTP only when asked for.
  EXPECT_FALSE(bundle.allowsArbitraryLoads());

  settings.loadOverrides(
      {"TQN_SETTING_BUNDLE_SHORTVERSION=3.2.1", "TQN_SETTING_BUNDLE_ALLOWSARBITRARYLOADS=true"});
  EXPECT_EQ(bundle.shortVersion(), "3.2.1");
  EXPECT_TRUE(bundle.allowsArbitraryLoads());
  // A second bundle over the same table registers nothing new and sees the same values.
  EXPECT_EQ(fnd::Bundle(settings).shortVersion(), "3.2.1");
}

}  // namespace
