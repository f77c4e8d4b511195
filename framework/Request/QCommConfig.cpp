/*
 * Builds the pipeline's configuration keys with their defaults and turns timeout values into a
 * usable duration. The keys are function-local statics, so the first call constructs a key and
 * later calls return that same object. timeOutSetting reads the application's setting as seconds,
 * while requestTimeOut reads a configuration bag and yields milliseconds. Both send text through
 * wholeSeconds, so the same text is accepted or refused in either place.
 */
#include "framework/Request/QCommConfig.h"

#include <algorithm>
#include <any>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

#include "framework/base/QLog.h"
#include "framework/model/QJSONDeserializer.h"
#include "platform/foundation/Settings.h"

namespace {
class JsonFactory final : public IQSerializeFactory {
 public:
  std::string serialize(const AQBaseModel& model) const override {
    return QJSONSerializeFactory::getInstance().serialize(model);
  }
  QModelPtr deserialize(std::string_view text, QModelPtr outputModel) const override {
    return QJSONSerializeFactory::getInstance().deserialize(text, std::move(outputModel));
  }
};
}  // namespace

const std::shared_ptr<const IQSerializeFactory>& IQSerializeFactory::json() {
  static const std::shared_ptr<const IQSerializeFactory> factory = std::make_shared<JsonFactory>();
  return factory;
}

const QParamKey& QCommConfig::CHARSET() {
  static const QParamKey key(std::string("UTF-8"));
  return key;
}

const QParamKey& QCommConfig::SERIALIZE_FACTORY() {
  static const QParamKey key(IQSerializeFactory::json());
  return key;
}

const QParamKey& QCommConfig::HEARTBEAT_INTERVAL() {
  static const QParamKey key(std::int64_t{30});
  return key;
}

const QParamKey& QCommConfig::REQUEST_TIME_OUT() {
  static const QParamKey key(std::int64_t{5});
  return key;
}

namespace {
// The whole text must be the number: "30s" parses as 30 but stops before the s, so the result is
// empty, as it is for "0", " 5" or a number beyond 64 bits.
std::optional<std::int64_t> wholeSeconds(const std::string& text) {
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 1) return std::nullopt;
  return value;
}
}  // namespace

std::chrono::milliseconds QCommConfig::requestTimeOut(const QParams* bag) {
  const QParamKey& key = REQUEST_TIME_OUT();
  // This form of any_cast throws on a type mismatch, so the key's default must stay a
  // std::int64_t.
  std::int64_t seconds = std::any_cast<std::int64_t>(key.getDefaultParam());
  if (bag) {
    const std::any& value = bag->get(key);
    // The pointer form yields null on a mismatch, so an int in the bag is ignored. A stored 0
    // fails both branches and leaves the default of 5.
    if (const auto* number = std::any_cast<std::int64_t>(&value); number && *number >= 1) {
      seconds = *number;
    } else if (const auto* text = std::any_cast<std::string>(&value)) {
      if (const auto parsed = wholeSeconds(*text)) seconds = *parsed;
    }
  }
  // Far beyond any real wait, and still within what milliseconds can count.
  constexpr std::int64_t kLongest = std::int64_t{1} << 40;
  // The cap of 2^40 seconds is about 1.1e15 ms; the largest 64-bit count of seconds would overflow
  // when multiplied by 1000.
  return std::chrono::seconds(std::min(seconds, kLongest));
}

// Falls back to 30, not to the 5 that requestTimeOut uses when a bag has no usable value.
std::int64_t QCommConfig::timeOutSetting() {
  fnd::Settings& settings = fnd::Settings::shared();
  settings.define(kTimeOutSetting, std::to_string(kDefaultTimeOutSeconds));
  if (const auto seconds = wholeSeconds(settings.value(kTimeOutSetting))) return *seconds;
  qlog::write(std::string(kTimeOutSetting) + " is not a whole number of seconds from 1 up; " +
              std::to_string(kDefaultTimeOutSeconds) + " is used");
  return kDefaultTimeOutSeconds;
}
