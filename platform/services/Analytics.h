#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/LocalClient.h"

// The usage-analytics service's client: started once with the app key and
// channel, then told which page is on screen and which named events happen.
namespace svc {

class AnalyticsClient {
 public:
  virtual ~AnalyticsClient() = default;
  static std::shared_ptr<AnalyticsClient> shared();
  static std::shared_ptr<AnalyticsClient> install(std::shared_ptr<AnalyticsClient> client);

  virtual void start(const std::string& appKey, const std::string& channelId, int reportPolicy) = 0;
  virtual void beginLogPageView(const std::string& page) = 0;
  virtual void endLogPageView(const std::string& page) = 0;
  virtual void event(const std::string& eventId) = 0;
  virtual void event(const std::string& eventId, const std::map<std::string, std::string>& attributes) = 0;
};

class LocalAnalyticsClient final : public AnalyticsClient {
 public:
  void start(const std::string& appKey, const std::string& channelId, int reportPolicy) override;
  void beginLogPageView(const std::string& page) override;
  void endLogPageView(const std::string& page) override;
  void event(const std::string& eventId) override;
  void event(const std::string& eventId, const std::map<std::string, std::string>& attributes) override;

  bool started() const;
  std::optional<std::string> appKey() const;
  // Event ids in the order they were sent.
  std::vector<std::string> events() const;
  // Pages begun and not yet ended, in the order begun.
  std::vector<std::string> openPages() const;
  const CallRecord& record() const { return record_; }

 private:
  mutable std::mutex mutex_;
  CallRecord record_;
  std::optional<std::string> appKey_;
  std::vector<std::string> events_;
  std::vector<std::string> openPages_;
};

}  // namespace svc
