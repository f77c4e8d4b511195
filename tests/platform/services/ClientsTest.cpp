#include <gtest/gtest.h>

#include "platform/foundation/MainQueue.h"
#include "platform/services/Analytics.h"
#include "platform/services/AudioSession.h"
#include "platform/services/ClientSettings.h"
#include "platform/services/MapClient.h"
#include "platform/services/PushClient.h"
#include "platform/services/SocialClient.h"

namespace {

class ClientsTest : public ::testing::Test {
 protected:
  fnd::ScopedMainQueue mMain;
};

struct PushDelegate : svc::PushNotificationDelegate {
  std::vector<svc::PushNotification> presented;
  std::vector<svc::PushNotification> answered;
  void willPresentNotification(const svc::PushNotification& n, std::function<void(int)> done) override {
    presented.push_back(n);
    done(svc::kNotifyBadge | svc::kNotifySound | svc::kNotifyAlert);
  }
  void didReceiveNotificationResponse(const svc::PushNotification& n, std::function<void()> done) override {
    answered.push_back(n);
    done();
  }
};

TEST_F(ClientsTest, PushClientRecordsRegistrationAndAnswersAliasAndTagsOnTheMainQueue) {
  svc::LocalPushClient push;
  auto delegate = std::make_shared<PushDelegate>();
  EXPECT_FALSE(push.presentInForeground({"{}", true}));  // nobody registered yet

  push.registerForRemoteNotifications(7, delegate);
  push.setup({"push-key", "App Store", true, std::nullopt});
  push.registerDeviceToken("abcd");
  push.handleRemoteNotification(R"({"MID":"12"})");
  EXPECT_EQ(push.currentSetup()->appKey, "push-key");
  EXPECT_EQ(push.deviceToken(), "abcd");
  EXPECT_EQ(push.record().calls("setup").at(0).arguments,
            (std::vector<std::string>{"App Store", "true", ""}));
  EXPECT_EQ(push.record().calls("handleRemoteNotification").at(0).arguments.at(0), R"({"MID":"12"})");

  // A time-out first, then success: only the accepted alias sticks.
  push.scriptResultCodes({svc::PushClient::kResultTimeout});
  struct Result {
    int code;
    std::optional<std::set<std::string>> tags;
    std::optional<std::string> alias;
  };
  std::vector<Result> results;
  auto callback = [&](int code, auto tags, auto alias) {
    EXPECT_TRUE(fnd::isMainThread());
    results.push_back({code, tags, alias});
  };
  push.setAlias("42", callback);
  push.setAlias("42", callback);
  push.setTags({"grade1", "beijing"}, callback);
  EXPECT_TRUE(results.empty());
  mMain->runUntilIdle();
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0].code, 6002);
  EXPECT_EQ(results[0].alias, "42");
  EXPECT_FALSE(results[0].tags);
  EXPECT_EQ(results[1].code, 0);
  EXPECT_EQ(results[2].tags, (std::set<std::string>{"beijing", "grade1"}));
  EXPECT_FALSE(results[2].alias);
  EXPECT_EQ(push.alias(), "42");

  push.setBadge(3);
  push.resetBadge();
  EXPECT_EQ(push.badge(), 0);

  // Notifications in the foreground and answered ones reach the delegate later.
  EXPECT_TRUE(push.presentInForeground({R"({"aps":{"alert":"hi"}})", true}));
  EXPECT_TRUE(push.answerNotification({"{}", false}));
  mMain->runUntilIdle();
  ASSERT_EQ(delegate->presented.size(), 1u);
  EXPECT_EQ(push.presentationTypes(), std::vector<int>{7});
  EXPECT_FALSE(delegate->answered.at(0).remote);
  EXPECT_EQ(push.completedResponses(), 1);
}

TEST_F(ClientsTest, PlatformHandsOutTheTokenAndRemoteNotificationsLater) {
  svc::LocalRemoteNotifications platform;
  std::vector<std::string> tokens;
  std::vector<std::string> failures;
  std::vector<std::string> payloads;
  platform.setHandlers([&](const std::string& token) { tokens.push_back(token); },
                       [&](const std::string& error) { failures.push_back(error); },
                       [&](const svc::PushPayload& payload, std::function<void(int)> done) {
                         payloads.push_back(payload);
                         done(svc::RemoteNotifications::kNewData);
                       });
  platform.setDeviceToken("feed");
  platform.registerForRemoteNotifications();
  platform.deliverRemoteNotification(R"({"MID":"7"})");
  EXPECT_TRUE(tokens.empty());
  mMain->runUntilIdle();
  EXPECT_EQ(tokens, std::vector<std::string>{"feed"});
  EXPECT_EQ(payloads, std::vector<std::string>{R"({"MID":"7"})"});
  EXPECT_EQ(platform.fetchResults(), std::vector<int>{0});

  platform.failRegistration("no network");
  platform.registerForRemoteNotifications();
  mMain->runUntilIdle();
  EXPECT_EQ(failures, std::vector<std::string>{"no network"});

  platform.setApplicationIconBadgeNumber(5);
  EXPECT_EQ(platform.applicationIconBadgeNumber(), 5);
}

TEST_F(ClientsTest, AnalyticsKeepsPagesAndEventsInOrder) {
  svc::LocalAnalyticsClient analytics;
  analytics.start("analytics-key", "ios_qn_channal", 6);
  analytics.beginLogPageView("KPZoneViewController");
  analytics.beginLogPageView("ReaderViewController");
  analytics.endLogPageView("ReaderViewController");
  analytics.event("3answer_my");
  analytics.event("3translate", {{"from", "zone"}});
  EXPECT_EQ(analytics.appKey(), "analytics-key");
  EXPECT_EQ(analytics.events(), (std::vector<std::string>{"3answer_my", "3translate"}));
  EXPECT_EQ(analytics.openPages(), std::vector<std::string>{"KPZoneViewController"});
  EXPECT_EQ(analytics.record().calls("start").at(0).arguments,
            (std::vector<std::string>{"ios_qn_channal", "6"}));
  EXPECT_EQ(analytics.record().calls("event").at(1).arguments,
            (std::vector<std::string>{"3translate", "from=zone"}));
}

TEST_F(ClientsTest, SocialClientSharesAndLogsInOnlyThroughRegisteredPlatforms) {
  namespace social = svc::social;
  svc::LocalSocialClient client;
  client.registerApp(
      "share-key", {social::kWechatSession, social::kWechatTimeline, social::kQQ, social::kSinaWeibo},
      [](int platform) -> std::optional<svc::SocialConnector> {
        if (platform == social::kSinaWeibo) return svc::SocialConnector::Weibo;
        if (platform == social::kWechat) return svc::SocialConnector::WeChat;
        if (platform == social::kQQ) return svc::SocialConnector::QQ;
        return std::nullopt;
      },
      [](int platform) -> std::optional<svc::PlatformConfiguration> {
        if (platform == social::kSinaWeibo)
          return svc::PlatformConfiguration{"", "wb-key", "wb-secret", "http://r", "both"};
        if (platform == social::kQQ) return svc::PlatformConfiguration{"qq-id", "qq-key", "", "", "both"};
        return std::nullopt;  // WeChat left unconfigured
      });
  EXPECT_EQ(client.connector(social::kQQFriend), svc::SocialConnector::QQ);
  EXPECT_EQ(client.configuration(social::kSinaWeibo)->appSecret, "wb-secret");

  std::vector<std::pair<svc::ShareState, std::optional<std::string>>> states;
  auto onState = [&](svc::ShareState state, std::optional<std::string> error) {
    EXPECT_TRUE(fnd::isMainThread());
    states.emplace_back(state, error);
  };
  svc::ShareContent content{"正文", {"http://img/1.png"},           "http://page",
                            "标题", svc::ShareContentType::WebPage, true};
  client.share(social::kSinaWeibo, content, onState);
  client.share(social::kQZone, content, onState);          // QQ family: registered
  client.share(social::kWechatSession, content, onState);  // not configured
  client.share(0, content, onState);                       // no family
  mMain->runUntilIdle();
  ASSERT_EQ(states.size(), 4u);
  EXPECT_EQ(states[0].first, svc::ShareState::Success);
  EXPECT_EQ(states[1].first, svc::ShareState::Success);
  EXPECT_EQ(states[2].first, svc::ShareState::Fail);
  EXPECT_EQ(states[3].first, svc::ShareState::Fail);
  EXPECT_EQ(client.shares().at(0).second.url, "http://page");

  // Login: the scripted platform user, then a cancelled authorisation.
  client.setUser(social::kQQ, svc::SocialUser{"openid-1", "小明", 1, "http://q/icon"});
  std::optional<svc::SocialUser> user;
  svc::ShareState state = svc::ShareState::Begin;
  client.getUserInfo(social::kQQ, [&](auto s, auto u, auto) {
    state = s;
    user = u;
  });
  mMain->runUntilIdle();
  EXPECT_EQ(state, svc::ShareState::Success);
  EXPECT_EQ(user->nickname, "小明");
  EXPECT_TRUE(client.hasAuthorized(social::kQQFriend));
  client.cancelAuthorize(social::kQQFriend);
  EXPECT_FALSE(client.hasAuthorized(social::kQQ));

  client.setUser(social::kSinaWeibo, std::nullopt, svc::ShareState::Cancel);
  client.getUserInfo(social::kSinaWeibo, [&](auto s, auto u, auto) {
    state = s;
    user = u;
  });
  mMain->runUntilIdle();
  EXPECT_EQ(state, svc::ShareState::Cancel);
  EXPECT_FALSE(user);

  client.setInstalled(false, true, false);
  EXPECT_FALSE(client.isWeChatInstalled());
  EXPECT_FALSE(client.isWeChatApiSupported());
  EXPECT_TRUE(client.isQQInstalled());
  EXPECT_FALSE(client.canShareInWeiboApp());
}

struct MapListener : svc::MapLocationDelegate {
  std::vector<svc::Coordinate> seen;
  void didUpdateUserLocation(const svc::UserLocation& location) override {
    EXPECT_TRUE(fnd::isMainThread());
    seen.push_back(location.location.coordinate);
  }
};

TEST_F(ClientsTest, MapLocationReportsOnlyToRunningServicesOfAStartedManager) {
  auto map = std::make_shared<svc::LocalMapService>();
  auto listener = std::make_shared<MapListener>();
  auto service = map->makeLocationService();
  service->setDelegate(listener);
  service->startUserLocationService();
  svc::Location here;
  here.coordinate = {39.9, 116.4};

  EXPECT_FALSE(map->start(""));  // no key: the manager does not start
  map->deliverUserLocation(here);
  mMain->runUntilIdle();
  EXPECT_TRUE(listener->seen.empty());

  EXPECT_TRUE(map->start("map-key"));
  map->deliverUserLocation(here);
  EXPECT_TRUE(listener->seen.empty());
  mMain->runUntilIdle();
  ASSERT_EQ(listener->seen.size(), 1u);
  EXPECT_DOUBLE_EQ(listener->seen[0].latitude, 39.9);

  service->setDelegate({});  // covered by another screen
  map->deliverUserLocation(here);
  service->setDelegate(listener);
  service->stopUserLocationService();
  map->deliverUserLocation(here);
  mMain->runUntilIdle();
  EXPECT_EQ(listener->seen.size(), 1u);
  EXPECT_EQ(map->record().calls("start").at(1).arguments, std::vector<std::string>{"true"});
}

TEST_F(ClientsTest, AudioSessionAndUrlOpenerRecordWhatTheyWereAsked) {
  svc::LocalAudioSession audio;
  audio.setOtherAudioPlaying(true);
  EXPECT_TRUE(audio.isOtherAudioPlaying());
  EXPECT_TRUE(audio.setActive(true));
  EXPECT_TRUE(audio.isActive());
  audio.setFailure("busy");
  std::string error;
  EXPECT_FALSE(audio.setActive(false, &error));
  EXPECT_EQ(error, "busy");
  EXPECT_TRUE(audio.isActive());
  EXPECT_EQ(audio.record().count("setActive"), 2u);

  svc::LocalUrlOpener opener;
  EXPECT_TRUE(opener.openUrl("itms-apps://itunes.example/app/id1"));
  EXPECT_TRUE(opener.canOpenUrl(svc::UrlOpener::kApplicationSettingsUrl));
  opener.setSettingsUnavailable(true);
  EXPECT_FALSE(opener.openUrl(svc::UrlOpener::kApplicationSettingsUrl));
  EXPECT_FALSE(opener.openUrl("javascript:alert(1)"));
  EXPECT_EQ(opener.record().calls("openUrl").at(0).arguments,
            (std::vector<std::string>{"itms-apps://itunes.example/app/id1", "true"}));
}

TEST(ClientSettingsTest, KeysAreSecretsWithoutBuiltInValues) {
  fnd::Settings table;
  svc::settings::defineClientSettings(table);
  svc::settings::defineClientSettings(table);  // twice is harmless
  EXPECT_FALSE(table.hasValue(svc::settings::kPushAppKey));
  table.set(svc::settings::kWeiboAppSecret, "given-at-start");
  EXPECT_EQ(table.value(svc::settings::kWeiboAppSecret), "given-at-start");
  EXPECT_EQ(table.describe().find("given-at-start"), std::string::npos);
}

}  // namespace
