#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/Request/QArgsModel.h"
#include "framework/base/QListMap.h"
#include "framework/model/AQBaseModel.h"

class QArrayModel;

// A free JSON object: every member it receives is kept in a map by its key
// text, in the order each key was first stored, and read back by key with
// typed accessors. Nested objects and arrays become free models too.
class QObjectModel : public QBaseObjectModel {
 public:
  using Entries = QListMap<std::shared_ptr<QFieldGetter>>;

  const char* className() const override { return "QObjectModel"; }
  QModelPtr createModel(bool isIndexMark, std::int64_t mark, bool isObject) override;
  void onObtainField(std::int64_t mark, IQFieldSetter& setter) const override;
  // Takes every field: a later value under a key replaces the earlier one in its place.
  bool onAssignField(std::int64_t mark, const IQFieldGetter& getter) override;
  std::int64_t getMemberCount() const override { return static_cast<std::int64_t>(mKeyValues->count()); }
  // Into another free object: both then share one map. Into any other model:
  // every member by its key's mark, so a record takes the fields it declares.
  QModelPtr convert(const QModelPtr& target) const override;

  std::shared_ptr<QObjectModel> getObjectModel(const std::string& key) const;
  std::shared_ptr<QArrayModel> getArrayModel(const std::string& key) const;
  // The stored value as QFieldGetter gives it; an absent key gives 0, false or nullopt.
  std::int64_t getInt(const std::string& key) const;
  std::int64_t getLong(const std::string& key) const;
  float getFloat(const std::string& key) const;
  double getDouble(const std::string& key) const;
  bool getBoolean(const std::string& key) const;
  std::optional<std::string> getString(const std::string& key) const;

  void putKey(const std::string& key, QObjectValue value);
  void putKeyIntValue(const std::string& key, std::int64_t value) { putKey(key, QBaseValue::packInt(value)); }
  void putKeyLongValue(const std::string& key, std::int64_t value) {
    putKey(key, QBaseValue::packLong(value));
  }
  void putKeyFloatValue(const std::string& key, float value) { putKey(key, QBaseValue::packFloat(value)); }
  void putKeyDoubleValue(const std::string& key, double value) { putKey(key, QBaseValue::packDouble(value)); }
  void putKeyBooleanValue(const std::string& key, bool value) { putKey(key, QBaseValue::packBoolean(value)); }

  bool hasKey(const std::string& key) const { return mKeyValues->hasKey(key); }
  const std::vector<std::string>& getKeys() const { return mKeyValues->getKeys(); }

 private:
  std::shared_ptr<QFieldGetter> find(const std::string& key) const { return mKeyValues->getWithKey(key); }

  std::shared_ptr<Entries> mKeyValues = std::make_shared<Entries>();
};

// A free JSON array: an argument list whose nested values are free models.
class QArrayModel : public QArgsModel {
 public:
  const char* className() const override { return "QArrayModel"; }
  QModelPtr createModel(bool isIndexMark, std::int64_t mark, bool isObject) override;

  // Only free models go in and come out: use the typed adds and gets below.
  void addModel(QModelPtr) {}
  QModelPtr getModel(std::size_t, const QModelPtr&) const { return nullptr; }
  template <class T>
  std::shared_ptr<T> getModel(std::size_t, std::shared_ptr<T>) const {
    return nullptr;
  }

  void addObjectModel(std::shared_ptr<QObjectModel> model) { QArgsModel::addModel(std::move(model)); }
  void addArrayModel(std::shared_ptr<QArrayModel> model) { QArgsModel::addModel(std::move(model)); }
  // Null when the position holds no model of that sort; past the end raises std::out_of_range.
  std::shared_ptr<QObjectModel> getObjectModel(std::size_t index) const {
    return std::dynamic_pointer_cast<QObjectModel>(QArgsModel::getModel(index));
  }
  std::shared_ptr<QArrayModel> getArrayModel(std::size_t index) const {
    return std::dynamic_pointer_cast<QArrayModel>(QArgsModel::getModel(index));
  }
};
