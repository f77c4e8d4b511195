#include <gtest/gtest.h>

#include <fstream>

#include "platform/foundation/MainQueue.h"
#include "platform/services/Location.h"
#include "tests/peer/TempDir.h"

namespace {

using svc::LocationAuthorization;

svc::Location at(double latitude, double longitude) {
  svc::Location location;
  location.coordinate = {latitude, longitude};
  return location;
}

class LocationTest : public ::testing::Test {
 protected:
  void listen(svc::LocalLocationManager& manager) {
    manager.setLocationsHandler([this](const std::vector<svc::Location>& locations) {
      EXPECT_TRUE(fnd::isMainThread());
      for (const auto& l : locations) mSeen.push_back(l.coordinate);
    });
    manager.setAuthorizationHandler([this](LocationAuthorization status) { mChanges.push_back(status); });
  }

  fnd::ScopedMainQueue mMain;
  std::vector<svc::Coordinate> mSeen;
  std::vector<LocationAuthorization> mChanges;
};

TEST_F(LocationTest, PromptThenPositionsOnTheMainQueueThroughTheDistanceFilter) {
  svc::LocalLocationManager manager;
  listen(manager);
  manager.setDistanceFilter(10);
  manager.moveTo(at(31.2304, 121.4737));
  EXPECT_EQ(manager.authorizationStatus(), LocationAuthorization::NotDetermined);

  manager.requestWhenInUseAuthorization();
  manager.startUpdatingLocation();
  EXPECT_TRUE(mSeen.empty());  // nothing before the main queue turns
  mMain->runUntilIdle();
  EXPECT_EQ(mChanges, (std::vector{LocationAuthorization::AuthorizedWhenInUse}));
  ASSERT_EQ(mSeen.size(), 1u);
  EXPECT_DOUBLE_EQ(mSeen[0].latitude, 31.2304);

  manager.moveTo(at(31.23044, 121.4737));  // about 4 metres: held back
  manager.moveTo(at(31.2310, 121.4737));   // about 67 metres
  mMain->runUntilIdle();
  ASSERT_EQ(mSeen.size(), 2u);
  EXPECT_DOUBLE_EQ(mSeen[1].latitude, 31.2310);

  // A fix on its way when updates stop is not reported; later moves neither.
  manager.moveTo(at(31.3, 121.5));
  manager.stopUpdatingLocation();
  manager.moveTo(at(31.4, 121.5));
  mMain->runUntilIdle();
  EXPECT_EQ(mSeen.size(), 2u);
}

TEST_F(LocationTest, NoPositionWithoutServicesOrPermission) {
  struct Case {
    const char* name;
    bool services;
    LocationAuthorization status;
    LocationAuthorization promptAnswer;
  };
  for (const auto& c :
       {Case{"services off", false, LocationAuthorization::NotDetermined,
             LocationAuthorization::AuthorizedWhenInUse},
        Case{"denied", true, LocationAuthorization::Denied, LocationAuthorization::AuthorizedWhenInUse},
        Case{"restricted", true, LocationAuthorization::Restricted,
             LocationAuthorization::AuthorizedWhenInUse},
        Case{"user refuses", true, LocationAuthorization::NotDetermined, LocationAuthorization::Denied}}) {
    SCOPED_TRACE(c.name);
    mSeen.clear();
    svc::LocalLocationManager manager;
    manager.setServicesEnabled(c.services);
    manager.setAuthorizationStatus(c.status);
    manager.setPromptAnswer(c.promptAnswer);
    listen(manager);
    manager.moveTo(at(30, 120));
    manager.requestWhenInUseAuthorization();
    manager.startUpdatingLocation();
    mMain->runUntilIdle();
    EXPECT_TRUE(mSeen.empty());
  }
  // A permission given later lets the waiting fix through.
  mSeen.clear();
  svc::LocalLocationManager manager;
  manager.setAuthorizationStatus(LocationAuthorization::Denied);
  listen(manager);
  manager.moveTo(at(30, 120));
  manager.startUpdatingLocation();
  manager.setAuthorizationStatus(LocationAuthorization::AuthorizedWhenInUse);
  mMain->runUntilIdle();
  EXPECT_EQ(mSeen.size(), 1u);
}

TEST_F(LocationTest, FailedFixGoesToTheFailureHandler) {
  svc::LocalLocationManager manager;
  manager.setAuthorizationStatus(LocationAuthorization::AuthorizedWhenInUse);
  listen(manager);
  std::vector<std::string> failures;
  manager.setFailureHandler([&](const std::string& error) { failures.push_back(error); });
  manager.failNextFix("no fix");
  manager.startUpdatingLocation();
  manager.moveTo(at(30, 120));
  manager.moveTo(at(31, 120));
  mMain->runUntilIdle();
  EXPECT_EQ(failures, std::vector<std::string>{"no fix"});
  EXPECT_EQ(mSeen.size(), 1u);
}

TEST_F(LocationTest, GeocoderAnswersLaterOnTheMainQueue) {
  svc::LocalGeocoder geocoder;
  svc::Placemark placemark;
  placemark.locality = "北京市";
  geocoder.setPlacemarks({placemark});
  std::vector<svc::Placemark> got;
  std::optional<std::string> error;
  bool answered = false;
  auto answer = [&](std::vector<svc::Placemark> p, std::optional<std::string> e) {
    answered = true;
    got = std::move(p);
    error = e;
  };
  geocoder.reverseGeocodeLocation(at(39.9, 116.4), answer);
  EXPECT_FALSE(answered);
  mMain->runUntilIdle();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].locality, "北京市");
  EXPECT_FALSE(got[0].administrativeArea);
  EXPECT_FALSE(error);

  geocoder.setError("network down");
  geocoder.reverseGeocodeLocation(at(39.9, 116.4), answer);
  mMain->runUntilIdle();
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(error, "network down");
  EXPECT_EQ(geocoder.record().count("reverseGeocodeLocation"), 2u);
}

TEST_F(LocationTest, LocationFileScriptsTheDeviceForTheApp) {
  peer::TempDir dir;
  const auto path = dir.path() / "location.txt";
  std::ofstream(path) << "# a pupil in Shanghai\n"
                         "services = on\n"
                         "authorization = whenInUse\n"
                         "position = 31.2304, 121.4737\n"
                         "administrativeArea = 上海市\n"
                         "locality = 上海市\n"
                         "addressLine = 中国上海市黄浦区\n"
                         "addressLine = 人民大道200号\n"
                         "name = 人民广场\n";
  svc::LocalLocationManager manager;
  svc::LocalGeocoder geocoder;
  ASSERT_TRUE(svc::loadLocationFile(path.string(), manager, geocoder));
  EXPECT_FALSE(svc::loadLocationFile((dir.path() / "missing").string(), manager, geocoder));
  EXPECT_EQ(manager.authorizationStatus(), LocationAuthorization::AuthorizedWhenInUse);

  listen(manager);
  manager.startUpdatingLocation();
  std::vector<svc::Placemark> placemarks;
  geocoder.reverseGeocodeLocation(at(31.2304, 121.4737), [&](auto p, auto) { placemarks = p; });
  mMain->runUntilIdle();
  ASSERT_EQ(mSeen.size(), 1u);
  EXPECT_DOUBLE_EQ(mSeen[0].longitude, 121.4737);
  ASSERT_EQ(placemarks.size(), 1u);
  EXPECT_EQ(placemarks[0].administrativeArea, "上海市");
  EXPECT_EQ(placemarks[0].name, "人民广场");
  EXPECT_EQ(placemarks[0].formattedAddressLines,
            (std::vector<std::string>{"中国上海市黄浦区", "人民大道200号"}));
}

}  // namespace
