#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "app/advert/AdvertManager.h"
#include "features/zone/KPZoneViewController.h"
#include "features/papers/PaperScreens.h"
#include "features/wrongbook/WrongbookScreens.h"
#include "features/zone/ZoneScreens.h"
#include "framework/Request/QArgsModel.h"
#include "framework/model/QJSONDeserializer.h"
#include "tests/features/search/SearchFixture.h"
#include "tests/peer/ImageServer.h"
#include "tests/peer/StandInServer.h"
#include "tests/peer/ZoneStandIn.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Image.h"

namespace zonetest {

using nlohmann::json;

inline constexpr const char* kImageKey = "zone-stand-in-image-key";

// A picture of one colour, as the image server sends it.
inline std::string pngOf(std::uint32_t rgb, ui::Size size) {
  const auto bytes = ui::encodePng(*ui::Image::withColor(ui::Color::hex(rgb), size, 1));
  return {bytes.begin(), bytes.end()};
}

// The image stand-in, started before the shell so the global state reads its
// address: the banners' and the covers' thumbnails, made here.
struct ZoneImages {
  ZoneImages() : images(http, kImageKey) {
    auto& settings = fnd::Settings::shared();
    TqnServerConfig::defineSettings(settings);
    fnd::Bundle bundle(settings);
    settings.set(fnd::Bundle::kAllowsArbitraryLoadsSetting, "true");  // plain HTTP to the stand-in
    settings.set(TqnServerConfig::kImageServerSetting, images.rootUrl());
    const std::uint32_t banners[] = {0xF5A623, 0x4A90D9, 0x50B37A, 0xE0524A, 0x9B59B6};
    for (int i = 1; i <= 5; ++i) {
      images.addImage("/activities_image/banner/banner_" + std::to_string(i) + ".png", pngOf(banners[i - 1], {304, 140}));
    }
    const std::uint32_t covers[] = {0x4A90D9, 0xEE6A5A, 0x50B37A, 0xF5A623, 0x9B59B6, 0x34495E};
    for (int i = 0; i < 6; ++i) {
      for (const char* root : {"/zone/answer_cover_thumb/", "/book_photo_path_thumbnail/"}) {
        images.addImage(root + std::string("cover_") + std::to_string(i) + ".png", pngOf(covers[i], {53, 71}));
      }
    }
  }
  ~ZoneImages() { fnd::Settings::shared().set(fnd::Bundle::kAllowsArbitraryLoadsSetting, "false"); }

  peer::StandInServer http;
  peer::ImageServer images;
};

// The zone's screens against the stand-in, with the advert manager's
// placeholder scripted by the test (no adverts unless it says so).
class ZoneFixture : public ZoneImages, public searchtest::SearchFixture {
 protected:
  ZoneFixture() {
    WrongbookScreens::registerScreens();
    PaperScreens::registerMyPapers();
    PaperScreens::registerScreens();
    ZoneScreens::registerScreens();
    appData_->setHasAnswerGuide(true);
    images.setClock([clock = d_.queue().sharedClock()] { return clock->wallMillis(); });  // the guide over my answers is a test of its own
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
