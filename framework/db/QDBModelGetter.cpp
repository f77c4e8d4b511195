#include "framework/db/QDBModelGetter.h"

const std::string* QDBModelGetter::getStringValue() const {
  mText = mCursor->getString(mIndex);
  return mText ? &*mText : nullptr;
}

bool QDBModelGetter::read(std::int64_t row, QSQLiteCursor& cursor) {
  mCursor = &cursor;
  moveFirst();
  if (mModel->isObject()) {
    assignModel(mModel, mFields);
    return true;
  }
  QModelPtr item = mModel->createModel(true, row, true);
  if (!item) throw QDBException("the list makes no item for a row");
  assignModel(item, mFields);
  mChildModel = std::move(item);
  setMark(true, row, nullptr);
  mModel->assignField(*this);
  mChildModel = nullptr;
  return false;
}

void QDBModelGetter::assignModel(const QModelPtr& model, const QFieldSelection& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const QFieldSelectionItem& item = fields[i];
    if (item.isNested) continue;
    if (i + 1 < fields.size() && fields[i + 1].isNested) {
      QModelPtr child = model->createModel(false, item.mark, true);
      if (!child)
        throw QDBException("the model makes no nested model for field " + std::to_string(item.mark));
      assignModel(child, fields[i + 1].nested);
      mChildModel = std::move(child);
      setMark(false, item.mark, nullptr);
      model->assignField(*this);
      mChildModel = nullptr;
      ++i;
      continue;
    }
    if (!mCursor->isNull(mIndex)) {
      setMark(false, item.mark, nullptr);
      model->assignField(*this);
    }
    moveNext();
  }
}
