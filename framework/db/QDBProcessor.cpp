/*
 * Maps the statement shapes onto one borrowed database: queries go through select, which drives a
 * cursor and a reader, while writes go through execSQL.
 */
#include "framework/db/QDBProcessor.h"

bool QDBProcessor::select(const std::string& sql, const QDBArgs& args, IQDBQueryReader* reader) {
  auto cursor = mDatabase->rawQuery(sql, args);
  if (!cursor || !cursor->moveToNext()) return false;
  if (reader) {
    // The cursor already stands on row 0, so each pass reads before it steps, and the number grows
    // after a successful step.
    std::int64_t row = 0;
    while (!reader->read(row, *cursor) && cursor->moveToNext()) ++row;
  }
  return true;
}

std::int64_t QDBProcessor::selectLong(const std::string& sql, const QDBArgs& args) {
  QDBSingleQueryReader<std::int64_t> reader([](QSQLiteCursor& cursor) { return cursor.getLong(0); });
  return select(sql, args, &reader) ? reader.value() : -1;
}

std::int64_t QDBProcessor::insert(const std::string& sql, const QDBArgs& args) {
  execSQL(sql, args);
  return mDatabase->lastInsertRowId();
}

bool QDBProcessor::hasData(const std::string& sql, const QDBArgs& args) {
  // No row means no data; -1 is only selectLong's word for that.
  QDBSingleQueryReader<std::int64_t> reader([](QSQLiteCursor& cursor) { return cursor.getLong(0); });
  return select(sql, args, &reader) && reader.value() != 0;
}

void QDBProcessor::commit() {
  mDatabase->setTransactionSuccessful();
  // The mark set just before makes this end a COMMIT; without it the work would be rolled back.
  mDatabase->endTransaction();
}
