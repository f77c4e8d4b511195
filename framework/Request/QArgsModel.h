#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/model/AQBaseModel.h"

// An action's arguments, or a reply's results: an ordered list of typed
// values that client and server match by position alone. Written and read as
// a JSON array.
//
// A null text or model keeps its position: it is written as JSON null, and a
// null element of a reply stays in its place, so every later value is read
// where the server put it. (A trailing null of a reply cannot be told from no
// element: the reader hands over no nulls, only the positions after them.)
class QArgsModel : public QBaseArrayModel {
 public:
  static std::shared_ptr<QArgsModel> create() { return std::make_shared<QArgsModel>(); }

  const char* className() const override { return "QArgsModel"; }

  void addInt(std::int64_t value);
  void addLong(std::int64_t value);
  void addFloat(float value);
  void addDouble(double value);
  void addBoolean(bool value);
  void addString(std::optional<std::string> value);
  void addModel(QModelPtr value);

  // Positions count from 0; at or past the end they raise std::out_of_range.
  // Numbers go through the boxed value's cast (QBaseValueCastException for a
  // kind it cannot give); a text, a model or a null reads as 0 / false.
  std::int64_t getInt(std::size_t index) const;
  std::int64_t getLong(std::size_t index) const;
  float getFloat(std::size_t index) const;
  double getDouble(std::size_t index) const;
  bool getBoolean(std::size_t index) const;
  // nullopt when the value is not a text.
  std::optional<std::string> getString(std::size_t index) const;
  // nullptr when the value is not a model.
  QModelPtr getModel(std::size_t index) const;
  // The model at the position copied into target (returned), or nullptr with
  // the target untouched when the value is not a model.
  QModelPtr getModel(std::size_t index, const QModelPtr& target) const;
  template <class T>
  std::shared_ptr<T> getModel(std::size_t index, std::shared_ptr<T> target) const {
    if (!getModel(index, QModelPtr(target))) return nullptr;
    return target;
  }

  bool has(std::size_t index) const { return index < mArgs.size(); }
  std::size_t size() const { return mArgs.size(); }

  // The arguments are this class's members: each position is one field.
  std::int64_t getMemberCount() const override { return static_cast<std::int64_t>(mArgs.size()); }
  void onObtainField(std::int64_t mark, IQFieldSetter& setter) const override;
  bool onAssignField(std::int64_t mark, const IQFieldGetter& getter) override;
  void onNullElement(std::int64_t index) override;
  QModelPtr convert(const QModelPtr& target) const override;

 private:
  const QObjectValue& at(std::size_t index) const { return mArgs.at(index); }

  std::vector<QObjectValue> mArgs;  // std::monostate: a null argument
};

// Appends arguments in order, one chained call each:
//   QArgsBuilder().addLong(5).addString("abc").addModel(record)
class QArgsBuilder {
 public:
  QArgsBuilder() : mArgsModel(QArgsModel::create()) {}
  // Appends to the given list itself, not to a copy.
  explicit QArgsBuilder(std::shared_ptr<QArgsModel> argsModel) : mArgsModel(std::move(argsModel)) {}

  const std::shared_ptr<QArgsModel>& getArgsModel() const { return mArgsModel; }

  QArgsBuilder& addInt(std::int64_t value) {
    mArgsModel->addInt(value);
    return *this;
  }
  QArgsBuilder& addLong(std::int64_t value) {
    mArgsModel->addLong(value);
    return *this;
  }
  QArgsBuilder& addFloat(float value) {
    mArgsModel->addFloat(value);
    return *this;
  }
  QArgsBuilder& addDouble(double value) {
    mArgsModel->addDouble(value);
    return *this;
  }
  QArgsBuilder& addBoolean(bool value) {
    mArgsModel->addBoolean(value);
    return *this;
  }
  QArgsBuilder& addString(std::optional<std::string> value) {
    mArgsModel->addString(std::move(value));
    return *this;
  }
  QArgsBuilder& addModel(QModelPtr value) {
    mArgsModel->addModel(std::move(value));
    return *this;
  }

 private:
  std::shared_ptr<QArgsModel> mArgsModel;
};
