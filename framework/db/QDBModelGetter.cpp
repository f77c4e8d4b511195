/*
 * Copies result rows into models by passing itself to assignField as both the field's mark and the
 * source of its value. mIndex walks the columns in step with the selection. read returns true once
 * an object has its row, and false for a list, which takes further rows.
 */
#include "framework/db/QDBModelGetter.h"

const std::string* QDBModelGetter::getStringValue() const {
  // The text is kept in the getter, so the returned pointer holds only until the next call.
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
  for (const QFieldSelectionItem& item : fields) {
    if (item.hasNested) {
      QModelPtr child = model->createModel(item.isIndexMark, item.mark, true);
      if (!child)
        throw QDBException("the model makes no nested model for field " + std::to_string(item.mark));
      // Nested fields advance the shared column index: for the selection 1, 2 {5, 6}, 3 the
      // columns 0 to 3 go to 1, 5, 6, 3.
      assignModel(child, item.nested);
      mChildModel = std::move(child);
      // Set after the nested pass, which has put its own marks in the same place.
      setMark(item.isIndexMark, item.mark, nullptr);
      model->assignField(*this);
      mChildModel = nullptr;
      continue;
    }
    if (!mCursor->isNull(mIndex)) {
      setMark(item.isIndexMark, item.mark, nullptr);
      model->assignField(*this);
    }
    // A NULL column is stepped over too, keeping later fields on their own columns.
    moveNext();
  }
}
