#include "platform/services/Analytics.h"

#include <algorithm>

namespace svc {

std::shared_ptr<AnalyticsClient> AnalyticsClient::shared() {
  return ProcessInstance<AnalyticsClient, LocalAnalyticsClient>::get();
}

std::shared_ptr<AnalyticsClient> AnalyticsClient::install(std::shared_ptr<AnalyticsClient> client) {
  return ProcessInstance<AnalyticsClient, LocalAnalyticsClient>::install(std::move(client));
}

void LocalAnalyticsClient::start(const std::string& appKey, const std::string& channelId, int reportPolicy) {
  record_.add("start", {channelId, std::to_string(reportPolicy)});  // the key stays out of the record
  std::lock_guard lock(mutex_);
  appKey_ = appKey;
}

void LocalAnalyticsClient::beginLogPageView(const std::string& page) {
  record_.add("beginLogPageView", {page});
  std::lock_guard lock(mutex_);
  openPages_.push_back(page);
}

void LocalAnalyticsClient::endLogPageView(const std::string& page) {
  record_.add("endLogPageView", {page});
  std::lock_guard lock(mutex_);
  if (auto it = std::find(openPages_.rbegin(), openPages_.rend(), page); it != openPages_.rend()) {
    openPages_.erase(std::next(it).base());
  }
}

void LocalAnalyticsClient::event(const std::string& eventId) {
  record_.add("event", {eventId});
  std::lock_guard lock(mutex_);
  events_.push_back(eventId);
}

void LocalAnalyticsClient::event(const std::string& eventId,
                                 const std::map<std::string, std::string>& attributes) {
  std::vector<std::string> arguments{eventId};
  for (const auto& [key, value] : attributes) arguments.push_back(key + "=" + value);
  record_.add("event", std::move(arguments));
  std::lock_guard lock(mutex_);
  events_.push_back(eventId);
}

bool LocalAnalyticsClient::started() const {
  std::lock_guard lock(mutex_);
  return appKey_.has_value();
}

std::optional<std::string> LocalAnalyticsClient::appKey() const {
  std::lock_guard lock(mutex_);
  return appKey_;
}

std::vector<std::string> LocalAnalyticsClient::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

std::vector<std::string> LocalAnalyticsClient::openPages() const {
  std::lock_guard lock(mutex_);
  return openPages_;
}

}  // namespace svc
