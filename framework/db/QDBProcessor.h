#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "framework/db/QSQLiteDatabase.h"

// Reads the rows of a query one at a time; returns true to stop.
class IQDBQueryReader {
 public:
  virtual ~IQDBQueryReader() = default;
  virtual bool read(std::int64_t row, QSQLiteCursor& cursor) = 0;
};

// The usual statement shapes over one database. Table and column names in
// the statements come from code; values always go in as bound arguments.
class IQDBProcessor {
 public:
  virtual ~IQDBProcessor() = default;
  virtual QSQLiteDatabase& getDatabase() = 0;
  virtual void execSQL(const std::string& sql, const QDBArgs& args) = 0;
  // Whether the query gave at least one row; the reader (may be null) sees them.
  virtual bool select(const std::string& sql, const QDBArgs& args, IQDBQueryReader* reader) = 0;
  // The first column of the first row, -1 when no row came.
  virtual std::int64_t selectLong(const std::string& sql, const QDBArgs& args) = 0;
  virtual std::int64_t selectCount(const std::string& sql, const QDBArgs& args) = 0;
  virtual std::int64_t selectMax(const std::string& sql, const QDBArgs& args) = 0;
  // The new row's id.
  virtual std::int64_t insert(const std::string& sql, const QDBArgs& args) = 0;
  virtual void update(const std::string& sql, const QDBArgs& args) = 0;
  virtual void replace(const std::string& sql, const QDBArgs& args) = 0;
  virtual void remove(const std::string& sql, const QDBArgs& args) = 0;
  // True when the query's first row holds a number other than 0; no row is false.
  virtual bool hasData(const std::string& sql, const QDBArgs& args) = 0;
  virtual void beginTransaction() = 0;
  virtual void commit() = 0;
  virtual void rollback() = 0;
  virtual void close() = 0;
};

class QDBProcessor final : public IQDBProcessor {
 public:
  explicit QDBProcessor(QSQLiteDatabase& database) : mDatabase(&database) {}

  bool hasDatabase() const { return mDatabase != nullptr; }
  QSQLiteDatabase& getDatabase() override { return *mDatabase; }
  void execSQL(const std::string& sql, const QDBArgs& args) override { mDatabase->execSQL(sql, args); }
  bool select(const std::string& sql, const QDBArgs& args, IQDBQueryReader* reader) override;
  std::int64_t selectLong(const std::string& sql, const QDBArgs& args) override;
  std::int64_t selectCount(const std::string& sql, const QDBArgs& args) override {
    return selectLong(sql, args);
  }
  std::int64_t selectMax(const std::string& sql, const QDBArgs& args) override {
    return selectLong(sql, args);
  }
  std::int64_t insert(const std::string& sql, const QDBArgs& args) override;
  void update(const std::string& sql, const QDBArgs& args) override { execSQL(sql, args); }
  void replace(const std::string& sql, const QDBArgs& args) override { execSQL(sql, args); }
  void remove(const std::string& sql, const QDBArgs& args) override { execSQL(sql, args); }
  bool hasData(const std::string& sql, const QDBArgs& args) override;
  void beginTransaction() override { mDatabase->beginTransaction(); }
  void commit() override;
  void rollback() override { mDatabase->endTransaction(); }
  void close() override { mDatabase->close(); }

 private:
  QSQLiteDatabase* mDatabase;
};

// Keeps what a function makes of the first row.
template <class T>
class QDBSingleQueryReader final : public IQDBQueryReader {
 public:
  explicit QDBSingleQueryReader(std::function<T(QSQLiteCursor&)> block) : mBlock(std::move(block)) {}

  bool read(std::int64_t, QSQLiteCursor& cursor) override {
    mValue = mBlock(cursor);
    return true;
  }
  const T& value() const { return mValue; }

 private:
  std::function<T(QSQLiteCursor&)> mBlock;
  T mValue{};
};
