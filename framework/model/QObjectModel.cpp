/*
 * Keeps a JSON object of unknown shape as an ordered map from key text to QFieldGetter, and hands
 * its members out again on request. Values enter through onAssignField or putKey, each wrapped in
 * a new getter that carries a mark, and leave through onObtainField, the typed gets or convert.
 * Nested objects and arrays are made by createModel, so a whole tree stays in these two types. The
 * map is held by shared pointer, and convert can make two objects use the same one.
 */
#include "framework/model/QObjectModel.h"

#include "framework/base/QUtil.h"

QModelPtr QObjectModel::createModel(bool, std::int64_t, bool isObject) {
  if (isObject) return std::make_shared<QObjectModel>();
  return std::make_shared<QArrayModel>();
}

void QObjectModel::onObtainField(std::int64_t mark, IQFieldSetter& setter) const {
  if (setter.isIndexMark()) {
    if (mark < 0 || mark >= getMemberCount()) return;
    const auto index = static_cast<std::size_t>(mark);
    setter.setObjectValue(mKeyValues->getKeyWithIndex(index),
                          mKeyValues->getWithIndex(index)->getObjectValue());
    return;
  }
  // Asked by key mark: the member whose key hashes to it.
  for (std::size_t i = 0; i < mKeyValues->count(); ++i) {
    const auto& getter = mKeyValues->getWithIndex(i);
    // The scan is linear and stops at the first match, so of two keys with equal marks only the
    // earlier stored one answers.
    if (getter->getMark() == mark) {
      setter.setObjectValue(mKeyValues->getKeyWithIndex(i), getter->getObjectValue());
      return;
    }
  }
}

bool QObjectModel::onAssignField(std::int64_t mark, const IQFieldGetter& getter) {
  // Null for an item without a key: one with mark 2 is then stored under the text 2, and its
  // getter is given no key.
  const std::string* key = getter.getSMark();
  // A member handed over by position (from an array) is keyed by that position.
  const std::string text = key ? *key : std::to_string(mark);
  mKeyValues->putKey(text, std::make_shared<QFieldGetter>(getter.isIndexMark(), getter.getMark(),
                                                          key ? &text : nullptr, getter.getObjectValue()));
  return true;
}

QModelPtr QObjectModel::convert(const QModelPtr& target) const {
  if (target.get() == this) return target;
  if (auto* object = dynamic_cast<QObjectModel*>(target.get())) {
    // The pointer is replaced, not the entries: the target loses its former members, and a later
    // putKey on either object shows in both.
    object->mKeyValues = mKeyValues;
  } else {
    for (std::size_t i = 0; i < mKeyValues->count(); ++i) assignGetter(target, *mKeyValues->getWithIndex(i));
  }
  return QBaseObjectModel::convert(target);
}

std::shared_ptr<QObjectModel> QObjectModel::getObjectModel(const std::string& key) const {
  const auto getter = find(key);
  return getter ? std::dynamic_pointer_cast<QObjectModel>(getter->getModelValue()) : nullptr;
}

std::shared_ptr<QArrayModel> QObjectModel::getArrayModel(const std::string& key) const {
  const auto getter = find(key);
  return getter ? std::dynamic_pointer_cast<QArrayModel>(getter->getModelValue()) : nullptr;
}

std::int64_t QObjectModel::getInt(const std::string& key) const {
  const auto getter = find(key);
  return getter ? getter->getIntValue() : 0;
}
std::int64_t QObjectModel::getLong(const std::string& key) const {
  const auto getter = find(key);
  return getter ? getter->getLongValue() : 0;
}
float QObjectModel::getFloat(const std::string& key) const {
  const auto getter = find(key);
  return getter ? getter->getFloatValue() : 0.0f;
}
double QObjectModel::getDouble(const std::string& key) const {
  const auto getter = find(key);
  return getter ? getter->getDoubleValue() : 0.0;
}
bool QObjectModel::getBoolean(const std::string& key) const {
  const auto getter = find(key);
  return getter ? getter->getBooleanValue() : false;
}
std::optional<std::string> QObjectModel::getString(const std::string& key) const {
  const auto getter = find(key);
  const std::string* text = getter ? getter->getStringValue() : nullptr;
  return text ? std::optional<std::string>(*text) : std::nullopt;
}

void QObjectModel::putKey(const std::string& key, QObjectValue value) {
  // The mark is the key's hash, the value onObtainField compares when a field is asked for by key.
  mKeyValues->putKey(
      key, std::make_shared<QFieldGetter>(false, QStringUtil::getHashCode(key), &key, std::move(value)));
}

QModelPtr QArrayModel::createModel(bool, std::int64_t, bool isObject) {
  if (isObject) return std::make_shared<QObjectModel>();
  return std::make_shared<QArrayModel>();
}
