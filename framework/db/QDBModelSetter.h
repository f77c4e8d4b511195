#pragma once

#include "framework/db/QSQLiteDatabase.h"
#include "framework/model/AQBaseModel.h"

// Collects statement arguments from a model's selected fields, in selection
// order; a nested selection after a field names the nested model's fields.
// An absent field binds NULL, never its stored 0, and every selected field
// takes its place (NULLs for a missing nested model), so no argument after
// it can move.
class QDBModelSetter final : public AQField, public IQFieldSetter {
 public:
  static QDBArgs fillArgs(const AQBaseModel& model, const QFieldSelection& fields, const QDBArgs& args) {
    return QDBModelSetter().fill(model, fields, args);
  }
  QDBArgs fill(const AQBaseModel& model, const QFieldSelection& fields, const QDBArgs& args);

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

 private:
  void walk(const AQBaseModel& model, const QFieldSelection& fields);
  void append(QDBArg arg);

  QDBArgs mArgs;
  const QFieldSelection* mChildModelFields = nullptr;
  bool mAnswered = false;
};
