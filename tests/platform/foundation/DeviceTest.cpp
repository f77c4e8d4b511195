#include <gtest/gtest.h>

#include <regex>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Device.h"
#include "tests/peer/TempDir.h"

namespace {

class DeviceTest : public ::testing::Test {
 protected:
  DeviceTest() { fnd::AppFolders::set(mDir.path() / "Documents", mDir.path() / "Caches"); }
  ~DeviceTest() override { fnd::AppFolders::set({}, {}); }

  peer::TempDir mDir;
};

TEST_F(DeviceTest, ValuesComeFromTheSettings) {
  fnd::Settings settings;
  fnd::Device device(settings);
  EXPECT_EQ(device.model(), "iPhone");
  EXPECT_EQ(device.idiom(), fnd::InterfaceIdiom::Phone);
  EXPECT_GE(device.systemVersionNumber(), 8.0);

  settings.loadOverrides({"TQN_SETTING_DEVICE_IDIOM=pad", "TQN_SETTING_DEVICE_SYSTEMVERSION=7.1.2",
                          "TQN_SETTING_DEVICE_IDENTIFIERFORVENDOR=6f9619ff-8b86-d011-b42d-00c04fc964ff"});
  EXPECT_EQ(device.idiom(), fnd::InterfaceIdiom::Pad);
  EXPECT_DOUBLE_EQ(device.systemVersionNumber(), 7.1);
  EXPECT_EQ(device.identifierForVendor(), "6F9619FF-8B86-D011-B42D-00C04FC964FF");

  for (auto [text, number] : {std::pair{"10", 10.0}, {"", 0.0}, {"beta", 0.0}, {"8.", 8.0}}) {
    settings.set(fnd::Device::kSystemVersionSetting, text);
    EXPECT_DOUBLE_EQ(device.systemVersionNumber(), number) << text;
  }
  settings.set(fnd::Device::kIdiomSetting, "watch");
  EXPECT_EQ(device.idiom(), fnd::InterfaceIdiom::Unspecified);
}

TEST_F(DeviceTest, MadeIdentifiersStayTheSameAcrossRuns) {
  const std::regex uuid("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
  std::string vendor;
  std::string advertising;
  {
    fnd::Settings settings;
    fnd::Device device(settings);
    vendor = device.identifierForVendor();
    advertising = device.advertisingIdentifier();
    EXPECT_TRUE(std::regex_match(vendor, uuid)) << vendor;
    EXPECT_TRUE(std::regex_match(advertising, uuid)) << advertising;
    EXPECT_NE(vendor, advertising);
    EXPECT_EQ(device.identifierForVendor(), vendor);
  }
  // A later run (a new table and device) reads the kept values back.
  fnd::Settings settings;
  fnd::Device device(settings);
  EXPECT_EQ(device.identifierForVendor(), vendor);
  EXPECT_EQ(device.advertisingIdentifier(), advertising);
}

}  // namespace
