#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "platform/services/LocalClient.h"

// Push notifications: the platform's registration and delivery, and the
// push service's client (registration with key and channel, the device
// token, alias and tags, the badge). Payloads are the notification's user
// information as JSON text; the application reads it with its own JSON reader.
namespace svc {

using PushPayload = std::string;

// Notification presentation types, as bits.
enum : int { kNotifyBadge = 1, kNotifySound = 2, kNotifyAlert = 4 };

struct PushNotification {
  PushPayload payload;
  bool remote = true;  // false: scheduled locally on the device
};

// What the push client hands on from the platform's notification centre.
class PushNotificationDelegate {
 public:
  virtual ~PushNotificationDelegate() = default;
  // A notification arriving while the application is in front; the
  // completion takes the presentation types.
  virtual void willPresentNotification(const PushNotification& notification,
                                       std::function<void(int types)> done) = 0;
  // The user answered a notification.
  virtual void didReceiveNotificationResponse(const PushNotification& notification,
                                              std::function<void()> done) = 0;
};

struct PushSetup {
  std::string appKey;
  std::string channel;
  bool production = true;
  std::optional<std::string> advertisingIdentifier;
};

class PushClient {
 public:
  static constexpr int kResultSuccess = 0;
  static constexpr int kResultTimeout = 6002;
  // Result code, the tags (none for an alias call) and the alias (none for a tags call).
  using TagsAliasCallback = std::function<void(int resultCode, std::optional<std::set<std::string>> tags,
                                               std::optional<std::string> alias)>;

  virtual ~PushClient() = default;
  static std::shared_ptr<PushClient> shared();
  static std::shared_ptr<PushClient> install(std::shared_ptr<PushClient> client);

  // Asks for the given notification types; the delegate is not retained.
  virtual void registerForRemoteNotifications(int types,
                                              std::weak_ptr<PushNotificationDelegate> delegate) = 0;
  virtual void setup(const PushSetup& setup) = 0;
  virtual void registerDeviceToken(const std::string& token) = 0;
  virtual void handleRemoteNotification(const PushPayload& payload) = 0;
  // The result callback comes on the main queue.
  virtual void setAlias(const std::string& alias, TagsAliasCallback callback) = 0;
  virtual void setTags(const std::set<std::string>& tags, TagsAliasCallback callback) = 0;
  virtual void setBadge(int badge) = 0;
  virtual void resetBadge() = 0;
};

// Records every call; tests script the result codes and deliver
// notifications through the registered delegate.
class LocalPushClient final : public PushClient {
 public:
  void registerForRemoteNotifications(int types, std::weak_ptr<PushNotificationDelegate> delegate) override;
  void setup(const PushSetup& setup) override;
  void registerDeviceToken(const std::string& token) override;
  void handleRemoteNotification(const PushPayload& payload) override;
  void setAlias(const std::string& alias, TagsAliasCallback callback) override;
  void setTags(const std::set<std::string>& tags, TagsAliasCallback callback) override;
  void setBadge(int badge) override;
  void resetBadge() override;

  // The result codes of the next alias and tags calls, in order; 0 once they run out.
  void scriptResultCodes(std::deque<int> codes);
  // A notification arrives in the foreground / is answered by the user: the
  // delegate hears of it on the main queue; returns false without a delegate.
  bool presentInForeground(const PushNotification& notification);
  bool answerNotification(const PushNotification& notification);
  // What the delegate's completions were given, oldest first.
  std::vector<int> presentationTypes() const;
  int completedResponses() const;

  std::optional<PushSetup> currentSetup() const;
  std::optional<std::string> deviceToken() const;
  std::optional<std::string> alias() const;  // as last accepted
  std::set<std::string> tags() const;
  int badge() const;
  const CallRecord& record() const { return record_; }

 private:
  int nextCode();
  std::shared_ptr<PushNotificationDelegate> delegate() const;

  mutable std::mutex mutex_;
  CallRecord record_;
  std::weak_ptr<PushNotificationDelegate> delegate_;
  std::optional<PushSetup> setup_;
  std::optional<std::string> token_;
  std::optional<std::string> alias_;
  std::set<std::string> tags_;
  int badge_ = 0;
  std::deque<int> codes_;
  std::shared_ptr<std::vector<int>> presented_ = std::make_shared<std::vector<int>>();
  std::shared_ptr<int> responses_ = std::make_shared<int>(0);
};

// The platform's side: asking for a device token, the icon badge, and
// remote notifications handed to the application with a fetch completion.
class RemoteNotifications {
 public:
  enum FetchResult : int { kNewData = 0, kNoData = 1, kFailed = 2 };
  using TokenHandler = std::function<void(const std::string& token)>;
  using FailureHandler = std::function<void(const std::string& error)>;
  using ReceiveHandler =
      std::function<void(const PushPayload& payload, std::function<void(int result)> done)>;

  virtual ~RemoteNotifications() = default;
  static std::shared_ptr<RemoteNotifications> shared();
  static std::shared_ptr<RemoteNotifications> install(std::shared_ptr<RemoteNotifications> notifications);

  // The token (or the failure) comes later on the main queue.
  virtual void registerForRemoteNotifications() = 0;
  virtual void setHandlers(TokenHandler token, FailureHandler failure, ReceiveHandler receive) = 0;
  virtual void setApplicationIconBadgeNumber(int badge) = 0;
  virtual int applicationIconBadgeNumber() const = 0;
};

class LocalRemoteNotifications final : public RemoteNotifications {
 public:
  void registerForRemoteNotifications() override;
  void setHandlers(TokenHandler token, FailureHandler failure, ReceiveHandler receive) override;
  void setApplicationIconBadgeNumber(int badge) override;
  int applicationIconBadgeNumber() const override;

  // The token the platform hands out (default a fixed test token), or a failure.
  void setDeviceToken(std::string token);
  void failRegistration(std::string error);
  // A remote notification arrives; the handler runs on the main queue.
  void deliverRemoteNotification(const PushPayload& payload);
  std::vector<int> fetchResults() const;
  const CallRecord& record() const { return record_; }

 private:
  mutable std::mutex mutex_;
  CallRecord record_;
  std::string token_ = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
  std::optional<std::string> failure_;
  std::shared_ptr<TokenHandler> onToken_;
  std::shared_ptr<FailureHandler> onFailure_;
  std::shared_ptr<ReceiveHandler> onReceive_;
  int badge_ = 0;
  std::shared_ptr<std::vector<int>> fetchResults_ = std::make_shared<std::vector<int>>();
};

}  // namespace svc
