#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/message/TqnOperateMessage.h"
#include "features/messages/MessageViewController.h"
#include "features/messages/TqnOperateMessageService.h"
#include "features/share/TqnShareManager.h"
#include "platform/services/PushClient.h"
#include "tests/features/account/AccountFixture.h"
#include "tests/peer/MessageShareStandIn.h"

namespace accounttest {

// The account fixture with the share and message actions of the stand-in,
// the push client recording alias and badge calls, and the application
// delegate as the settings archive's push-alias delegate.
class ShareMessageFixture : public AccountFixture {
 protected:
  ShareMessageFixture() : messages_(app.identity()) {
    messages_.install([this](std::int64_t protocol, peer::AppServer::Action action) {
      app.addAction(protocol, actions_.wrap(std::move(action)));
    });
    previousPush_ = svc::PushClient::install(push_);
    // All three families registered, so shares to each succeed unless scripted.
    social_->registerApp(
        "test-app-key", {svc::social::kQQ, svc::social::kSinaWeibo, svc::social::kWechat},
        [](int platform) -> std::optional<svc::SocialConnector> {
          if (platform == svc::social::kQQ) return svc::SocialConnector::QQ;
          if (platform == svc::social::kWechat) return svc::SocialConnector::WeChat;
          return svc::SocialConnector::Weibo;
        },
        [](int) -> std::optional<svc::PlatformConfiguration> { return svc::PlatformConfiguration{}; });
    appData_->setPushAliasDelegate(delegate_);
    TqnShareManager::defineSettings();
    auto& settings = fnd::Settings::shared();
    settings.set(TqnShareManager::kArticleServerSetting, "http://article.test");
    settings.set(TqnShareManager::kWechatAuthorizeServerSetting, "https://wx.auth.test");
    settings.set(TqnShareManager::kActivityWechatAppIdSetting, "wx0123456789abcdef");
  }
  ~ShareMessageFixture() override {
    awaitActions();
    manager_.reset();
    svc::PushClient::install(previousPush_);
  }

  // A manager of the test's own, asking for the configuration at once.
  std::shared_ptr<TqnShareManager> makeManager() {
    manager_ = TqnShareManager::create();
    awaitActions();
    return manager_;
  }

  // The shares the social client received, as "platform|title|text|image|url|kind".
  std::vector<std::string> shareLines() const {
    std::vector<std::string> lines;
    for (const auto& [platform, content] : social_->shares()) {
      lines.push_back(std::to_string(platform) + "|" + content.title + "|" + content.text + "|" +
                      (content.images.empty() ? std::string() : content.images.front()) + "|" +
                      content.url.value_or("-") + "|" + std::to_string(static_cast<int>(content.type)));
    }
    return lines;
  }

  peer::MessageShareStandIn messages_;
  std::shared_ptr<svc::LocalPushClient> push_ = std::make_shared<svc::LocalPushClient>();
  std::shared_ptr<svc::PushClient> previousPush_;
  std::shared_ptr<TqnShareManager> manager_;
};

}  // namespace accounttest
