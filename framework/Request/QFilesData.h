#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/base/QListMap.h"
#include "framework/base/QUtil.h"
#include "framework/model/AQBaseModel.h"

class QFileData;

// The files of a request: form key -> QFileData, in insertion order. Each
// entry is one member of the JSON object, under its key; reading makes every
// member an entry.
class QFilesData : public QBaseObjectModel {
 public:
  using Map = QListMap<std::shared_ptr<QFileData>>;

  QFilesData() : mMap(std::make_shared<Map>()) {}

  const char* className() const override { return "QFilesData"; }
  QModelPtr createModel(bool isIndexMark, std::int64_t mark, bool isObject) override;
  void onObtainField(std::int64_t mark, IQFieldSetter& setter) const override;
  bool onAssignField(std::int64_t mark, const IQFieldGetter& getter) override;
  // The target shares this set's entries.
  QModelPtr convert(const QModelPtr& target) const override;
  std::int64_t getMemberCount() const override { return static_cast<std::int64_t>(mMap->count()); }

  std::shared_ptr<QFileData> getWithKey(const std::string& key) const { return mMap->getWithKey(key); }
  const std::shared_ptr<QFileData>& getWithIndex(std::size_t index) const {
    return mMap->getWithIndex(index);
  }
  bool hasKey(const std::string& key) const { return mMap->hasKey(key); }

  // Replaces an entry under the same key, which keeps its first place. A
  // null entry adds nothing.
  QFilesData& addKey(const std::string& key, std::shared_ptr<QFileData> fileData);
  // An entry for the file, its length taken now; the bytes are read when the
  // request is sent. No file adds nothing.
  QFilesData& addKey(const std::string& key, const std::optional<QFile>& file);
  // A path would collide with the QFile form, hence the longer name.
  QFilesData& addKeyPath(const std::string& key, const std::optional<std::string>& path);

  // The keys, in insertion order.
  const std::vector<std::string>& getKeys() const { return mMap->getKeys(); }
  std::vector<std::string>::const_iterator begin() const { return getKeys().begin(); }
  std::vector<std::string>::const_iterator end() const { return getKeys().end(); }

  // The file handle of an entry: on the sending side only, never written or
  // copied by convert.
  static const QFile* getFile(const QFileData& fileData);
  static void setFile(QFileData& fileData, QFile file);

 private:
  std::shared_ptr<Map> mMap;
};

#include "framework/Request/Envelopes.h"
