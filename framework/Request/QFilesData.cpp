/*
 * Keeps a request's files by form key and presents them to the model framework as members of one
 * object. onObtainField supplies entries for writing and onAssignField stores those that are read.
 * The local file behind an entry is held as an extension of its QFileData, which setFile fills and
 * getFile looks up.
 */
#include "framework/Request/QFilesData.h"

#include "framework/base/QUtil.h"

namespace {
// Attached to a QFileData as an extension, so the generated record stays
// the wire form only.
struct QFileHandle {
  std::optional<QFile> file;
};
}  // namespace

QModelPtr QFilesData::createModel(bool, std::int64_t, bool) { return std::make_shared<QFileData>(); }

void QFilesData::onObtainField(std::int64_t mark, IQFieldSetter& setter) const {
  if (setter.isIndexMark()) {
    // With two entries only marks 0 and 1 are answered; for others the setter is left untouched.
    if (mark < 0 || mark >= getMemberCount()) return;
    const auto index = static_cast<std::size_t>(mark);
    setter.setModelValue(mMap->getKeyWithIndex(index), mMap->getWithIndex(index));
    return;
  }
  // A mark that is not an index is a key's hash code. If two keys share a hash, the one inserted
  // first is found.
  for (const std::string& key : mMap->getKeys()) {
    if (QStringUtil::getHashCode(key) == mark) {
      setter.setModelValue(key, mMap->getWithKey(key));
      return;
    }
  }
}

bool QFilesData::onAssignField(std::int64_t, const IQFieldGetter& getter) {
  const std::string* key = getter.getSMark();
  const QModelPtr& model = getter.getModelValue();
  // Only an object under a key can be an entry; nothing else is kept.
  if (!key || !model) return true;
  // A model of another class is converted into a new QFileData, so the map holds that one type.
  auto entry = std::dynamic_pointer_cast<QFileData>(model);
  if (!entry) {
    entry = std::make_shared<QFileData>();
    model->convert(entry);
  }
  mMap->putKey(*key, std::move(entry));
  return true;
}

QModelPtr QFilesData::convert(const QModelPtr& target) const {
  if (target.get() == this) return target;
  // The map pointer itself is shared: the target loses its former entries, and a later addKey on
  // either set shows in both.
  if (auto* files = dynamic_cast<QFilesData*>(target.get())) files->mMap = mMap;
  return QBaseObjectModel::convert(target);
}

QFilesData& QFilesData::addKey(const std::string& key, std::shared_ptr<QFileData> fileData) {
  if (fileData) mMap->putKey(key, std::move(fileData));
  return *this;
}

QFilesData& QFilesData::addKey(const std::string& key, const std::optional<QFile>& file) {
  if (!file) return *this;
  auto entry = std::make_shared<QFileData>();
  entry->setLength(file->length());
  setFile(*entry, *file);
  return addKey(key, std::move(entry));
}

QFilesData& QFilesData::addKeyPath(const std::string& key, const std::optional<std::string>& path) {
  if (!path) return *this;
  return addKey(key, std::optional<QFile>(QFile(*path)));
}

// Null when no file was attached, as with an entry read from JSON. The pointer leads into the
// entry's extension, so it must not outlive it.
const QFile* QFilesData::getFile(const QFileData& fileData) {
  const QFileHandle* handle = fileData.findExtension<QFileHandle>();
  return handle && handle->file ? &*handle->file : nullptr;
}

void QFilesData::setFile(QFileData& fileData, QFile file) {
  fileData.extension<QFileHandle>().file = std::move(file);
}
