#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/db/QDBException.h"
#include "framework/model/QField.h"

struct sqlite3;
struct sqlite3_stmt;

// Statement arguments, bound to the parameters from the first on: a boxed
// value, a text, or nothing (SQL NULL). A model cannot be bound: it raises
// QDBException rather than moving every later argument one place.
using QDBArg = QObjectValue;
using QDBArgs = std::vector<QDBArg>;

// The rows of one prepared query. Whoever receives a cursor owns it; the
// statement is finalized by close() or when the cursor goes.
class QSQLiteCursor {
 public:
  explicit QSQLiteCursor(sqlite3_stmt* statement) : mStatement(statement) {}
  ~QSQLiteCursor() { close(); }
  QSQLiteCursor(const QSQLiteCursor&) = delete;
  QSQLiteCursor& operator=(const QSQLiteCursor&) = delete;

  // True when the next row is there; a failing step raises "SQLiteException"
  // rather than reading as the end of the rows.
  bool moveToNext();
  // Columns count from 0. Integers are read at 64 bits, as they are bound.
  std::int64_t getInt(int column) const;
  std::int64_t getLong(int column) const;
  float getFloat(int column) const;
  double getDouble(int column) const;
  // Null for SQL NULL.
  std::optional<std::string> getString(int column) const;
  bool isNull(int column) const;
  void close();

 private:
  sqlite3_stmt* mStatement;
};

// One database file: the name plus ".db" in the documents folder, with its
// version in the table version_record. One thread at a time; transactions
// are one level deep.
class QSQLiteDatabase {
 public:
  QSQLiteDatabase(std::string name, std::uint64_t version);
  ~QSQLiteDatabase();
  QSQLiteDatabase(const QSQLiteDatabase&) = delete;
  QSQLiteDatabase& operator=(const QSQLiteDatabase&) = delete;

  const std::string& getName() const { return mName; }
  std::uint64_t getVersion() const { return mVersion; }
  // The version the file held when it was opened (the wanted one for a new file).
  std::uint64_t getOldVersion() const { return mOldVersion; }
  const std::string& getPath() const { return mPath; }

  void updateVersion();
  // Opens the connection and reads the version. A file that holds no
  // database yet (missing, zero bytes, or left with nothing but an empty
  // version_record by a process that died while making it) is new: its old
  // version is the wanted one, and the opener creates it in one transaction.
  void open();
  bool isNew() const { return mNew; }
  // Creates the version table, unless the file already has it (empty).
  void createVersionRecord();
  // Closes the connection; a begun transaction is rolled back by SQLite.
  void close();
  void deleteDB();
  bool isOpen() const { return mSQLite != nullptr; }
  bool isExist() const;

  void bindStatementArgs(sqlite3_stmt* statement, const QDBArgs& args) const;
  // Raises "SQLiteException" on a closed database, a statement that does not
  // prepare ("execSQL2") or one that does not run to its end ("execSQL3").
  void execSQL(const std::string& sql) { execSQL(sql, {}); }
  void execSQL(const std::string& sql, const QDBArgs& args);
  // No cursor on a closed database.
  std::unique_ptr<QSQLiteCursor> rawQuery(const std::string& sql, const QDBArgs& args);
  std::int64_t lastInsertRowId() const;

  // BEGIN / COMMIT / ROLLBACK raise "SQLiteException" when SQLite refuses
  // them; a COMMIT that fails is rolled back, never taken for success.
  void beginTransaction();
  void endTransaction();
  void setTransactionSuccessful();
  bool inTransaction() const { return mTransactionBegin; }

 private:
  void exec(const char* sql, const char* what);

  sqlite3* mSQLite = nullptr;
  std::string mName;
  std::uint64_t mVersion;
  std::uint64_t mOldVersion = 0;
  std::string mPath;
  bool mTransactionBegin = false;
  bool mTransactionSuccessful = false;
  bool mNew = false;
  bool mHasVersionRecord = false;
};
