/*
 * Wraps one SQLite connection and the version stored in its file. open connects and works out
 * whether the file is new and which version it held. execSQL and rawQuery both prepare a
 * statement, give it to a cursor that owns it and bind the arguments; execSQL then steps it at
 * once, while a query runs as its receiver moves the cursor. Two flags track the transaction:
 * begin, mark successful, end, where an end without the mark rolls back. Failed prepares, binds
 * and steps come out as QSQLiteException.
 */
#include "framework/db/QSQLiteDatabase.h"

#include <sqlite3.h>

#include <filesystem>
#include <system_error>

#include "platform/foundation/AppFolders.h"

namespace {

// sqlite3_errmsg describes the connection's most recent call, so the text must be built before a
// finalize or close can change it. With a null db the label stands alone.
std::string errorText(sqlite3* db, const char* what) {
  std::string reason = what;
  if (db) {
    reason += ": ";
    reason += sqlite3_errmsg(db);
  }
  return reason;
}

}  // namespace

// ---- QSQLiteCursor ----

bool QSQLiteCursor::moveToNext() {
  // A closed cursor reads as one with no more rows.
  if (!mStatement) return false;
  const int rc = sqlite3_step(mStatement);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  throw QSQLiteException::statement(errorText(sqlite3_db_handle(mStatement), "moveToNext"));
}

std::int64_t QSQLiteCursor::getInt(int column) const { return sqlite3_column_int64(mStatement, column); }
std::int64_t QSQLiteCursor::getLong(int column) const { return sqlite3_column_int64(mStatement, column); }
float QSQLiteCursor::getFloat(int column) const {
  return static_cast<float>(sqlite3_column_double(mStatement, column));
}
double QSQLiteCursor::getDouble(int column) const { return sqlite3_column_double(mStatement, column); }

std::optional<std::string> QSQLiteCursor::getString(int column) const {
  // The text is fetched before its byte count because SQLite may convert the value here, and the
  // count must belong to the converted form. Using the count also keeps text with embedded zero
  // bytes whole.
  const auto* text = sqlite3_column_text(mStatement, column);
  if (!text) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<std::size_t>(sqlite3_column_bytes(mStatement, column)));
}

bool QSQLiteCursor::isNull(int column) const {
  return sqlite3_column_type(mStatement, column) == SQLITE_NULL;
}

void QSQLiteCursor::close() {
  if (mStatement) sqlite3_finalize(mStatement);
  // Cleared so that the destructor, which also calls close, does not finalize the statement twice.
  mStatement = nullptr;
}

// ---- QSQLiteDatabase ----

QSQLiteDatabase::QSQLiteDatabase(std::string name, std::uint64_t version)
    : mName(std::move(name)),
      mVersion(version),
      mPath((fnd::AppFolders::documents() / (mName + ".db")).string()) {}

QSQLiteDatabase::~QSQLiteDatabase() { close(); }

bool QSQLiteDatabase::isExist() const {
  std::error_code ec;
  // With the error_code overload, a path that cannot be examined answers false instead of
  // throwing.
  return std::filesystem::is_regular_file(mPath, ec);
}

void QSQLiteDatabase::open() {
  if (mSQLite) return;
  // Asked before connecting, since SQLITE_OPEN_CREATE can make the file and hide that it was
  // missing.
  const bool existed = isExist();
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(mPath.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    const std::string reason = errorText(db, "SQLiteOpenException");
    // SQLite can hand out a handle even when opening fails, and it still has to be closed; null is
    // accepted.
    sqlite3_close_v2(db);
    throw QSQLiteException::open(reason);
  }
  mSQLite = db;
  mTransactionBegin = false;
  mTransactionSuccessful = false;
  mNew = true;
  mHasVersionRecord = false;
  try {
    if (existed) {
      bool otherObjects = false;
      {
        auto schema = rawQuery("SELECT name FROM sqlite_master;", {});
        while (schema && schema->moveToNext()) {
          if (schema->getString(0) == "version_record") {
            mHasVersionRecord = true;
          } else {
            otherObjects = true;
          }
        }
      }
      // An existing file has four outcomes. A version row holding 3 gives old version 3; other
      // objects with an empty version_record give 0; an empty version_record alone stays new; a
      // file with no objects skips this query and stays new as well.
      if (mHasVersionRecord || otherObjects) {
        // Without the table this raises ("no such table"): a file of something else.
        auto cursor = rawQuery("SELECT version FROM version_record WHERE id=?;", {QBaseValue::packInt(1)});
        if (cursor && cursor->moveToNext()) {
          mOldVersion = static_cast<std::uint64_t>(cursor->getLong(0));
          mNew = false;
        } else if (otherObjects) {
          mOldVersion = 0;  // a database whose version row went: upgraded from 0
          mNew = false;
        }
      }
    }
    if (mNew) mOldVersion = mVersion;
  } catch (...) {
    // mSQLite was set before the reads, so without this close a failed open would leave isOpen
    // true with the version unknown.
    close();
    throw;
  }
}

void QSQLiteDatabase::createVersionRecord() {
  if (mHasVersionRecord) return;
  // The table starts without a row. Until updateVersion writes one, open takes a file holding just
  // this table for new.
  execSQL("CREATE TABLE version_record (id INTEGER PRIMARY KEY, version INTEGER);");
  mHasVersionRecord = true;
}

void QSQLiteDatabase::close() {
  // sqlite3_close_v2 accepts a connection that still has statements: SQLite keeps it until the
  // last one is finalized, so a cursor may outlive this call.
  if (mSQLite) sqlite3_close_v2(mSQLite);
  mSQLite = nullptr;
  mTransactionBegin = false;
  mTransactionSuccessful = false;
}

void QSQLiteDatabase::deleteDB() {
  close();
  std::error_code ec;
  std::filesystem::remove(mPath, ec);
  // A leftover journal could be replayed into a later database of the same name.
  std::filesystem::remove(mPath + "-journal", ec);
}

void QSQLiteDatabase::updateVersion() {
  // open reads the row with id 1, so the first call inserts that row and later calls overwrite it.
  execSQL("REPLACE INTO version_record (id, version) VALUES (?, ?);",
          {QBaseValue::packInt(1), QBaseValue::packLong(static_cast<std::int64_t>(mVersion))});
}

void QSQLiteDatabase::bindStatementArgs(sqlite3_stmt* statement, const QDBArgs& args) const {
  // SQLite numbers parameters from 1, and a NULL argument uses up its position like the others.
  int position = 1;
  for (const QDBArg& arg : args) {
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::monostate>(arg)) {
      rc = sqlite3_bind_null(statement, position);
    } else if (const auto* text = std::get_if<std::string>(&arg)) {
      // SQLITE_TRANSIENT makes SQLite copy the bytes: a query is stepped after this call, when
      // args may be gone.
      rc =
          sqlite3_bind_text64(statement, position, text->data(), text->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    } else if (const auto* value = std::get_if<QBaseValue>(&arg)) {
      switch (value->getType()) {
        case QBaseValue::kInt:
        case QBaseValue::kLong:
          // Ints are 64-bit here: binding 32 bits would cut them.
          rc = sqlite3_bind_int64(statement, position, value->getLong());
          break;
        case QBaseValue::kFloat:
        case QBaseValue::kDouble:
          rc = sqlite3_bind_double(statement, position, value->getDouble());
          break;
        default:
          rc = sqlite3_bind_int(statement, position, value->getBoolean() ? 1 : 0);
          break;
      }
    } else {
      throw QDBException("cannot bind argument " + std::to_string(position) + ": a model is no SQL value");
    }
    // An argument beyond the last parameter is refused here with SQLITE_RANGE. Parameters left
    // without an argument read as NULL.
    if (rc != SQLITE_OK) {
      throw QSQLiteException::statement(errorText(mSQLite, ("bind " + std::to_string(position)).c_str()));
    }
    ++position;
  }
}

void QSQLiteDatabase::execSQL(const std::string& sql, const QDBArgs& args) {
  if (!mSQLite) throw QSQLiteException::statement("execSQL on a closed database");
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(mSQLite, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) !=
      SQLITE_OK) {
    throw QSQLiteException::statement(errorText(mSQLite, "execSQL2"));
  }
  QSQLiteCursor owner(statement);  // finalizes on every way out
  bindStatementArgs(statement, args);
  // SQLITE_ROW counts as failure too, so a statement that returns rows belongs in rawQuery.
  if (sqlite3_step(statement) != SQLITE_DONE) {
    const std::string reason = errorText(mSQLite, "execSQL3");
    owner.close();
    throw QSQLiteException::statement(reason);
  }
}

std::unique_ptr<QSQLiteCursor> QSQLiteDatabase::rawQuery(const std::string& sql, const QDBArgs& args) {
  if (!mSQLite) return nullptr;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(mSQLite, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) !=
      SQLITE_OK) {
    throw QSQLiteException::statement(errorText(mSQLite, "rawQuery"));
  }
  // The cursor takes ownership before binding, so a bind that throws still finalizes the
  // statement. No row is read until the first moveToNext.
  auto cursor = std::make_unique<QSQLiteCursor>(statement);
  bindStatementArgs(statement, args);
  return cursor;
}

std::int64_t QSQLiteDatabase::lastInsertRowId() const {
  return mSQLite ? sqlite3_last_insert_rowid(mSQLite) : -1;
}

void QSQLiteDatabase::exec(const char* sql, const char* what) {
  if (!mSQLite) throw QSQLiteException::statement(std::string(what) + " on a closed database");
  if (sqlite3_exec(mSQLite, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
    throw QSQLiteException::statement(errorText(mSQLite, what));
  }
}

void QSQLiteDatabase::beginTransaction() {
  // A second begin joins the running transaction and leaves its success mark alone; the first
  // endTransaction then ends the whole.
  if (mTransactionBegin) return;
  exec("BEGIN", "BEGIN");
  mTransactionBegin = true;
  mTransactionSuccessful = false;
}

void QSQLiteDatabase::setTransactionSuccessful() {
  if (mTransactionBegin) mTransactionSuccessful = true;
}

void QSQLiteDatabase::endTransaction() {
  if (!mTransactionBegin) return;
  const bool commit = mTransactionSuccessful;
  // Both flags are cleared before SQLite is asked, so a COMMIT or ROLLBACK that throws does not
  // make the next beginTransaction a no-op.
  mTransactionBegin = false;
  mTransactionSuccessful = false;
  if (!commit) {
    exec("ROLLBACK", "ROLLBACK");
    return;
  }
  try {
    exec("COMMIT", "COMMIT");
  } catch (...) {
    // A refused COMMIT leaves the transaction open in SQLite; undo it so the
    // connection does not carry it into the next statement.
    if (!sqlite3_get_autocommit(mSQLite)) sqlite3_exec(mSQLite, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}
