#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <utility>

#include "framework/Request/QReqTaskListener.h"
#include "models/community/UserAccounts.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Settings.h"
#include "services/request/TqnNetTime.h"
#include "services/request/TqnReqManager.h"
#include "services/request/TqnServerConfig.h"
#include "services/request/TqnSignedSender.h"
#include "services/request/TqnSigning.h"
#include "tests/framework/request/RequestTestSupport.h"
#include "tests/peer/AppServer.h"
#include "tests/peer/TempDir.h"
#include "tests/services/ServiceTestSupport.h"

namespace reqfix {

constexpr const char* kKey = "0123456789abcdef";
constexpr const char* kUuid = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
constexpr const char* kVersion = "3.2.1";

// Hands the outcome on, then wakes the test's main queue, so a test that
// runs the queue while it waits hears of outcomes delivered elsewhere.
class WakingListener : public IQReqTaskListener {
 public:
  explicit WakingListener(std::shared_ptr<IQReqTaskListener> inner) : inner_(std::move(inner)) {}
  void taskStarted() override { inner_->taskStarted(); }
  void taskFinished(const std::shared_ptr<QReqResultContext>& context) override {
    inner_->taskFinished(context);
    fnd::postToMain([] {});
  }

 private:
  std::shared_ptr<IQReqTaskListener> inner_;
};

// One application talking to a stand-in of its servers: signed sending
// installed, network time on a virtual clock measured from the stand-in,
// a manager whose three requesters point at the stand-in, and a main queue
// the test runs. The device is signed in as user 42 at the stand-in.
class RequestFixture : public ::testing::Test {
 protected:
  RequestFixture() : server_(kKey) {
    fnd::Settings& settings = fnd::Settings::shared();
    TqnServerConfig::defineSettings(settings);
    fnd::Bundle bundle(settings);
    settings.set(tqnsign::kSigningKeySetting, kKey);
    settings.set(fnd::Bundle::kShortVersionSetting, kVersion);
    // The stand-in and the device agree on the time unless a test says otherwise.
    server_.setClock([clock = clock_] { return clock->wallMillis(); });
    netTime_ = std::make_shared<TqnNetTime>(clock_, server_.timeUrl());
    TqnNetTime::setShared(netTime_);
    TqnNetTime::installStaleTimestampHook([this](const std::string& text) {
      std::lock_guard lock(mutex_);
      shownTexts_.push_back(text);
    });
    TqnSignedSender::Environment env;
    env.macCode = [] { return std::string(kUuid); };
    env.replyHeaders = [this](const net::HttpHeaders& headers) {
      std::lock_guard lock(mutex_);
      replyHeaders_.push_back(headers);
    };
    TqnSignedSender::setEnvironment(env);
    TqnSignedSender::install();

    manager_.add(TqnReqManager::kHttp, std::make_shared<QHttpPostRequester>(server_.mainUrl()));
    manager_.add(TqnReqManager::kProgress, QKHttpPostRequester::requesterWithAddress(server_.mainUrl()));
    manager_.add(TqnReqManager::kSearch, std::make_shared<QHttpPostRequester>(server_.searchUrl()));
    setLoggedIn(true);
    server_.identity().signIn(kUuid, 42);
  }

  ~RequestFixture() override {
    QHttpPostRequester::replaceRequestContext({});
    QReqTaskListener::replaceTaskFailed({});
    TqnSignedSender::setEnvironment({});
    TqnNetTime::setShared(nullptr);
    fnd::Settings::shared().set(fnd::Bundle::kAllowsArbitraryLoadsSetting, "false");
  }

  void setLoggedIn(bool loggedIn) {
    TqnReqManager::Environment env;
    env.userIdText = [loggedIn] { return loggedIn ? std::string("42") : std::string(); };
    user_ = std::make_shared<TqnUser>();
    user_->setId(42);
    user_->setGradeId(7);
    env.user = [this, loggedIn]() -> QModelPtr { return loggedIn ? user_ : nullptr; };
    env.idfaCode = [] { return std::optional<std::string>("IDFA-1"); };
    env.macCode = [] { return std::string(kUuid); };
    env.shortVersion = [] { return std::string(kVersion); };
    env.uploadFolder = [this] { return uploads_.path(); };
    env.fetchHeadPhoto = [this](const std::string&) {
      return std::optional<std::string>(upload("head.jpg"));
    };
    manager_.setEnvironment(env);
  }

  // A file of the upload folder with 4 bytes.
  std::string upload(const std::string& name, const std::string& bytes = "JPEG") {
    const std::string path = (uploads_.path() / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Issues one call and waits for its outcome, running the main queue
  // meanwhile (a registration with a picture is issued from there).
  reqtest::Outcome call(const std::function<void(TqnReqManager&, TqnReqManager::Listener)>& issue) {
    auto recorder = std::make_shared<reqtest::Recorder>();
    issue(manager_, std::make_shared<WakingListener>(reqtest::recordingListener(recorder)));
    EXPECT_TRUE(pump_.until([&] { return !recorder->outcomes().empty(); }));
    const auto outcomes = recorder->outcomes();
    return outcomes.empty() ? reqtest::Outcome{} : outcomes[0];
  }

  std::string expectedToken(std::int64_t timestamp) const {
    return peer::AppServer::md5Hex(std::string(kUuid) + kKey + std::to_string(timestamp));
  }

  // First: the queue outlives everything that posts to it.
  svctest::MainPump pump_;
  std::shared_ptr<fnd::VirtualClock> clock_ = std::make_shared<fnd::VirtualClock>();
  peer::AppServer server_;
  peer::TempDir uploads_;
  std::shared_ptr<TqnNetTime> netTime_;
  TqnReqManager manager_;
  std::shared_ptr<TqnUser> user_;
  std::mutex mutex_;
  std::vector<std::string> shownTexts_;
  std::vector<net::HttpHeaders> replyHeaders_;
};

}  // namespace reqfix
