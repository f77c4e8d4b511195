#pragma once

#include <memory>
#include <vector>

#include "framework/model/AQBaseModel.h"

// The base of every typed list: an ordered list of item models. Each list
// class makes its items with createItemModel.
class AQListModel : public QBaseArrayModel {
 public:
  using Items = std::vector<QModelPtr>;

  const char* className() const override { return "AQListModel"; }
  QModelPtr createModel(bool isIndexMark, std::int64_t mark, bool isObject) override;
  void onObtainField(std::int64_t mark, IQFieldSetter& setter) const override;
  bool onAssignField(std::int64_t mark, const IQFieldGetter& getter) override;
  bool onReadField(std::int64_t mark, bool isIndexMark, QFieldGetter& getter) override;
  std::int64_t getMemberCount() const override { return static_cast<std::int64_t>(mValues.size()); }
  QModelPtr convert(const QModelPtr& target) const override;

  // A new empty item of the list's item class (nullptr here).
  virtual QModelPtr createItemModel() const { return nullptr; }

  // Removes the items one by one from the last to the first.
  void removeAll();
  // Item operations. A null item raises std::invalid_argument; positions
  // out of range raise std::out_of_range.
  void add(QModelPtr item);
  void insert(std::size_t index, QModelPtr item);
  void addAll(const AQListModel& other);
  void insertAll(std::size_t index, const AQListModel& other);
  void removeWithIndex(std::size_t index);
  // Removes every occurrence of that very item.
  void removeWithItem(const QModelPtr& item);
  const QModelPtr& get(std::size_t index) const { return mValues.at(index); }
  std::size_t size() const { return mValues.size(); }

  // The item list itself, not a copy.
  Items& getValues() { return mValues; }
  const Items& getValues() const { return mValues; }
  void setValues(Items values) { mValues = std::move(values); }

  Items::const_iterator begin() const { return mValues.begin(); }
  Items::const_iterator end() const { return mValues.end(); }

  // The item at a position as T, or nullptr when it is of another class.
  template <class T>
  std::shared_ptr<T> getAs(std::size_t index) const {
    return std::dynamic_pointer_cast<T>(mValues.at(index));
  }

 private:
  Items mValues;
};
