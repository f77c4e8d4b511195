#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "app/advert/AdvertManager.h"
#include "features/zone/KPZoneViewController.h"
#include "features/zone/ZoneScreens.h"
#include "framework/Request/QArgsModel.h"
#include "framework/model/QJSONDeserializer.h"
#include "tests/features/search/SearchFixture.h"
#include "tests/peer/ZoneStandIn.h"

namespace zonetest {

using nlohmann::json;

// The zone's screens against the stand-in, with the advert manager's
// placeholder scripted by the test (no adverts unless it says so).
class ZoneFixture : public searchtest::SearchFixture {
 protected:
  ZoneFixture() {
    ZoneScreens::registerScreens();
    appData_->setHasAnswerGuide(true);  // the guide over my answers is a test of its own
    previousAdverts_ = AdvertManager::install([adverts = adverts_] { return adverts; });
    collectObserver_ = fnd::NotificationCenter::defaultCenter().addObserver(
        "MyAnswerCollectStatusChangedNotification", [this](const fnd::Notification& n) { collectNotices_.push_back(n); });
  }
  ~ZoneFixture() override {
    awaitActions();
    fnd::NotificationCenter::defaultCenter().removeObserver(collectObserver_);
    AdvertManager::install(previousAdverts_);
  }

  // A configuration reply as the server sends it, read into arguments.
  static std::shared_ptr<QArgsModel> argsOf(const json& results) {
    auto args = QArgsModel::create();
    QJSONDeserializer().deserialize(results.dump(), args);
    return args;
  }

  // The zone tab as the first tab, shown.
  std::shared_ptr<KPZoneViewController> showZone() {
    auto zone = ScreenRegistry::create<KPZoneViewController>(HomeViewController::kZoneScreen);
    EXPECT_TRUE(zone);
    showTabs({zone});
    settle();
    return zone;
  }

  void serveConfiguration(peer::ZoneConfiguration configuration = {}) {
    onAction(110018, [configuration](const peer::AppRequest&) {
      return peer::AppReply::success(peer::zoneConfigurationResults(configuration));
    });
  }
  void serveBanners(json banners = peer::zoneBannersJson()) {
    onAction(101599, [banners](const peer::AppRequest&) { return peer::AppReply::success(json::array({banners})); });
  }

  std::shared_ptr<PlaceholderAdvertManager> adverts_ = std::make_shared<PlaceholderAdvertManager>();
  AdvertManager::Factory previousAdverts_;
  fnd::NotificationCenter::Token collectObserver_ = 0;
  std::vector<fnd::Notification> collectNotices_;
};

}  // namespace zonetest
