#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

// Insertion-ordered map from key text to values. V is a nullable handle
// (a shared_ptr): a null value removes its key, so only real values are kept.
template <class V>
class QListMap {
 public:
  void putKey(const std::string& key, V value) {
    if (!value) {
      removeWithKey(key);
      return;
    }
    auto [it, inserted] = mTable.try_emplace(key, std::move(value));
    if (inserted) {
      mKeys.push_back(key);
    } else {
      it->second = std::move(value);
    }
  }

  V getWithKey(const std::string& key) const {
    const auto it = mTable.find(key);
    return it == mTable.end() ? V{} : it->second;
  }

  // Positions must be below count().
  const V& getWithIndex(std::size_t index) const { return mTable.at(mKeys.at(index)); }
  const std::string& getKeyWithIndex(std::size_t index) const { return mKeys.at(index); }

  bool hasKey(const std::string& key) const { return mTable.count(key) != 0; }
  const std::vector<std::string>& getKeys() const { return mKeys; }
  const std::unordered_map<std::string, V>& getKeyValues() const { return mTable; }

  void removeWithKey(const std::string& key) {
    if (mTable.erase(key) != 0) mKeys.erase(std::find(mKeys.begin(), mKeys.end(), key));
  }

  void clear() {
    mKeys.clear();
    mTable.clear();
  }

  std::size_t count() const { return mKeys.size(); }

  // "{key = value; ...}" in key order; values describe themselves.
  std::string description() const {
    std::string out = "{";
    for (const auto& key : mKeys) {
      out += key;
      out += " = ";
      out += mTable.at(key)->description();
      out += "; ";
    }
    out += "}";
    return out;
  }

 private:
  std::vector<std::string> mKeys;
  std::unordered_map<std::string, V> mTable;
};
