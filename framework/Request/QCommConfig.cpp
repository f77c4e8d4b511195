#include "framework/Request/QCommConfig.h"

#include <cstdint>

#include "framework/model/QJSONDeserializer.h"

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
