#pragma once

#include <any>
#include <memory>
#include <unordered_map>

// A configuration key with a default value. Keys are compared by identity:
// a bag finds a value only under the very key object it was stored with, so
// keys are made once (as shared constants) and passed by reference.
class QParamKey {
 public:
  explicit QParamKey(std::any defaultParam = {}) : mDefault(std::move(defaultParam)) {}
  QParamKey(const QParamKey&) = delete;
  QParamKey& operator=(const QParamKey&) = delete;

  const std::any& getDefaultParam() const { return mDefault; }

 private:
  std::any mDefault;
};

// A configuration bag: values by key, falling back to each key's default.
class QParams {
 public:
  QParams() = default;

  // The stored value, or the key's default (an empty any when it has none).
  const std::any& get(const QParamKey& key) const {
    const auto it = mValues.find(&key);
    return it == mValues.end() ? key.getDefaultParam() : it->second;
  }

  // The value as T, or nullptr when the value is absent or of another type.
  template <class T>
  const T* getAs(const QParamKey& key) const {
    return std::any_cast<T>(&get(key));
  }

  QParams& set(const QParamKey& key, std::any value) {
    mValues[&key] = std::move(value);
    return *this;
  }

 private:
  std::unordered_map<const QParamKey*, std::any> mValues;
};
