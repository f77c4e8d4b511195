#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "app/AppDelegate.h"
#include "app/advert/AdvertManager.h"
#include "app/base/BaseViewController.h"
#include "app/message/TqnOperateMessage.h"
#include "app/share/TqnSharing.h"
#include "app/utils/DrawerExtension.h"
#include "app/utils/ImageViewExtension.h"
#include "app/utils/NavigationSafeTransition.h"
#include "app/utils/ViewExtension.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/Settings.h"
#include "platform/net/ImageCache.h"
#include "platform/net/ImageDownloader.h"
#include "platform/net/Reachability.h"
#include "platform/services/AdvertNetworks.h"
#include "platform/services/Analytics.h"
#include "platform/services/AudioSession.h"
#include "platform/services/MapClient.h"
#include "platform/services/PushClient.h"
#include "platform/services/SocialClient.h"
#include "platform/ui/DrawerController.h"
#include "platform/ui/KeyboardManager.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TextMeasurer.h"
#include "services/TqnServices.h"
#include "services/request/TqnNetTime.h"
#include "services/request/TqnServerConfig.h"
#include "services/request/TqnSigning.h"
#include "services/state/TqnGlobalData.h"
#include "services/statistics/TqnStatisticsUtil.h"
#include "services/storage/TqnAppData.h"
#include "services/storage/TqnDataBase.h"
#include "tests/peer/AppServer.h"
#include "tests/peer/TempDir.h"
#include "tests/services/ServiceFixture.h"
#include "tests/support/Driver.h"

namespace apptest {

// The launch of the application's delegate on the driver's virtual clock,
// against the stand-in of the application's servers, with a data folder,
// settings archive, database and keychain of the test's own and local
// recorders in place of every outside client. The stand-in answers every
// action with success and no results until a test says otherwise; its clock
// is the device's, so the network time needs no correction.
// glibc reads an unset TZ again at every strftime, freeing and copying the
// zone's name under a lock the thread checker cannot see (the stand-in's
// Date header and the device's date formats meet there); a TZ that is set is
// only compared. ":/etc/localtime" is the zone an unset TZ means.
struct ProcessTimeZone {
  ProcessTimeZone() {
    static const bool set = [] {
      ::setenv("TZ", ":/etc/localtime", 0);
      ::tzset();
      return true;
    }();
    (void)set;
  }
};

class LaunchFixture : private ProcessTimeZone, public ::testing::Test {
 protected:
  static constexpr const char* kSigningKey = "0123456789abcdef";
  static constexpr const char* kDeviceId = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
  static constexpr const char* kAdvertisingId = "1E2D3C4B-5A69-4788-9900-AABBCCDDEEFF";
  static constexpr const char* kVersion = "3.2";

  LaunchFixture() : server_(kSigningKey) {
    auto& settings = fnd::Settings::shared();
    TqnServerConfig::defineSettings(settings);
    fnd::Bundle bundle(settings);
    fnd::Device device(settings);
    fnd::Calendar::defineSettings(settings);
    // The device's days are China's: the virtual clock starts at 08:00 there.
    set(fnd::Calendar::kTimeZoneSetting, "Asia/Shanghai");
    set(fnd::Bundle::kAllowsArbitraryLoadsSetting, "true");  // plain HTTP to the stand-in
    set(fnd::Bundle::kShortVersionSetting, kVersion);
    set(TqnServerConfig::kRequestServerSetting, server_.baseUrl());
    set(TqnServerConfig::kSearchServerSetting, server_.baseUrl());
    set(TqnServerConfig::kAdvertServerSetting, server_.baseUrl());
    set(TqnServerConfig::kImageServerSetting, server_.baseUrl());
    set(TqnNetTime::kUrlSetting, server_.timeUrl());
    set(tqnsign::kSigningKeySetting, kSigningKey);
    set(fnd::Device::kVendorIdentifierSetting, kDeviceId);
    set(fnd::Device::kAdvertisingIdentifierSetting, kAdvertisingId);
    server_.setClock([clock = d_.queue().sharedClock()] { return clock->wallMillis(); });

    fnd::AppFolders::set(folder_.path() / "Documents", folder_.path() / "Caches");
    fnd::AppFolders::setScratch(folder_.path() / "tmp", folder_.path() / "Upload");
    appData_ = std::make_shared<TqnAppData>(folder_.path() / TqnAppData::kFileName, keychain_);
    database_ = std::make_shared<TqnDataBase>(folder_.path() / "TQNDataBase", appData_);

    useStores();
    net::ImageDownloader::Options loader;
    loader.cache = std::make_shared<net::ImageCache>(folder_.path() / "images");
    downloader_ = std::make_shared<net::ImageDownloader>(loader);
    ImageViewExtension::setEnvironment({[] { return TqnGlobalData::existing(); }, {}, downloader_});

    previousPush_ = svc::PushClient::install(push_);
    previousAnalytics_ = svc::AnalyticsClient::install(analytics_);
    previousSocial_ = svc::SocialClient::install(social_);
    previousMap_ = svc::MapService::install(map_);
    previousNetworks_ = svc::AdvertNetworks::install(networks_);
    previousAudio_ = svc::AudioSession::install(audio_);
    previousRemote_ = svc::RemoteNotifications::install(remote_);
    previousReachability_ = net::ReachabilityMonitor::setShared(reachability_);
    previousShare_ = TqnShareService::install(share_);
    previousMessages_ = TqnOperateMessage::install(messages_);
    previousAdverts_ = AdvertManager::install([this] {
      auto adverts = std::make_shared<PlaceholderAdvertManager>();
      adverts_.push_back(adverts);
      return adverts;
    });
  }

  ~LaunchFixture() override {
    // No request thread may outlive the services it reports to.
    EXPECT_TRUE(d_.runUntil([&] { return tracker_.idle(); }));
    d_.window()->cancelAllTouches();
    delegate_.reset();
    d_.application().setDelegate(nullptr);
    d_.runUntilIdle();
    TqnServices::stop();
    DrawerExtension::uninstall();
    APSafeTransition::uninstall();
    ViewExtension::uninstallButtonAndScrollRules();
    ui::KeyboardManager::shared().reset();
    AdvertManager::install(std::move(previousAdverts_));
    TqnOperateMessage::install(previousMessages_);
    TqnShareService::install(previousShare_);
    net::ReachabilityMonitor::setShared(previousReachability_);
    svc::RemoteNotifications::install(previousRemote_);
    svc::AudioSession::install(previousAudio_);
    svc::AdvertNetworks::install(previousNetworks_);
    svc::MapService::install(previousMap_);
    svc::SocialClient::install(previousSocial_);
    svc::AnalyticsClient::install(previousAnalytics_);
    svc::PushClient::install(previousPush_);
    TqnStatisticsUtil::setEnvironment({});
    ImageViewExtension::setEnvironment({});
    BaseViewController::setEnvironment({});
    fnd::AppFolders::set({}, {});
    fnd::AppFolders::setScratch({}, {});
    auto& settings = fnd::Settings::shared();
    for (auto it = previousSettings_.rbegin(); it != previousSettings_.rend(); ++it) settings.set(it->first, it->second);
  }

  // The delegate's parts: the test's storage, the virtual clock for the
  // network time, the driver's window, no old database.
  AppDelegate::Environment environment() {
    AppDelegate::Environment env;
    env.oldDataBase = [] { return std::shared_ptr<OldDataBase>(); };
    env.database = [db = database_] { return db; };
    env.appData = [data = appData_] { return data; };
    env.services.clock = d_.queue().sharedClock();
    env.services.macCode = [] { return std::string(kDeviceId); };
    env.locationManager = [] { return std::shared_ptr<TqnLocationManager>(); };
    env.window = d_.window();
    return env;
  }

  // The screens and the statistics read the fixture's settings archive and
  // database (again after either is made anew), and the global state the start-up makes.
  void useStores() {
    BaseViewController::setEnvironment({[data = appData_] { return data; }, [db = database_] { return db; },
                                        [] { return TqnGlobalData::existing(); }});
    TqnStatisticsUtil::Environment statistics;
    statistics.reqManager = [] {
      const auto global = TqnGlobalData::existing();
      return global ? global->reqManager() : nullptr;
    };
    statistics.appData = [data = appData_] { return data; };
    statistics.database = [db = database_] { return db; };
    statistics.vendorIdentifier = [] { return std::string(kDeviceId); };
    statistics.shortVersion = [] { return std::string(kVersion); };
    statistics.keychain = keychain_;
    TqnStatisticsUtil::setEnvironment(statistics);
  }

  // The platform's launch (didFinishLaunching, then active), then the
  // queue until the requests it made have their answers.
  void launch(const ui::LaunchOptions& options = {}) { launch(environment(), options); }
  void launch(AppDelegate::Environment env, const ui::LaunchOptions& options = {}) {
    delegate_ = std::make_shared<AppDelegate>(std::move(env));
    d_.application().setDelegate(delegate_);
    d_.application().simulateLaunch(options);
    settle();
  }
  // The next run's launch on the same device (the platform's application
  // stays; the delegate and the services are new), then its activation.
  void relaunch(bool activate = true) { relaunch(environment(), activate); }
  void relaunch(AppDelegate::Environment env, bool activate = true) {
    settle();
    delegate_.reset();
    d_.application().setDelegate(nullptr);
    TqnServices::stop();
    delegate_ = std::make_shared<AppDelegate>(std::move(env));
    d_.application().setDelegate(delegate_);
    delegate_->applicationDidFinishLaunchingWithOptions(d_.application(), {});
    if (activate) delegate_->applicationDidBecomeActive(d_.application());
    settle();
  }
  // Runs the queue until every request issued has its answer.
  void settle() {
    EXPECT_TRUE(d_.runUntil([&] { return tracker_.idle(); }));
    d_.runUntilIdle();
  }

  // The navigation of the first tab, once the tabs are up.
  std::shared_ptr<ui::NavigationController> firstTab() const {
    auto tabs = delegate_->tabBarController();
    if (!tabs || tabs->viewControllers().empty()) return nullptr;
    return std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers().front());
  }

  // Back to the first tab's root with nothing over it: presented screens
  // dismissed, the drawer closed, overlays left on the window taken away.
  void backToTheTabs() {
    for (auto presented = d_.presentedController(); presented; presented = d_.presentedController()) {
      auto from = presented->presentingViewController();
      if (!from) break;
      from->dismissViewControllerAnimated(false);
      settle();
    }
    if (auto drawer = delegate_->drawerController()) drawer->closeDrawerAnimated(false, {});
    if (auto tab = firstTab()) tab->popToRootViewControllerAnimated(false);
    settle();
    const auto root = d_.application().rootViewController(*d_.window());
    for (const auto& view : std::vector(d_.window()->subviews())) {
      if (!root || view != root->view()) view->removeFromSuperview();
    }
    d_.advance(std::chrono::seconds(1));
    settle();
  }

  // Signed in as `id` on the device, as a run before this one left it.
  void storedUser(std::int64_t id = 42, const std::string& account = "pupil", const std::string& password = "secret") {
    appData_->setAccount(account);
    appData_->setPassword(password);
    appData_->setUserId(std::to_string(id));
    auto user = std::make_shared<TqnUser>();
    user->setId(id);
    user->setNickname("本地的名字");
    database_->addOrUpdateUser(*user);
    server_.identity().signIn(kDeviceId, id);
  }
  void notFirstLaunch() {
    appData_->setIsFirstLaunch(false);
    appData_->setLastVersion(kVersion);
  }

  // The requests the stand-in received for one action.
  std::vector<peer::AppRequest> requests(std::int64_t protocol) const {
    std::vector<peer::AppRequest> found;
    for (auto& request : server_.requests())
      if (request.protocol == protocol) found.push_back(request);
    return found;
  }
  std::size_t count(std::int64_t protocol) const { return requests(protocol).size(); }

  // The advert service the delegate made at launch.
  std::shared_ptr<PlaceholderAdvertManager> adverts() const { return adverts_.empty() ? nullptr : adverts_.back(); }

  ui::testing::Driver d_;
  // Widths without pango, whose font set-up thread syncs in ways ThreadSanitizer cannot see.
  ui::ScopedTextMeasurer measurer_;
  peer::TempDir folder_;
  mutable peer::AppServer server_;
  svctest::RequestTracker tracker_;
  std::shared_ptr<fnd::MemoryKeychain> keychain_ = std::make_shared<fnd::MemoryKeychain>();
  std::shared_ptr<TqnAppData> appData_;
  std::shared_ptr<TqnDataBase> database_;
  std::shared_ptr<net::ImageDownloader> downloader_;
  std::shared_ptr<svc::LocalPushClient> push_ = std::make_shared<svc::LocalPushClient>();
  std::shared_ptr<svc::LocalAnalyticsClient> analytics_ = std::make_shared<svc::LocalAnalyticsClient>();
  std::shared_ptr<svc::LocalSocialClient> social_ = std::make_shared<svc::LocalSocialClient>();
  std::shared_ptr<svc::LocalMapService> map_ = std::make_shared<svc::LocalMapService>();
  std::shared_ptr<svc::LocalAdvertNetworks> networks_ = std::make_shared<svc::LocalAdvertNetworks>();
  std::shared_ptr<svc::LocalAudioSession> audio_ = std::make_shared<svc::LocalAudioSession>();
  std::shared_ptr<svc::LocalRemoteNotifications> remote_ = std::make_shared<svc::LocalRemoteNotifications>();
  std::shared_ptr<net::ScriptedReachabilityMonitor> reachability_ =
      std::make_shared<net::ScriptedReachabilityMonitor>();
  std::shared_ptr<PlaceholderShareService> share_ = std::make_shared<PlaceholderShareService>();
  std::shared_ptr<PlaceholderOperateMessage> messages_ = std::make_shared<PlaceholderOperateMessage>();
  std::vector<std::shared_ptr<PlaceholderAdvertManager>> adverts_;
  std::shared_ptr<AppDelegate> delegate_;

 private:
  void set(const std::string& name, const std::string& value) {
    auto& settings = fnd::Settings::shared();
    previousSettings_.emplace_back(name, settings.value(name));
    settings.set(name, value);
  }

  std::vector<std::pair<std::string, std::string>> previousSettings_;
  std::shared_ptr<svc::PushClient> previousPush_;
  std::shared_ptr<svc::AnalyticsClient> previousAnalytics_;
  std::shared_ptr<svc::SocialClient> previousSocial_;
  std::shared_ptr<svc::MapService> previousMap_;
  std::shared_ptr<svc::AdvertNetworks> previousNetworks_;
  std::shared_ptr<svc::AudioSession> previousAudio_;
  std::shared_ptr<svc::RemoteNotifications> previousRemote_;
  std::shared_ptr<net::ReachabilityMonitor> previousReachability_;
  std::shared_ptr<TqnShareService> previousShare_;
  std::shared_ptr<TqnOperateMessage> previousMessages_;
  AdvertManager::Factory previousAdverts_;
};

}  // namespace apptest
