#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/share/TqnSharing.h"
#include "models/community/AdviceMessagesSharing.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Settings.h"
#include "platform/services/SocialClient.h"

class RelaxArticleBase;
class ZoneSelfAnswer;

// The one entry for sharing to the five targets (QQ zone, QQ friend, Sina
// Weibo, WeChat timeline, WeChat friend). It loads the server's share
// configurations (14 of them and the user's share code), checks that the
// target's application is installed, builds the title, text, image and link
// of what is shared and hands them to the social client, which shares
// through the platform's own application.
//
// The configuration is taken whole or not at all, and asked for again for the
// stored user whenever a user logs in or out, so the share code is always the
// signed-in user's. Every query value of a link is percent-encoded ("/" kept).
// Main thread only; the thumbnail signing may answer on another thread and
// the share then continues on the main queue.
class TqnShareManager final : public TqnShareService, public std::enable_shared_from_this<TqnShareManager> {
 public:
  // Settings without a real value in the repository.
  static constexpr const char* kArticleServerSetting = "share.articleServer";
  static constexpr const char* kWechatAuthorizeServerSetting = "share.wechatAuthorizeServer";
  static constexpr const char* kActivityWechatAppIdSetting = "share.activityWechatAppId";

  static constexpr std::size_t kConfigCount = 14;
  static constexpr const char* kNoWechatText = "您的设备未安装微信";
  static constexpr const char* kNoQQText = "您的设备未安装QQ";
  static constexpr const char* kNoWeiboText = "您的设备未安装新浪微博";
  static constexpr const char* kActivityWechatText = "参与舟舟友谊永不翻船晒照活,获大奖.";
  static constexpr const char* kActivityVoteText = "我参与了友谊小船永不翻船晒照片活动，快来帮我投票吧~";
  static constexpr const char* kActivityTitle = "友谊的小船永不翻";
  static constexpr const char* kAppImage = "60*60";
  static constexpr std::size_t kRelaxTextLimit = 20;  // UTF-16 units

  // Index order of the configuration reply.
  enum Config : std::size_t {
    SHARE_WECHAT = 0,
    SHARE_TENCENT = 1,
    SHARE_WECHAT_WISH = 2,
    SHARE_TENCENT_WISH = 3,
    SHARE_WECHAT_QUESTION = 4,
    SHARE_TENCENT_QUESTION = 5,
    SHARE_TENCENT_BRAZEN = 6,
    SHARE_WECHAT_BRAZEN = 7,
    SHARE_TENCENT_INVITE = 8,
    SHARE_SINA_QUESTION = 9,
    SHARE_SINA = 10,
    SHARE_WECHAT_ANSWER = 11,
    SHARE_TENCENT_ANSWER = 12,
    SHARE_SINA_ANSWER = 13,
  };

  using StateCallback = std::function<void(svc::ShareState state)>;

  // The run's manager, made on first use (which asks for the configuration).
  static std::shared_ptr<TqnShareManager> shareManager();
  // A manager of its own (tests); it asks for the configuration as it is made.
  static std::shared_ptr<TqnShareManager> create();
  // Registers the three settings (harmless when registered).
  static void defineSettings(fnd::Settings& settings = fnd::Settings::shared());

  ~TqnShareManager() override;
  TqnShareManager(const TqnShareManager&) = delete;
  TqnShareManager& operator=(const TqnShareManager&) = delete;

  void shareConfigRequest() override;
  void shareApp(int type) override;
  void shareBookDetail(int type, std::int64_t bookId, const std::string& bookName);
  void shareBrazen(int type);
  void shareAnswer(int type, const std::shared_ptr<ZoneSelfAnswer>& answer) override;
  void shareAnswer(int type, std::int64_t bookId, const std::string& bookName, std::int64_t chapterId,
                   std::int64_t uploader, bool isUserAnswer);
  void shareActivity(int type, const std::string& webUrl, const std::string& text) override;
  // `kind`: "mix" or "tuglie". The caller hears the share state (not when the
  // share never started: no platform, not installed).
  void shareRelax(int type, const std::string& kind, const std::shared_ptr<RelaxArticleBase>& model,
                  StateCallback onStateChanged = {});
  // The community's call: `done` hears on the main queue whether the share
  // went through, once it ended (never when it did not start).
  void shareRelax(int type, const std::string& kind, const std::shared_ptr<RelaxArticleBase>& article,
                  std::function<void(bool shared)> done) override;

  // The single call into the social client. No text and no link are left out.
  void shareToPlatform(int platform, const std::string& title, const std::optional<std::string>& text,
                       const std::optional<std::string>& image, const std::optional<std::string>& url,
                       StateCallback onStateChanged);

  static int convertToPlatformTypeWithShareType(int type);
  static bool isTencentPlatform(int platform);
  static bool isWechatPlatform(int platform);
  static bool isSinaWeiboPlatform(int platform);
  // The family's installed check (its message on NO); NO for no family.
  bool checkPlatformSupport(int platform);
  bool checkWeChatSupport();
  bool checkQQSupport();
  bool checkXLSupport();

  std::optional<std::string> getShareCode() const { return shareCode_; }
  bool hasConfig() const { return hasConfig_; }
  std::shared_ptr<TqnShareInfo> configuration(Config index) const { return configs_[index]; }

  // Percent-encodes a query value: all but the unreserved characters and "/".
  static std::string escapeQueryValue(const std::string& text);
  // The first `limit` UTF-16 units of a text, never half a surrogate pair.
  static std::string prefixUtf16(const std::string& text, std::size_t limit);

 private:
  TqnShareManager();
  void observeLogin();
  void loginChanged();
  void shareWithConfig(int platform, const std::shared_ptr<TqnShareInfo>& info, const std::string& title,
                       const std::optional<std::string>& url, StateCallback onStateChanged = {});

  std::array<std::shared_ptr<TqnShareInfo>, kConfigCount> configs_{};
  std::optional<std::string> shareCode_;
  bool hasConfig_ = false;
  // Moves on with each login or logout: a reply asked for before is not kept.
  std::uint64_t generation_ = 0;
  std::weak_ptr<fnd::NotificationCenter> center_;
  fnd::NotificationCenter::Token observer_ = 0;
};
