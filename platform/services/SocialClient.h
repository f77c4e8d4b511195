#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/services/LocalClient.h"

// The social sharing and login service's client with its QQ, WeChat and
// Sina Weibo connectors: registration of the platforms with their keys,
// sharing through the platform's installed application, the platform user
// for a login, cancelling a stored authorisation and the installed checks.
namespace svc {

// The service's platform numbers.
namespace social {
inline constexpr int kUnknown = 0;
inline constexpr int kSinaWeibo = 1;
inline constexpr int kQZone = 6;
inline constexpr int kWechatSession = 22;
inline constexpr int kWechatTimeline = 23;
inline constexpr int kQQFriend = 24;
inline constexpr int kWechat = 997;  // the WeChat family
inline constexpr int kQQ = 998;      // the QQ family
}  // namespace social

enum class SocialConnector { Weibo, WeChat, QQ };

struct PlatformConfiguration {
  std::string appId;
  std::string appKey;
  std::string appSecret;
  std::string redirectUri;
  std::string authType;  // "both", "sso", "web"
};

enum class ShareContentType { Auto = 0, Text = 1, Image = 2, WebPage = 3 };

struct ShareContent {
  std::string text;
  std::vector<std::string> images;  // image names of the application or image URLs
  std::optional<std::string> url;
  std::string title;
  ShareContentType type = ShareContentType::Auto;
  bool clientShare = false;  // through the platform's installed application
};

enum class ShareState { Begin = 0, Success = 1, Fail = 2, Cancel = 3 };

struct SocialUser {
  std::string uid;
  std::string nickname;
  int gender = 0;  // as the platform reports it
  std::string iconUrl;
};

class SocialClient {
 public:
  using ImportHandler = std::function<std::optional<SocialConnector>(int platform)>;
  using ConfigurationHandler = std::function<std::optional<PlatformConfiguration>(int platform)>;
  using ShareHandler = std::function<void(ShareState state, std::optional<std::string> error)>;
  using UserHandler =
      std::function<void(ShareState state, std::optional<SocialUser> user, std::optional<std::string> error)>;

  virtual ~SocialClient() = default;
  static std::shared_ptr<SocialClient> shared();
  static std::shared_ptr<SocialClient> install(std::shared_ptr<SocialClient> client);

  // Each platform is first imported (which connector it needs) and then configured.
  virtual void registerApp(const std::string& appKey, const std::vector<int>& platforms,
                           ImportHandler onImport, ConfigurationHandler onConfiguration) = 0;
  // The answers come on the main queue.
  virtual void share(int platform, const ShareContent& content, ShareHandler onStateChanged) = 0;
  virtual void getUserInfo(int platform, UserHandler onStateChanged) = 0;
  virtual void cancelAuthorize(int platform) = 0;
  virtual bool hasAuthorized(int platform) const = 0;

  virtual bool isWeChatInstalled() const = 0;
  virtual bool isWeChatApiSupported() const = 0;
  virtual bool isQQInstalled() const = 0;
  virtual bool canShareInWeiboApp() const = 0;
};

class LocalSocialClient final : public SocialClient {
 public:
  void registerApp(const std::string& appKey, const std::vector<int>& platforms, ImportHandler onImport,
                   ConfigurationHandler onConfiguration) override;
  void share(int platform, const ShareContent& content, ShareHandler onStateChanged) override;
  void getUserInfo(int platform, UserHandler onStateChanged) override;
  void cancelAuthorize(int platform) override;
  bool hasAuthorized(int platform) const override;
  bool isWeChatInstalled() const override;
  bool isWeChatApiSupported() const override;
  bool isQQInstalled() const override;
  bool canShareInWeiboApp() const override;

  // The platform's family: kWechat for the WeChat targets, kQQ for QQ ones,
  // kSinaWeibo for Weibo, kUnknown otherwise.
  static int familyOf(int platform);

  // Scripting. Shares answer Success unless told otherwise; a platform whose
  // family was not registered and connected answers Fail.
  void setShareAnswer(ShareState state);
  void setUser(int platform, std::optional<SocialUser> user, ShareState state = ShareState::Success);
  void setInstalled(bool wechat, bool qq, bool weibo);

  std::optional<std::string> appKey() const;
  std::vector<int> registeredPlatforms() const;
  std::optional<SocialConnector> connector(int family) const;
  std::optional<PlatformConfiguration> configuration(int family) const;
  // Every share asked for, with its platform, oldest first.
  std::vector<std::pair<int, ShareContent>> shares() const;
  const CallRecord& record() const { return record_; }

 private:
  bool usable(int platform) const;

  mutable std::mutex mutex_;
  CallRecord record_;
  std::optional<std::string> appKey_;
  std::vector<int> platforms_;
  std::map<int, SocialConnector> connectors_;
  std::map<int, PlatformConfiguration> configurations_;
  std::vector<std::pair<int, ShareContent>> shares_;
  ShareState shareAnswer_ = ShareState::Success;
  std::map<int, std::pair<ShareState, std::optional<SocialUser>>> users_;
  std::set<int> authorized_;
  bool wechat_ = true;
  bool qq_ = true;
  bool weibo_ = true;
};

}  // namespace svc
