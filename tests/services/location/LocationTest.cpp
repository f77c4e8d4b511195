/*
 * Drives a location lookup from the device's position through the geocoder and two server lists to
 * a stored province and city. The platform, geocoder and server are scripted: a placemark's names
 * are matched against the province list, then the matched province is sent to get the city list.
 * Each completion call is appended to a vector of endings, so its size shows whether a lookup
 * ended once. Most checks run the queue again after the first ending, to give a wrong second one
 * the chance to appear.
 */
#include <gtest/gtest.h>

#include "services/location/TqnLocationManager.h"
#include "tests/peer/Gate.h"
#include "tests/services/ServiceFixture.h"

namespace {

using Auth = svc::LocationAuthorization;

svc::Location here() {
  svc::Location location;
  location.coordinate = {38.04, 114.51};
  return location;
}

// What one completion call delivered. A failure has an error, and may still carry the province
// when the lookup got that far.
struct Ending {
  std::optional<std::int64_t> province, city;
  std::optional<std::string> error;
};

// The dependencies are closures that read the fixture's members when called, except the platform,
// which is handed over as a pointer. Replacing platform_ later therefore does not reach a manager
// that already exists.
class Location : public svctest::ServiceFixture {
 protected:
  Location() {
    TqnLocationManager::Dependencies deps;
    deps.locationManager = platform_;
    deps.makeGeocoder = [this] { return geocoder_; };
    deps.reqManager = [this] { return sharedManager(); };
    deps.appData = [this] { return appData_; };
    deps.areaInfo = [this] { return area_; };
    deps.openSettings = [] { return false; };
    deps.showAlert = [this](const std::string& text) { alerts_.push_back(text); };
    manager_ptr_ = TqnLocationManager::create(deps);
    platform_->moveTo(here());
    svc::Placemark place;
    place.administrativeArea = "河北省";
    place.locality = "石家庄市";
    place.formattedAddressLines = std::vector<std::string>{"中国河北省石家庄市长安区", "建设北大街"};
    geocoder_->setPlacemarks({place});
    scriptServer();
  }

  void scriptServer() {
    // Two names occur in "河北省": the first in list order wins.
    server_.addAction(101314, [](const peer::AppRequest&) {
      return peer::AppReply::success(nlohmann::json::array({nlohmann::json::array(
          {{{"id", 1}, {"name", "北京"}}, {{"id", 13}, {"name", "河北"}}, {{"id", 14}, {"name", "河"}}})}));
    });
    // For the locality 石家庄市 both 石家庄 (5) and 石家庄市 (6) occur in the text, and the longer name gives
    // city 6.
    server_.addAction(101315, [](const peer::AppRequest&) {
      // The address holds "长安" too; the locality's longest match wins.
      return peer::AppReply::success(
          nlohmann::json::array({nlohmann::json::array({{{"id", 3}, {"name", "长安"}},
                                                        {{"id", 5}, {"name", "石家庄"}},
                                                        {{"id", 6}, {"name", "石家庄市"}}})}));
    });
  }

  // The callback keeps a reference to the vector, which must therefore outlive the lookup it is
  // passed to.
  TqnLocationManager::Completed record(std::vector<Ending>& into) {
    return [&into](auto province, auto city, auto error) { into.push_back({province, city, error}); };
  }

  std::shared_ptr<svc::LocalLocationManager> platform_ = std::make_shared<svc::LocalLocationManager>();
  std::shared_ptr<svc::LocalGeocoder> geocoder_ = std::make_shared<svc::LocalGeocoder>();
  std::shared_ptr<TqnRegisterInfo> area_ = std::make_shared<TqnRegisterInfo>();
  std::shared_ptr<TqnLocationManager> manager_ptr_;
  std::vector<std::string> alerts_;
};

TEST_F(Location, PlacemarkBecomesTheServersProvinceAndCity) {
  std::vector<Ending> endings;
  manager_ptr_->startLocateWithCompleted(record(endings));
  ASSERT_TRUE(pump_.until([&] { return !endings.empty(); }));
  // Another run after the first ending: a second completion still waiting in the queue would make
  // the size 2.
  pump_.queue().runUntilIdle();
  ASSERT_EQ(endings.size(), 1u);
  EXPECT_EQ(endings[0].province, 13);
  EXPECT_EQ(endings[0].city, 6);
  EXPECT_EQ(endings[0].error, std::nullopt);
  EXPECT_EQ(appData_->provinceID(), 13);
  EXPECT_EQ(appData_->cityID(), 6);
  EXPECT_EQ(area_->getProvinceId(), 13);
  EXPECT_EQ(area_->getProvinceName(), "河北");
  EXPECT_FALSE(platform_->isUpdating());
  // The last request is the one for cities, and it carries the matched province with both its id
  // and its name.
  EXPECT_EQ(server_.lastRequest().args(), R"([{"id":13,"name":"河北"}])");

  // Both ids stored: answered before the call returns, without locating.
  const std::size_t starts = platform_->record().count("startUpdatingLocation");
  endings.clear();
  manager_ptr_->startLocateWithCompleted(record(endings));
  // Nothing pumps the queue between the call and this check, so the ending must have come
  // synchronously.
  ASSERT_EQ(endings.size(), 1u);
  EXPECT_EQ(endings[0].city, 6);
  EXPECT_EQ(platform_->record().count("startUpdatingLocation"), starts);
}

TEST_F(Location, SecondLookupEndsTheFirstWithAnError) {
  // Owned by the action too: a server thread may still be leaving them.
  auto firstProvinces = std::make_shared<peer::Gate>(), firstArrived = std::make_shared<peer::Gate>();
  // Counts province requests across server threads. Just the first one is held, so the second
  // lookup can overtake it.
  auto provinceRequests = std::make_shared<std::atomic<int>>(0);
  server_.addAction(101314, [=](const peer::AppRequest&) {
    if (++*provinceRequests == 1) {
      firstArrived->open();
      firstProvinces->pass();
    }
    return peer::AppReply::success(
        nlohmann::json::array({nlohmann::json::array({{{"id", 13}, {"name", "河北"}}})}));
  });
  std::vector<Ending> first, second;
  manager_ptr_->startLocateWithCompleted(record(first));
  // Run the queue until the first lookup's province request is at the server.
  pump_.queue().runUntilIdle();
  // Blocks until the request is inside the server's action; replacing the lookup any earlier might
  // leave no reply in flight to test.
  firstArrived->pass();
  manager_ptr_->startLocateWithCompleted(record(second));
  // Checked without running the queue: starting the second lookup ends the first one within the
  // call itself.
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].error, TqnLocationManager::kReplacedError);
  // The second lookup finishes while the first one's reply is still held.
  ASSERT_TRUE(pump_.until([&] { return !second.empty(); }));
  firstProvinces->open();
  // Three requests are the first lookup's provinces plus the second's provinces and cities. The
  // superseded lookup adds no city request.
  ASSERT_TRUE(pump_.until([&] { return server_.requestCount() == 3; }));
  pump_.queue().runUntilIdle();
  EXPECT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].error, std::nullopt);
  EXPECT_EQ(second[0].city, 6);
}

TEST_F(Location, ASupersededLookupsLateCityReplyStoresNothing) {
  // The first lookup's city list is held at the server until the second
  // lookup has finished; it would match another city.
  auto firstCities = std::make_shared<peer::Gate>();
  auto firstArrived = std::make_shared<peer::Gate>();
  auto cityRequests = std::make_shared<std::atomic<int>>(0);
  server_.addAction(101315, [=](const peer::AppRequest&) {
    // The two replies differ on purpose. The held one names city 5 and the later one city 6, so a
    // stored 5 would expose the late reply.
    const bool first = ++*cityRequests == 1;
    if (first) {
      firstArrived->open();
      // The pump tests its condition again only after a post. With this reply held nothing else
      // would post, and the wait for the second request could run into its deadline.
      fnd::postToMain([] {});  // wakes the test's queue
      firstCities->pass();
    }
    return peer::AppReply::success(nlohmann::json::array(
        {nlohmann::json::array({{{"id", first ? 5 : 6}, {"name", first ? "石家庄" : "石家庄市"}}})}));
  });
  std::vector<Ending> first, second;
  manager_ptr_->startLocateWithCompleted(record(first));
  ASSERT_TRUE(pump_.until([&] { return server_.requestCount() == 2; }));  // provinces, then cities
  firstArrived->pass();
  area_->setProvinceName("before");
  manager_ptr_->startLocateWithCompleted(record(second));
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].error, TqnLocationManager::kReplacedError);
  ASSERT_TRUE(pump_.until([&] { return !second.empty(); }));
  EXPECT_EQ(second[0].city, 6);
  // A marker: if the late reply stored its area after all, this name would be overwritten.
  area_->setProvinceName("after the second");

  firstCities->open();
  // Waits for the held request to finish, then drains the queue, so the checks below come after
  // the late reply had its chance to act.
  ASSERT_TRUE(pump_.until([&] { return tracker_.idle(); }));
  pump_.queue().runUntilIdle();
  EXPECT_EQ(appData_->cityID(), 6);
  EXPECT_EQ(area_->getProvinceName(), "after the second");
  EXPECT_EQ(first.size(), 1u);
  EXPECT_EQ(second.size(), 1u);
}

TEST_F(Location, EveryFailingPathEndsOnceWithItsError) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* error;
    std::optional<std::string> alert;
  };
  // The arrange closures use the fixture's members when they run, so they change the device and
  // geocoder made for their own case, not those that existed when this table was built.
  const Case cases[] = {
      {"services off", [&] { platform_->setServicesEnabled(false); }, TqnLocationManager::kServicesOffError,
       TqnLocationManager::kServicesOffAlert},
      {"denied before", [&] { platform_->setAuthorizationStatus(Auth::Denied); },
       TqnLocationManager::kNotAuthorizedError, TqnLocationManager::kNotAuthorizedAlert},
      {"refused in the prompt", [&] { platform_->setPromptAnswer(Auth::Denied); },
       TqnLocationManager::kRestrictedError, std::nullopt},
      {"geocoder error", [&] { geocoder_->setError("offline"); }, TqnLocationManager::kGeocodeError,
       std::nullopt},
      {"no placemark", [&] { geocoder_->setPlacemarks({}); }, TqnLocationManager::kNoPlacemarkError,
       std::nullopt},
      {"unknown province",
       [&] {
         // 东京都 contains none of the scripted province names, so the lookup stops at the province
         // step.
         svc::Placemark place;
         place.locality = "东京";
         place.name = "东京都";
         geocoder_->setPlacemarks({place});
       },
       TqnLocationManager::kNoProvinceError, std::nullopt},
      {"province list fails",
       [&] { server_.addAction(101314, [](const auto&) { return peer::AppReply::failure(-1, "x"); }); },
       TqnLocationManager::kProvinceListError, std::nullopt},
      {"city list fails",
       [&] { server_.addAction(101315, [](const auto&) { return peer::AppReply::failure(-1, "x"); }); },
       TqnLocationManager::kCityListError, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case on a fresh device and server script.
    platform_ = std::make_shared<svc::LocalLocationManager>();
    platform_->moveTo(here());
    geocoder_ = std::make_shared<svc::LocalGeocoder>();
    svc::Placemark place;
    place.administrativeArea = "河北省";
    place.locality = "石家庄市";
    geocoder_->setPlacemarks({place});
    TqnLocationManager::Dependencies deps;
    deps.locationManager = platform_;
    deps.makeGeocoder = [g = geocoder_] { return g; };
    deps.reqManager = [this] { return sharedManager(); };
    deps.appData = [this] { return appData_; };
    deps.areaInfo = [this] { return area_; };
    deps.openSettings = [] { return false; };
    deps.showAlert = [this](const std::string& text) { alerts_.push_back(text); };
    auto manager = TqnLocationManager::create(deps);
    // With both ids stored a lookup is answered without locating, and no failing path would be
    // reached.
    appData_->setProvinceID(std::nullopt);
    appData_->setCityID(std::nullopt);
    alerts_.clear();
    // Restores the working lists that an earlier case replaced. It has to come before arrange,
    // whose failing action would otherwise be overwritten.
    scriptServer();
    c.arrange();

    std::vector<Ending> endings;
    manager->startLocateWithCompleted(record(endings));
    ASSERT_TRUE(pump_.until([&] { return !endings.empty(); }));
    pump_.queue().runUntilIdle();
    ASSERT_EQ(endings.size(), 1u);
    EXPECT_EQ(endings[0].error, c.error);
    // Two of the cases, services off and denied before, expect an alert; the others must leave the
    // list empty.
    EXPECT_EQ(alerts_, c.alert ? std::vector<std::string>{*c.alert} : std::vector<std::string>{});
    // Only a province matched before a failed city request stays stored.
    EXPECT_EQ(endings[0].province.has_value(), std::string(c.error) == TqnLocationManager::kCityListError);
    EXPECT_FALSE(endings[0].city);
  }
}

TEST(LocationMatch, LongestNameInTheTextWins) {
  // The result is an index into the names, not an id: 张家, 张家口 and 口 all occur in the text, and the
  // longest stands at index 1.
  EXPECT_EQ(TqnLocationManager::longestMatch({"张家", "张家口", "口"}, "河北省张家口市"), 1u);
  EXPECT_EQ(TqnLocationManager::longestMatch({"北京", "南京"}, "南京市"), 1u);
  EXPECT_EQ(TqnLocationManager::longestMatch({"", "上海"}, "天津市"), std::nullopt);
}

}  // namespace
