#include <gtest/gtest.h>

#include <future>

#include "platform/foundation/MainQueue.h"
#include "platform/services/AdvertNetworks.h"

namespace {

using svc::AdvertDataPtr;
using svc::AdvertError;
using svc::LocalAdvertNetworks;

// A delegate that notes each answer and the thread it came on.
struct NativeListener : svc::GdtNativeAdDelegate, svc::IflyNativeAdDelegate {
  std::mutex mutex;
  std::vector<std::vector<AdvertDataPtr>> loaded;
  std::vector<int> failures;
  std::vector<std::thread::id> threads;

  void nativeAdLoaded(const std::vector<AdvertDataPtr>& adverts) override { note(adverts, std::nullopt); }
  void nativeAdReceived(const std::vector<AdvertDataPtr>& adverts) override { note(adverts, std::nullopt); }
  void nativeAdFailed(const AdvertError& error) override { note({}, error.code); }

  void note(const std::vector<AdvertDataPtr>& adverts, std::optional<int> failure) {
    std::lock_guard lock(mutex);
    threads.push_back(std::this_thread::get_id());
    if (failure) {
      failures.push_back(*failure);
    } else {
      loaded.push_back(adverts);
    }
  }
};

class AdvertNetworksTest : public ::testing::Test {
 protected:
  fnd::ScopedMainQueue mMain;
  std::shared_ptr<LocalAdvertNetworks> mNetworks = std::make_shared<LocalAdvertNetworks>();
  std::shared_ptr<NativeListener> mListener = std::make_shared<NativeListener>();
};

TEST_F(AdvertNetworksTest, GdtNativeAnswersOnTheNetworkThreadAndNeverRecordsTheKey) {
  mNetworks->scriptAnswers("gdt", {LocalAdvertNetworks::adverts({{{"img", "http://a/1.png"}, {"title", "一"}},
                                                                 {{"img", "http://a/2.png"}, {"title", "二"}},
                                                                 {{"title", "三"}}}),
                                   LocalAdvertNetworks::failure(3001, "network")});
  auto native = mNetworks->makeGdtNativeAd("key-1234567890", "1000000000000001");
  native->setDelegate(mListener);
  native->loadAd(2);
  native->loadAd(2);
  native->loadAd(2);  // nothing scripted any more: no advert
  mNetworks->networkThread().waitUntilIdle();

  ASSERT_EQ(mListener->loaded.size(), 1u);
  ASSERT_EQ(mListener->loaded[0].size(), 2u);  // no more than asked for
  EXPECT_EQ(mListener->loaded[0][0]->property("img"), "http://a/1.png");
  EXPECT_EQ(mListener->loaded[0][1]->property("title"), "二");
  EXPECT_EQ(mListener->failures, (std::vector<int>{3001, 5004}));
  for (auto thread : mListener->threads) {
    EXPECT_EQ(thread, mNetworks->networkThread().threadId());
    EXPECT_NE(thread, std::this_thread::get_id());
  }

  native->attachAd(mListener->loaded[0][0], nullptr);
  native->clickAd(mListener->loaded[0][1]);
  EXPECT_EQ(mNetworks->record().calls("gdt.attachAd").at(0).arguments, std::vector<std::string>{"一"});
  EXPECT_EQ(mNetworks->record().count("gdt.clickAd"), 1u);
  EXPECT_EQ(mNetworks->record().calls("gdt.makeNativeAd").at(0).arguments,
            std::vector<std::string>{"1000000000000001"});
  for (const auto& call : mNetworks->record().calls()) {
    for (const auto& argument : call.arguments) EXPECT_EQ(argument.find("key-"), std::string::npos);
  }
}

TEST_F(AdvertNetworksTest, IflytekObjectsDroppedAfterAskingStillAnswerOnce) {
  mNetworks->scriptAnswers("iflytek", {LocalAdvertNetworks::adverts({{{"image", "i1"}, {"title", "甲"}}}),
                                       LocalAdvertNetworks::failure(70001),
                                       LocalAdvertNetworks::adverts({{{"image", "i2"}, {"title", "乙"}}})});
  // As the advert manager does: a new object per load, not kept.
  for (int i = 0; i < 3; ++i) {
    auto native = mNetworks->makeIflyNativeAd("appid001", "0123456789ABCDEF0123456789ABCDEF");
    native->setDelegate(mListener);
    native->loadAd(1);
  }
  mNetworks->networkThread().waitUntilIdle();
  ASSERT_EQ(mListener->loaded.size(), 2u);
  EXPECT_EQ(mListener->loaded[0].at(0)->property("title"), "甲");
  EXPECT_EQ(mListener->loaded[1].at(0)->property("title"), "乙");
  EXPECT_EQ(mListener->failures, std::vector<int>{70001});
  EXPECT_EQ(mListener->threads.size(), 3u);
  EXPECT_NE(mListener->threads[0], std::this_thread::get_id());

  auto native = mNetworks->makeIflyNativeAd("appid001", "unit");
  EXPECT_FALSE(native->attachAd(mListener->loaded[0][0], nullptr));  // no view, no impression
  native->clickAd(mListener->loaded[0][0]);
  EXPECT_EQ(mNetworks->record().count("iflytek.clickAd"), 1u);
}

struct RenderedView : svc::YoudaoAdRendering {
  std::map<std::string, std::string> texts;
  std::map<std::string, std::string> images;
  void setPropertyText(const std::string& property, const std::string& text) override {
    texts[property] = text;
  }
  void setPropertyImageUrl(const std::string& property, const std::string& url) override {
    images[property] = url;
  }
};

TEST_F(AdvertNetworksTest, YoudaoCompletesOnItsThreadAndRendersIntoTheGivenViewClass) {
  mNetworks->scriptAnswers("youdao",
                           {LocalAdvertNetworks::adverts(
                               {{{"iconimage", "http://y/icon.png"}, {"title", "有道"}, {"text", "广告"}}})});
  auto loader = mNetworks->makeYoudaoLoader(
      "0123456789abcdef0123456789abcdef",
      svc::YoudaoRendererConfiguration{"ios信息流广告", [] { return std::make_shared<RenderedView>(); }});
  std::promise<std::pair<std::thread::id, std::vector<svc::YoudaoNativeAdPtr>>> answered;
  loader->loadAds(3, svc::YoudaoTargeting{{"iconimage", "title", "text", "appName"}},
                  [&](auto adverts, auto error) {
                    EXPECT_FALSE(error);
                    answered.set_value({std::this_thread::get_id(), adverts});
                  });
  auto [thread, adverts] = answered.get_future().get();
  EXPECT_EQ(thread, mNetworks->networkThread().threadId());
  ASSERT_EQ(adverts.size(), 1u);
  EXPECT_EQ(adverts[0]->data()->property("title"), "有道");

  auto view = std::dynamic_pointer_cast<RenderedView>(adverts[0]->renderedView());
  ASSERT_TRUE(view);
  EXPECT_EQ(view->texts["title"], "有道");
  EXPECT_EQ(view->images["iconimage"], "http://y/icon.png");
  EXPECT_EQ(mNetworks->record().calls("youdao.loadAds").at(0).arguments,
            (std::vector<std::string>{"3", "ios信息流广告", "iconimage", "title", "text", "appName"}));
}

struct SplashListener : svc::GdtSplashAdDelegate {
  std::vector<std::string> events;
  void splashAdPresented() override { note("presented"); }
  void splashAdFailedToPresent(const AdvertError&) override { note("failed"); }
  void splashAdClicked() override { note("clicked"); }
  void note(const char* event) {
    EXPECT_TRUE(fnd::isMainThread());
    events.emplace_back(event);
  }
};

TEST_F(AdvertNetworksTest, SplashReportsOnTheMainQueue) {
  struct Case {
    LocalAdvertNetworks::SplashOutcome outcome;
    std::vector<std::string> events;
  };
  for (const auto& c : {Case{LocalAdvertNetworks::SplashOutcome::Presented, {"presented", "clicked"}},
                        Case{LocalAdvertNetworks::SplashOutcome::FailedToPresent, {"failed", "clicked"}},
                        Case{LocalAdvertNetworks::SplashOutcome::NoAnswer, {"clicked"}}}) {
    auto listener = std::make_shared<SplashListener>();
    mNetworks->scriptSplash(c.outcome);
    auto splash = mNetworks->makeGdtSplashAd("key", "2000000000000002");
    splash->setDelegate(listener);
    splash->setFetchDelay(3);
    splash->loadAndShowInWindow(nullptr, nullptr);
    mNetworks->tapSplash();
    EXPECT_TRUE(listener->events.empty());
    mMain->runUntilIdle();
    EXPECT_EQ(listener->events, c.events);
  }
  EXPECT_EQ(mNetworks->record().calls("gdt.setFetchDelay").at(0).arguments, std::vector<std::string>{"3"});
}

TEST_F(AdvertNetworksTest, ActivationsAreCounted) {
  svc::AdvertNetworks::install(mNetworks);
  svc::AdvertNetworks::shared()->reportAppActivation();
  svc::AdvertNetworks::shared()->reportAppActivation();
  EXPECT_EQ(mNetworks->record().count("tracking.activateApp"), 2u);
  svc::AdvertNetworks::install(nullptr);
  EXPECT_NE(svc::AdvertNetworks::shared(), mNetworks);
}

}  // namespace
