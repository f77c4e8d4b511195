#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "framework/base/QParams.h"
#include "framework/model/AQBaseModel.h"

// What the pipeline writes request texts and reads replies with. A bag may
// hold another one under QCommConfig::SERIALIZE_FACTORY, as a
// std::shared_ptr<const IQSerializeFactory>.
class IQSerializeFactory {
 public:
  virtual ~IQSerializeFactory() = default;
  virtual std::string serialize(const AQBaseModel& model) const = 0;
  // Fills the given model from the text and returns it.
  virtual QModelPtr deserialize(std::string_view text, QModelPtr outputModel) const = 0;

  // The JSON factory, the default.
  static const std::shared_ptr<const IQSerializeFactory>& json();
};

// The configuration keys of the request pipeline, made on first use.
class QCommConfig {
 public:
  // std::string "UTF-8".
  static const QParamKey& CHARSET();
  // std::shared_ptr<const IQSerializeFactory>, the JSON factory.
  static const QParamKey& SERIALIZE_FACTORY();
  // std::int64_t 30.
  static const QParamKey& HEARTBEAT_INTERVAL();
  // std::int64_t 5: whole seconds, the most one request's exchange may take
  // from the moment it is sent, however steadily its reply trickles in.
  static const QParamKey& REQUEST_TIME_OUT();

  // What a bag holds under REQUEST_TIME_OUT (a whole number of seconds, or
  // its text); the key's default for anything else, or no bag.
  static std::chrono::milliseconds requestTimeOut(const QParams* bag);

  // The setting an application's manager stores under REQUEST_TIME_OUT: whole
  // seconds from 1 up; other values mean the default.
  static constexpr const char* kTimeOutSetting = "request.timeOut";
  static constexpr std::int64_t kDefaultTimeOutSeconds = 30;
  static std::int64_t timeOutSetting();
};
