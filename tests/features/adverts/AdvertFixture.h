#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <vector>

#include "app/advert/AdvertManager.h"
#include "features/adverts/AdvertManagerImpl.h"
#include "app/rows/RelaxArticleBaseAdvert.h"
#include "features/adverts/TqnAdvertRequestManager.h"
#include "platform/net/HttpSession.h"
#include "platform/services/AdvertNetworks.h"
#include "platform/services/AudioSession.h"
#include "tests/features/search/SearchFixture.h"
#include "tests/peer/AdvertServer.h"
#include "tests/peer/ImageServer.h"
#include "tests/peer/StandInServer.h"

namespace adverttest {

using nlohmann::json;

inline constexpr const char* kImageKey = "advert-image-key";

// Encoded once per colour and size: every advert test's servers carry the
// same pictures, and encoding them afresh under the sanitizers cost each
// test over a second.
inline std::string pngOf(std::uint32_t rgb, ui::Size size) {
  static std::mutex lock;
  static std::map<std::tuple<std::uint32_t, double, double>, std::string> made;
  const std::lock_guard hold(lock);
  auto& png = made[{rgb, size.width, size.height}];
  if (png.empty()) {
    const auto bytes = ui::encodePng(*ui::Image::withColor(ui::Color::hex(rgb), size, 1));
    png.assign(bytes.begin(), bytes.end());
  }
  return png;
}

// The image stand-in (with the own adverts' pictures under /adServer/) and
// the own advert server, started before the shell reads its settings.
struct AdvertServers {
  AdvertServers() : images(imageHttp, kImageKey), adverts(advertHttp) {
    auto& settings = fnd::Settings::shared();
    TqnServerConfig::defineSettings(settings);
    fnd::Bundle bundle(settings);
    settings.set(fnd::Bundle::kAllowsArbitraryLoadsSetting, "true");  // plain HTTP to the stand-ins
    settings.set(TqnServerConfig::kImageServerSetting, images.rootUrl());
    settings.set(TqnServerConfig::kAdvertServerSetting, adverts.baseUrl());
    std::uint32_t colour = 0x4A90D9;
    for (const auto& path : adverts.picturePaths()) {
      images.addImage(path, pngOf(colour, {320, 468}));
      colour = (colour * 7 + 0x123457) & 0xFFFFFF;
    }
  }
  ~AdvertServers() { fnd::Settings::shared().set(fnd::Bundle::kAllowsArbitraryLoadsSetting, "false"); }

  peer::StandInServer imageHttp;
  peer::ImageServer images;
  peer::StandInServer advertHttp;
  peer::AdvertServer adverts;
};

// The advert manager against the stand-ins: the request server (101617,
// 101619), the own advert server through a session on the test's clock and
// the three networks scripted.
class AdvertFixture : public AdvertServers, public searchtest::SearchFixture {
 protected:
  AdvertFixture() {
    images.setClock([clock = d_.queue().sharedClock()] { return clock->wallMillis(); });
    global_->setCdnKey(kImageKey);
    session_ = std::make_unique<net::HttpSession>();
    previousClient_ = TqnAdvertRequestManager::install(std::make_shared<TqnAdvertRequestManager>(
        TqnAdvertRequestManager::hostForBase(adverts.baseUrl(), true), session_.get()));
    previousNetworks_ = svc::AdvertNetworks::install(networks_);
    previousOpener_ = svc::UrlOpener::install(opener_);
    onAction(101617, [](const peer::AppRequest&) { return peer::AppReply::success(json::array()); });
    onAction(101619, [](const peer::AppRequest&) { return peer::AppReply::success(json::array()); });
    appData_->setIsFirstLaunch(false);
    previousFactory_ = AdvertManager::install([] { return std::make_shared<AdvertManagerImpl>(); });
  }
  ~AdvertFixture() override {
    adverts.release();
    networks_->networkThread().waitUntilIdle();
    d_.runUntilIdle();
    awaitActions();
    AdvertManager::install(previousFactory_);
    svc::UrlOpener::install(previousOpener_);
    svc::AdvertNetworks::install(previousNetworks_);
    TqnAdvertRequestManager::install(previousClient_);
  }

  // The switches as a reply's headers bring them: adverts on channel-wide,
  // and these positions (objects of the wire).
  void setSwitches(const std::vector<json>& positions, bool surplus = false) {
    json list = json::array();
    for (const auto& p : positions) list.push_back(p);
    global_->updateAdvertSwitchWithResponseHeaders(std::map<std::string, std::string>{
        {"advertiseChannelSwitch", R"({"version":99})"},
        {"advertisePositionSwitch", list.dump()},
        {"kaipingSelfAdvertiseSurplus", surplus ? "1" : "0"}});
  }
  // One switch per position 1 to 12, `changed` over the plain ones (on,
  // own server, three a load).
  void setSwitch(std::uint64_t position, json changed, bool surplus = false) {
    std::vector<json> list;
    for (std::uint64_t p = 1; p <= 12; ++p) {
      json s = {{"positionId", p}, {"switchStatus", 1}, {"advertiseTypeId", 4}, {"defaultAdvertiseTypeId", 1},
                {"onceLoadCount", 3}, {"displayCount", 2}, {"firstPosition", 2}, {"intervalCount", 4}};
      if (p == position) s.update(changed);
      list.push_back(s);
    }
    setSwitches(list, surplus);
  }

  // The statuses of 101619 sent so far, as (type, flag, status).
  std::vector<std::tuple<int, int, int>> statuses() const {
    std::vector<std::tuple<int, int, int>> found;
    for (const auto& r : requestsOf(101619)) {
      const auto& m = r.reqJson["args"][0];
      found.emplace_back(m.value("type", -1), m.value("advert_flag", -1), m.value("status", -1));
    }
    return found;
  }
  // Runs until the network thread and the main queue are quiet.
  void drain() {
    for (int i = 0; i < 3; ++i) {
      networks_->networkThread().waitUntilIdle();
      d_.runUntilIdle();
    }
  }
  // Until `done`, with the request threads' answers coming in.
  bool waitUntil(const std::function<bool()>& done) {
    const bool ok = d_.runUntil([&] {
      networks_->networkThread().waitUntilIdle();
      return done();
    });
    d_.runUntilIdle();
    return ok;
  }

  AdvertManager::Factory previousFactory_;
  std::unique_ptr<net::HttpSession> session_;
  std::shared_ptr<TqnAdvertRequestManager> previousClient_;
  std::shared_ptr<svc::LocalAdvertNetworks> networks_ = std::make_shared<svc::LocalAdvertNetworks>();
  std::shared_ptr<svc::AdvertNetworks> previousNetworks_;
  std::shared_ptr<svc::LocalUrlOpener> opener_ = std::make_shared<svc::LocalUrlOpener>();
  std::shared_ptr<svc::UrlOpener> previousOpener_;
};

}  // namespace adverttest
