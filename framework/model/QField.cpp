#include "framework/model/QField.h"

const QModelPtr QFieldGetter::kNoModel;

QObjectValue QFieldGetter::getObjectValue() const {
  switch (mObjectSort) {
    case Sort::kBase:
      return mBaseValue;
    case Sort::kString:
      return mStringValue;
    case Sort::kModel:
      return mModelValue;
    case Sort::kNone:
      break;
  }
  return std::monostate{};
}

void QFieldGetter::setValue(QObjectValue value) {
  if (auto* base = std::get_if<QBaseValue>(&value)) {
    mBaseValue = *base;
    mHasBase = true;
    mStringValue.clear();
    mModelValue.reset();
    mType = kBase;
    mObjectSort = Sort::kBase;
  } else if (auto* text = std::get_if<std::string>(&value)) {
    mBaseValue = QBaseValue();
    mHasBase = false;
    mStringValue = std::move(*text);
    mModelValue.reset();
    mType = kString;
    mObjectSort = Sort::kString;
  } else if (auto* model = std::get_if<QModelPtr>(&value); model && *model) {
    mBaseValue = QBaseValue();
    mHasBase = false;
    mStringValue.clear();
    mModelValue = std::move(*model);
    mType = kModel;
    mObjectSort = Sort::kModel;
  } else {
    mObjectSort = Sort::kNone;
  }
}

void QFieldGetter::resetBase(bool isIndexMark, std::int64_t mark, const std::string* sMark,
                             const QBaseValue& v) {
  setMark(isIndexMark, mark, sMark);
  mBaseValue = v;
  mHasBase = true;
  mStringValue.clear();
  mModelValue.reset();
  mType = kBase;
  mObjectSort = Sort::kBase;
}

void QFieldGetter::resetString(bool isIndexMark, std::int64_t mark, const std::string* sMark,
                               std::string&& v) {
  setMark(isIndexMark, mark, sMark);
  mHasBase = false;
  mStringValue = std::move(v);
  mModelValue.reset();
  mType = kString;
  mObjectSort = Sort::kString;
}

void QFieldGetter::resetModel(bool isIndexMark, std::int64_t mark, const std::string* sMark, QModelPtr v) {
  setMark(isIndexMark, mark, sMark);
  if (!v) {
    mObjectSort = Sort::kNone;
    return;
  }
  mHasBase = false;
  mStringValue.clear();
  mModelValue = std::move(v);
  mType = kModel;
  mObjectSort = Sort::kModel;
}
