#pragma once

#include "framework/db/QDBProcessor.h"
#include "framework/model/AQBaseModel.h"

// Reads result columns into a model's selected fields, in selection order
// (a nested selection takes the columns that follow for the nested model).
// An object model takes the first row; a list takes one new item per row.
// Only declared fields can be read: a field the model would keep raises
// QDBException, as do the getter operations a row cannot answer. An SQL NULL
// leaves its field absent.
class QDBModelGetter final : public AQField, public IQFieldGetter, public IQDBQueryReader {
 public:
  QDBModelGetter(QModelPtr model, QFieldSelection fields)
      : mModel(std::move(model)), mFields(std::move(fields)) {}

  void moveFirst() { mIndex = 0; }
  void moveNext() { ++mIndex; }
  void assignModel(const QModelPtr& model, const QFieldSelection& fields);
  bool read(std::int64_t row, QSQLiteCursor& cursor) override;

  std::int64_t getIntValue() const override { return mCursor->getInt(mIndex); }
  std::int64_t getLongValue() const override { return mCursor->getLong(mIndex); }
  float getFloatValue() const override { return mCursor->getFloat(mIndex); }
  double getDoubleValue() const override { return mCursor->getDouble(mIndex); }
  bool getBooleanValue() const override { return mCursor->getInt(mIndex) != 0; }
  const std::string* getStringValue() const override;
  const QModelPtr& getModelValue() const override { return mChildModel; }
  bool isModelValue() const override { return mChildModel != nullptr; }

  QObjectValue getObjectValue() const override { unsupported(); }
  const QBaseValue* getBaseValue() const override { unsupported(); }
  bool isBaseValue() const override { unsupported(); }
  bool isStringValue() const override { unsupported(); }

 private:
  [[noreturn]] static void unsupported() { throw QDBException("QDBModelGetter不支持该方法"); }

  QModelPtr mModel;
  QFieldSelection mFields;
  QSQLiteCursor* mCursor = nullptr;
  int mIndex = 0;
  QModelPtr mChildModel;
  mutable std::optional<std::string> mText;
};
