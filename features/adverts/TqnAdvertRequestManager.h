#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "features/adverts/TqnAdvertModel.h"
#include "platform/net/HttpSession.h"

// The body of one display or click log of an own advert. The user, the
// version and the device are read when the object is made.
class TqnAdvertRequestParam {
 public:
  TqnAdvertRequestParam();

  std::int64_t positionId = 0;
  std::int64_t advertiseId = 0;
  // 1: shown; else the advert's own operation type (a tap).
  std::uint64_t operationType = 0;

  std::int64_t userId() const { return userId_; }  // -1 when nobody is logged in
  std::int64_t appType() const { return 3; }
  const std::string& version() const { return version_; }
  const std::string& device() const { return device_; }

  // "positionId=..&advertiseId=..&operationType=..&userId=..&appType=3&version=..",
  // then "&device=.." when there is one; values percent-encoded.
  std::string requestBodyStr() const;

 private:
  std::int64_t userId_ = -1;
  std::string version_;
  std::string device_;
};

// The client of the own advert server: fetch the adverts of a position,
// report a failed fetch, log a display or a click. Each is a form POST to
// `host` plus the action; only the JSON reply decides the outcome, and every
// callback runs on the main queue. Requests may overlap freely. Any thread.
class TqnAdvertRequestManager {
 public:
  static constexpr const char* kFetchAction = "getCurrentADByPosition.do";
  static constexpr const char* kErrorAction = "advertiseErrorGetter.do";
  static constexpr const char* kLogAction = "advertiseClickLog.do";
  static constexpr const char* kPath = "/tindrel_advertise/advertise/";
  // The time-out of every request, in milliseconds.
  static constexpr const char* kTimeoutSetting = "advert.ownServerTimeoutMs";
  static constexpr int kDefaultTimeoutMs = 5000;

  static constexpr const char* kSessionErrorText = "广告拉取session请求错误";
  static constexpr const char* kNoDataText = "广告拉取成功 数据错误";
  static constexpr const char* kLogSessionErrorText = "KP广告统计session请求错误";

  // A transport failure: what the session reported.
  struct TransportError {
    net::HttpSessionError kind = net::HttpSessionError::Transfer;
    std::string text;
  };
  using Adverts = std::vector<std::shared_ptr<TqnAdvertModel>>;
  using Success = std::function<void(Adverts)>;
  // (the transport error or none, the reply's error code or none, a message or none)
  using Failure = std::function<void(std::optional<TransportError>, std::optional<std::string> code,
                                     std::optional<std::string> message)>;

  // The process's client, made once; its host is fixed then from the
  // settings (server.advert and the transport flag).
  static std::shared_ptr<TqnAdvertRequestManager> shareManager();
  // Swaps the process's client (tests); returns the previous one.
  static std::shared_ptr<TqnAdvertRequestManager> install(std::shared_ptr<TqnAdvertRequestManager> manager);

  // "https://" and ":446" unless plain HTTP is allowed (a base that names
  // its port keeps it), then the path.
  static std::string hostForBase(const std::string& base, bool allowsArbitraryLoads);

  // `session` null: the process's session.
  explicit TqnAdvertRequestManager(std::string host, net::HttpSession* session = nullptr);

  void advertRequestWithPositionType(std::uint64_t positionType, int advertCount, Success successedBlock,
                                     Failure failedBlock);
  void advertRequestErrorStatisticsWithPositionType(std::uint64_t positionType);
  void advertStatistics(const TqnAdvertRequestParam& param);
  void advertStatistics(const TqnAdvertRequestParam& param, std::function<void()> successedBlock,
                        Failure failedBlock);
  // Runs the prepared request on the session; the completion runs on the
  // session's completion thread.
  void requestAuth(net::HttpRequest request, net::HttpCompletion completionHandler);

  std::string host() const;
  void setHost(std::string host);

 private:
  net::HttpRequest post(const std::string& action, std::string body) const;

  mutable std::mutex mutex_;
  std::string host_;
  net::HttpSession* session_;
};
