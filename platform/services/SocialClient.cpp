#include "platform/services/SocialClient.h"

#include <algorithm>

#include "platform/foundation/MainQueue.h"

namespace svc {

std::shared_ptr<SocialClient> SocialClient::shared() {
  return ProcessInstance<SocialClient, LocalSocialClient>::get();
}

std::shared_ptr<SocialClient> SocialClient::install(std::shared_ptr<SocialClient> client) {
  return ProcessInstance<SocialClient, LocalSocialClient>::install(std::move(client));
}

int LocalSocialClient::familyOf(int platform) {
  switch (platform) {
    case social::kWechat:
    case social::kWechatSession:
    case social::kWechatTimeline:
      return social::kWechat;
    case social::kQQ:
    case social::kQQFriend:
    case social::kQZone:
      return social::kQQ;
    case social::kSinaWeibo:
      return social::kSinaWeibo;
    default:
      return social::kUnknown;
  }
}

void LocalSocialClient::registerApp(const std::string& appKey, const std::vector<int>& platforms,
                                    ImportHandler onImport, ConfigurationHandler onConfiguration) {
  std::vector<std::string> names;
  for (int platform : platforms) names.push_back(std::to_string(platform));
  record_.add("registerApp", names);
  // The service imports and configures every platform family it may use.
  std::vector<int> families{social::kSinaWeibo, social::kWechat, social::kQQ};
  std::map<int, SocialConnector> connectors;
  std::map<int, PlatformConfiguration> configurations;
  for (int family : families) {
    if (onImport) {
      if (auto connector = onImport(family)) connectors[family] = *connector;
    }
    if (onConfiguration) {
      if (auto configuration = onConfiguration(family)) configurations[family] = *configuration;
    }
  }
  std::lock_guard lock(mutex_);
  appKey_ = appKey;
  platforms_ = platforms;
  connectors_ = std::move(connectors);
  configurations_ = std::move(configurations);
}

bool LocalSocialClient::usable(int platform) const {
  const int family = familyOf(platform);
  if (family == social::kUnknown) return false;
  const bool listed = std::any_of(platforms_.begin(), platforms_.end(),
                                  [&](int registered) { return familyOf(registered) == family; });
  return listed && connectors_.count(family) > 0 && configurations_.count(family) > 0;
}

void LocalSocialClient::share(int platform, const ShareContent& content, ShareHandler onStateChanged) {
  record_.add("share", {std::to_string(platform), content.title, content.text, content.url.value_or("")});
  ShareState state;
  std::optional<std::string> error;
  {
    std::lock_guard lock(mutex_);
    shares_.emplace_back(platform, content);
    if (usable(platform)) {
      state = shareAnswer_;
      if (state == ShareState::Fail) error = "share failed";
    } else {
      state = ShareState::Fail;
      error = "platform not registered";
    }
  }
  if (onStateChanged)
    fnd::postToMain(
        [onStateChanged = std::move(onStateChanged), state, error] { onStateChanged(state, error); });
}

void LocalSocialClient::getUserInfo(int platform, UserHandler onStateChanged) {
  record_.add("getUserInfo", {std::to_string(platform)});
  ShareState state = ShareState::Fail;
  std::optional<SocialUser> user;
  std::optional<std::string> error = "platform not registered";
  {
    std::lock_guard lock(mutex_);
    if (usable(platform)) {
      error.reset();
      if (auto it = users_.find(familyOf(platform)); it != users_.end()) {
        state = it->second.first;
        user = it->second.second;
      } else {
        state = ShareState::Cancel;  // nobody scripted: as if the user closed the authorisation
      }
      if (state == ShareState::Success && user) {
        authorized_.insert(familyOf(platform));
      } else {
        user.reset();
        if (state == ShareState::Success) state = ShareState::Fail;
        if (state == ShareState::Fail) error = "authorisation failed";
      }
    }
  }
  if (onStateChanged)
    fnd::postToMain([onStateChanged = std::move(onStateChanged), state, user, error] {
      onStateChanged(state, user, error);
    });
}

void LocalSocialClient::cancelAuthorize(int platform) {
  record_.add("cancelAuthorize", {std::to_string(platform)});
  std::lock_guard lock(mutex_);
  authorized_.erase(familyOf(platform));
}

bool LocalSocialClient::hasAuthorized(int platform) const {
  std::lock_guard lock(mutex_);
  return authorized_.count(familyOf(platform)) > 0;
}

bool LocalSocialClient::isWeChatInstalled() const {
  std::lock_guard lock(mutex_);
  return wechat_;
}

bool LocalSocialClient::isWeChatApiSupported() const { return isWeChatInstalled(); }

bool LocalSocialClient::isQQInstalled() const {
  std::lock_guard lock(mutex_);
  return qq_;
}

bool LocalSocialClient::canShareInWeiboApp() const {
  std::lock_guard lock(mutex_);
  return weibo_;
}

void LocalSocialClient::setShareAnswer(ShareState state) {
  std::lock_guard lock(mutex_);
  shareAnswer_ = state;
}

void LocalSocialClient::setUser(int platform, std::optional<SocialUser> user, ShareState state) {
  std::lock_guard lock(mutex_);
  users_[familyOf(platform)] = {state, std::move(user)};
}

void LocalSocialClient::setInstalled(bool wechat, bool qq, bool weibo) {
  std::lock_guard lock(mutex_);
  wechat_ = wechat;
  qq_ = qq;
  weibo_ = weibo;
}

std::optional<std::string> LocalSocialClient::appKey() const {
  std::lock_guard lock(mutex_);
  return appKey_;
}

std::vector<int> LocalSocialClient::registeredPlatforms() const {
  std::lock_guard lock(mutex_);
  return platforms_;
}

std::optional<SocialConnector> LocalSocialClient::connector(int family) const {
  std::lock_guard lock(mutex_);
  if (auto it = connectors_.find(familyOf(family)); it != connectors_.end()) return it->second;
  return std::nullopt;
}

std::optional<PlatformConfiguration> LocalSocialClient::configuration(int family) const {
  std::lock_guard lock(mutex_);
  if (auto it = configurations_.find(familyOf(family)); it != configurations_.end()) return it->second;
  return std::nullopt;
}

std::vector<std::pair<int, ShareContent>> LocalSocialClient::shares() const {
  std::lock_guard lock(mutex_);
  return shares_;
}

}  // namespace svc
