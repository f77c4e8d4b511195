#pragma once

#include <string>

#include "framework/model/AQBaseModel.h"

// Writes models as JSON through their field protocol. A writer serves one
// call: its text only grows.
class AQSerializer : public AQField, public IQFieldSetter {
 public:
  AQSerializer() = default;
  virtual ~AQSerializer() = default;

  const std::string& getBuilder() const { return mBuilder; }

  virtual std::string serialize(const AQBaseModel& model);
  virtual std::string serialize(const AQBaseModel& model, const QFieldSelection& fields);
  // As serialize, for a writer that serves this one call: the text is moved
  // out, not copied, and the writer is left empty.
  std::string serializeOnce(const AQBaseModel& model);

  void setIntValue(bool has, std::string_view key, std::int64_t value) override;
  void setLongValue(bool has, std::string_view key, std::int64_t value) override;
  void setFloatValue(bool has, std::string_view key, float value) override;
  void setDoubleValue(bool has, std::string_view key, double value) override;
  void setBooleanValue(bool has, std::string_view key, bool value) override;
  void setBaseValue(std::string_view key, const QBaseValue& value) override;
  void setStringValue(std::string_view key, const std::string* value) override;
  void setModelValue(std::string_view key, const QModelPtr& value) override;
  void setObjectValue(std::string_view key, const QObjectValue& value) override;

  void setIntValue(std::int64_t value) override;
  void setLongValue(std::int64_t value) override;
  void setFloatValue(float value) override;
  void setDoubleValue(double value) override;
  void setBooleanValue(bool value) override;
  void setBaseValue(const QBaseValue& value) override;
  void setStringValue(const std::string* value) override;
  void setModelValue(const QModelPtr& value) override;
  void setObjectValue(const QObjectValue& value) override;
  void setNullValue() override;

 protected:
  void putKey(std::string_view key);
  void putString(std::string_view text);
  void putLast();
  void putEnd(const AQBaseModel& model);
  // Writes one nested model, with the waiting selection when there is one.
  void putModel(const AQBaseModel& model);
  // Whether a member's value is replaced by a mask (secrets in descriptions).
  virtual bool masksKey(std::string_view key) const;
  virtual void putPrefix(const AQBaseModel& model);

  std::string mBuilder;
  char mLast = 0;
  const QFieldSelection* mChildModelFields = nullptr;

 private:
  void walk(const AQBaseModel& model);
  void walk(const AQBaseModel& model, const QFieldSelection& fields);
  void putDoubleText(double value);
  void putMasked();
  bool mMaskNext = false;
};

// The JSON writer.
class QJSONSerializer final : public AQSerializer {};

// The describing writer behind every model's description: each model is
// preceded by its class name and ":", and the values of secret members
// ("password", "master_secret") are masked. Not JSON; never read back.
class QToStringSerializer final : public AQSerializer {
 protected:
  void putPrefix(const AQBaseModel& model) override;
  bool masksKey(std::string_view key) const override;
};
