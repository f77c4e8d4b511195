#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "services/storage/TqnSQLTool.h"

struct sqlite3;
struct sqlite3_stmt;

// Column names to indexes, looked up by string_view without a copy.
struct TqnColumnNameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
};
using TqnColumnIndexes = std::unordered_map<std::string, int, TqnColumnNameHash, std::equal_to<>>;

// Prepared queries of a connection that no result set is reading, by their
// text; a result set gives its statement back here when it goes.
struct TqnStatementCache;

// The rows of one query. Columns are read by name; a name the result does
// not have reads as NULL. The statement is finalized when the set goes, or
// given back to its connection's cache for the next query of the same text.
class TqnResultSet {
 public:
  explicit TqnResultSet(sqlite3_stmt* statement);
  TqnResultSet(sqlite3_stmt* statement, std::shared_ptr<const TqnColumnIndexes> columns,
               std::weak_ptr<TqnStatementCache> cache, std::string sql);
  ~TqnResultSet();
  TqnResultSet(const TqnResultSet&) = delete;
  TqnResultSet& operator=(const TqnResultSet&) = delete;

  // Moves to the next row; false at the end and when a step fails.
  bool next();

  bool hasColumn(std::string_view name) const { return columnIndex(name) >= 0; }
  bool columnIsNull(std::string_view name) const;
  // Nothing for NULL.
  std::optional<std::string> stringForColumn(std::string_view name) const;
  std::int32_t intForColumn(std::string_view name) const;
  std::int64_t longLongForColumn(std::string_view name) const;
  // The platform's own integer width.
  long integerForColumn(std::string_view name) const;
  double doubleForColumn(std::string_view name) const;
  std::optional<TqnSQLBytes> dataForColumn(std::string_view name) const;

 private:
  friend class TqnSQLiteConnection;
  int columnIndex(std::string_view name) const;
  sqlite3_stmt* statement() const { return mStatement; }

  sqlite3_stmt* mStatement;
  std::shared_ptr<const TqnColumnIndexes> mColumns;
  std::weak_ptr<TqnStatementCache> mCache;
  std::string mSql;
};

// One connection to an SQLite file, used from one thread. Statements take
// their values only through bound arguments. Statements are kept prepared
// by their text, so a repeated statement or query is parsed once.
class TqnSQLiteConnection {
 public:
  explicit TqnSQLiteConnection(std::filesystem::path path);
  ~TqnSQLiteConnection();
  TqnSQLiteConnection(const TqnSQLiteConnection&) = delete;
  TqnSQLiteConnection& operator=(const TqnSQLiteConnection&) = delete;

  const std::filesystem::path& path() const { return mPath; }
  // Opens the file, creating it when missing. Deleted content is
  // overwritten on disk (a replaced row leaves no old bytes in the file).
  bool open();
  void close();
  bool isOpen() const { return mDb != nullptr; }

  // Runs a statement to its end; false when it cannot be prepared, bound or run.
  bool executeUpdate(std::string_view sql, const TqnSQLArguments& arguments = {});
  // The rows of a query; nullptr when it cannot be prepared or bound.
  std::unique_ptr<TqnResultSet> executeQuery(std::string_view sql, const TqnSQLArguments& arguments = {});

  bool beginTransaction() { return executeUpdate("BEGIN"); }
  bool commit() { return executeUpdate("COMMIT"); }
  bool rollback() { return executeUpdate("ROLLBACK"); }
  bool inTransaction() const;

  // The statements run while it lives go in one transaction, committed by
  // commit(): one write to the file for a batch of rows instead of one a
  // row. Inside a transaction already open (a caller's batch) it joins that
  // one. Not committed, its transaction is rolled back when it goes; when
  // it could not begin, the statements run one by one as without it.
  class Batch {
   public:
    explicit Batch(TqnSQLiteConnection& connection)
        : mConnection(connection),
          mOwn(connection.isOpen() && !connection.inTransaction() && connection.beginTransaction()) {}
    ~Batch() {
      if (mOwn) mConnection.rollback();
    }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    // False when the rows did not reach the file: they are rolled back.
    bool commit() {
      if (!mOwn) return true;
      mOwn = false;
      if (mConnection.commit()) return true;
      mConnection.rollback();
      return false;
    }

   private:
    TqnSQLiteConnection& mConnection;
    bool mOwn;
  };

  std::int64_t lastInsertRowId() const;
  int changes() const;
  // SQLite's message for the last failure (statement text and values are never in it).
  std::string lastErrorMessage() const;

 private:
  sqlite3_stmt* prepare(std::string_view sql);
  bool bind(sqlite3_stmt* statement, const TqnSQLArguments& arguments);
  void clearCache();

  std::filesystem::path mPath;
  sqlite3* mDb = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*, TqnColumnNameHash, std::equal_to<>> mCachedUpdates;
  std::shared_ptr<TqnStatementCache> mQueries;
};
