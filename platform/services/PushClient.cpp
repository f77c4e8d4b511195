#include "platform/services/PushClient.h"

#include "platform/foundation/MainQueue.h"

namespace svc {
namespace {

std::string joined(const std::set<std::string>& items) {
  std::string text;
  for (const auto& item : items) text += (text.empty() ? "" : ",") + item;
  return text;
}

}  // namespace

std::shared_ptr<PushClient> PushClient::shared() {
  return ProcessInstance<PushClient, LocalPushClient>::get();
}

std::shared_ptr<PushClient> PushClient::install(std::shared_ptr<PushClient> client) {
  return ProcessInstance<PushClient, LocalPushClient>::install(std::move(client));
}

void LocalPushClient::registerForRemoteNotifications(int types,
                                                     std::weak_ptr<PushNotificationDelegate> delegate) {
  record_.add("registerForRemoteNotifications", {std::to_string(types)});
  std::lock_guard lock(mutex_);
  delegate_ = std::move(delegate);
}

void LocalPushClient::setup(const PushSetup& setup) {
  // The key is kept for the tests to read, never written into the record.
  record_.add("setup", {setup.channel, boolText(setup.production), setup.advertisingIdentifier.value_or("")});
  std::lock_guard lock(mutex_);
  setup_ = setup;
}

void LocalPushClient::registerDeviceToken(const std::string& token) {
  record_.add("registerDeviceToken", {token});
  std::lock_guard lock(mutex_);
  token_ = token;
}

void LocalPushClient::handleRemoteNotification(const PushPayload& payload) {
  record_.add("handleRemoteNotification", {payload});
}

int LocalPushClient::nextCode() {
  std::lock_guard lock(mutex_);
  if (codes_.empty()) return kResultSuccess;
  const int code = codes_.front();
  codes_.pop_front();
  return code;
}

void LocalPushClient::setAlias(const std::string& alias, TagsAliasCallback callback) {
  record_.add("setAlias", {alias});
  const int code = nextCode();
  if (code == kResultSuccess) {
    std::lock_guard lock(mutex_);
    alias_ = alias;
  }
  if (callback)
    fnd::postToMain([callback = std::move(callback), code, alias] { callback(code, std::nullopt, alias); });
}

void LocalPushClient::setTags(const std::set<std::string>& tags, TagsAliasCallback callback) {
  record_.add("setTags", {joined(tags)});
  const int code = nextCode();
  if (code == kResultSuccess) {
    std::lock_guard lock(mutex_);
    tags_ = tags;
  }
  if (callback)
    fnd::postToMain([callback = std::move(callback), code, tags] { callback(code, tags, std::nullopt); });
}

void LocalPushClient::setBadge(int badge) {
  record_.add("setBadge", {std::to_string(badge)});
  std::lock_guard lock(mutex_);
  badge_ = badge;
}

void LocalPushClient::resetBadge() {
  record_.add("resetBadge");
  std::lock_guard lock(mutex_);
  badge_ = 0;
}

void LocalPushClient::scriptResultCodes(std::deque<int> codes) {
  std::lock_guard lock(mutex_);
  codes_ = std::move(codes);
}

std::shared_ptr<PushNotificationDelegate> LocalPushClient::delegate() const {
  std::lock_guard lock(mutex_);
  return delegate_.lock();
}

bool LocalPushClient::presentInForeground(const PushNotification& notification) {
  auto target = delegate();
  if (!target) return false;
  fnd::postToMain([weak = std::weak_ptr(target), notification, presented = presented_] {
    if (auto alive = weak.lock()) {
      alive->willPresentNotification(notification, [presented](int types) { presented->push_back(types); });
    }
  });
  return true;
}

bool LocalPushClient::answerNotification(const PushNotification& notification) {
  auto target = delegate();
  if (!target) return false;
  fnd::postToMain([weak = std::weak_ptr(target), notification, responses = responses_] {
    if (auto alive = weak.lock())
      alive->didReceiveNotificationResponse(notification, [responses] { ++*responses; });
  });
  return true;
}

std::vector<int> LocalPushClient::presentationTypes() const { return *presented_; }

int LocalPushClient::completedResponses() const { return *responses_; }

std::optional<PushSetup> LocalPushClient::currentSetup() const {
  std::lock_guard lock(mutex_);
  return setup_;
}

std::optional<std::string> LocalPushClient::deviceToken() const {
  std::lock_guard lock(mutex_);
  return token_;
}

std::optional<std::string> LocalPushClient::alias() const {
  std::lock_guard lock(mutex_);
  return alias_;
}

std::set<std::string> LocalPushClient::tags() const {
  std::lock_guard lock(mutex_);
  return tags_;
}

int LocalPushClient::badge() const {
  std::lock_guard lock(mutex_);
  return badge_;
}

std::shared_ptr<RemoteNotifications> RemoteNotifications::shared() {
  return ProcessInstance<RemoteNotifications, LocalRemoteNotifications>::get();
}

std::shared_ptr<RemoteNotifications> RemoteNotifications::install(
    std::shared_ptr<RemoteNotifications> notifications) {
  return ProcessInstance<RemoteNotifications, LocalRemoteNotifications>::install(std::move(notifications));
}

void LocalRemoteNotifications::registerForRemoteNotifications() {
  record_.add("registerForRemoteNotifications");
  std::lock_guard lock(mutex_);
  if (failure_) {
    if (auto handler = onFailure_) fnd::postToMain([handler, error = *failure_] { (*handler)(error); });
  } else if (auto handler = onToken_) {
    fnd::postToMain([handler, token = token_] { (*handler)(token); });
  }
}

void LocalRemoteNotifications::setHandlers(TokenHandler token, FailureHandler failure,
                                           ReceiveHandler receive) {
  std::lock_guard lock(mutex_);
  onToken_ = token ? std::make_shared<TokenHandler>(std::move(token)) : nullptr;
  onFailure_ = failure ? std::make_shared<FailureHandler>(std::move(failure)) : nullptr;
  onReceive_ = receive ? std::make_shared<ReceiveHandler>(std::move(receive)) : nullptr;
}

void LocalRemoteNotifications::setApplicationIconBadgeNumber(int badge) {
  record_.add("setApplicationIconBadgeNumber", {std::to_string(badge)});
  std::lock_guard lock(mutex_);
  badge_ = badge;
}

int LocalRemoteNotifications::applicationIconBadgeNumber() const {
  std::lock_guard lock(mutex_);
  return badge_;
}

void LocalRemoteNotifications::setDeviceToken(std::string token) {
  std::lock_guard lock(mutex_);
  token_ = std::move(token);
  failure_.reset();
}

void LocalRemoteNotifications::failRegistration(std::string error) {
  std::lock_guard lock(mutex_);
  failure_ = std::move(error);
}

void LocalRemoteNotifications::deliverRemoteNotification(const PushPayload& payload) {
  std::lock_guard lock(mutex_);
  if (auto handler = onReceive_) {
    fnd::postToMain([handler, payload, results = fetchResults_] {
      (*handler)(payload, [results](int result) { results->push_back(result); });
    });
  }
}

std::vector<int> LocalRemoteNotifications::fetchResults() const { return *fetchResults_; }

}  // namespace svc
