#include "services/storage/TqnSQLite.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace {
// Enough for every statement shape of the application; beyond it the cache
// starts over rather than growing without bound.
constexpr std::size_t kMaxCachedStatements = 64;

// SQLite would make a new file with its own default mode (0644 less the
// umask); an empty file made here first is readable by its user only, and
// the journals SQLite makes beside it take the same mode.
void createPrivateFile(const std::filesystem::path& path) {
  if (path.empty() || path.native().front() == ':') return;  // SQLite's in-memory names
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return;  // there already, or a failure that the open reports
  ::fchmod(fd, 0600);
  ::close(fd);
}
}  // namespace

struct TqnStatementCache {
  struct Entry {
    sqlite3_stmt* statement;
    std::shared_ptr<const TqnColumnIndexes> columns;
  };
  std::unordered_map<std::string, Entry, TqnColumnNameHash, std::equal_to<>> idle;

  ~TqnStatementCache() {
    for (auto& [sql, entry] : idle) sqlite3_finalize(entry.statement);
  }
};

namespace {
std::shared_ptr<const TqnColumnIndexes> columnIndexesOf(sqlite3_stmt* statement) {
  auto columns = std::make_shared<TqnColumnIndexes>();
  int count = sqlite3_column_count(statement);
  for (int i = 0; i < count; ++i) {
    const char* name = sqlite3_column_name(statement, i);
    // The first column of a name wins, as in a lookup by name.
    if (name) columns->emplace(name, i);
  }
  return columns;
}
}  // namespace

TqnResultSet::TqnResultSet(sqlite3_stmt* statement)
    : mStatement(statement), mColumns(columnIndexesOf(statement)) {}

TqnResultSet::TqnResultSet(sqlite3_stmt* statement, std::shared_ptr<const TqnColumnIndexes> columns,
                           std::weak_ptr<TqnStatementCache> cache, std::string sql)
    : mStatement(statement), mColumns(std::move(columns)), mCache(std::move(cache)), mSql(std::move(sql)) {}

TqnResultSet::~TqnResultSet() {
  if (auto cache = mCache.lock()) {
    sqlite3_reset(mStatement);
    sqlite3_clear_bindings(mStatement);
    // A second reader of the same text finishing later finalizes its own.
    if (cache->idle.size() < kMaxCachedStatements &&
        cache->idle.emplace(std::move(mSql), TqnStatementCache::Entry{mStatement, mColumns}).second) {
      return;
    }
  }
  sqlite3_finalize(mStatement);
}

bool TqnResultSet::next() { return sqlite3_step(mStatement) == SQLITE_ROW; }

int TqnResultSet::columnIndex(std::string_view name) const {
  auto found = mColumns->find(name);
  return found == mColumns->end() ? -1 : found->second;
}

bool TqnResultSet::columnIsNull(std::string_view name) const {
  int index = columnIndex(name);
  return index < 0 || sqlite3_column_type(mStatement, index) == SQLITE_NULL;
}

std::optional<std::string> TqnResultSet::stringForColumn(std::string_view name) const {
  if (columnIsNull(name)) return std::nullopt;
  int index = columnIndex(name);
  const unsigned char* text = sqlite3_column_text(mStatement, index);
  int length = sqlite3_column_bytes(mStatement, index);
  if (!text) return std::string();
  return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
}

std::int32_t TqnResultSet::intForColumn(std::string_view name) const {
  int index = columnIndex(name);
  return index < 0 ? 0 : sqlite3_column_int(mStatement, index);
}

std::int64_t TqnResultSet::longLongForColumn(std::string_view name) const {
  int index = columnIndex(name);
  return index < 0 ? 0 : sqlite3_column_int64(mStatement, index);
}

long TqnResultSet::integerForColumn(std::string_view name) const {
  return static_cast<long>(longLongForColumn(name));
}

double TqnResultSet::doubleForColumn(std::string_view name) const {
  int index = columnIndex(name);
  return index < 0 ? 0.0 : sqlite3_column_double(mStatement, index);
}

std::optional<TqnSQLBytes> TqnResultSet::dataForColumn(std::string_view name) const {
  if (columnIsNull(name)) return std::nullopt;
  int index = columnIndex(name);
  const void* bytes = sqlite3_column_blob(mStatement, index);
  int length = sqlite3_column_bytes(mStatement, index);
  if (!bytes || length <= 0) return TqnSQLBytes{};
  return TqnSQLBytes{std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(length))};
}

TqnSQLiteConnection::TqnSQLiteConnection(std::filesystem::path path) : mPath(std::move(path)) {}

TqnSQLiteConnection::~TqnSQLiteConnection() { close(); }

bool TqnSQLiteConnection::open() {
  if (mDb) return true;
  createPrivateFile(mPath);
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(mPath.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_close(db);
    return false;
  }
  mDb = db;
  // A second connection (the migration at start) may hold the file briefly.
  sqlite3_busy_timeout(mDb, 2000);
  // Replaced rows (a user row that once held a password) must not linger in free pages.
  return executeUpdate("PRAGMA secure_delete = ON");
}

void TqnSQLiteConnection::clearCache() {
  for (auto& [sql, statement] : mCachedUpdates) sqlite3_finalize(statement);
  mCachedUpdates.clear();
  // Result sets still reading finalize their statements themselves.
  mQueries.reset();
}

void TqnSQLiteConnection::close() {
  clearCache();
  if (mDb) {
    sqlite3_close_v2(mDb);
    mDb = nullptr;
  }
}

sqlite3_stmt* TqnSQLiteConnection::prepare(std::string_view sql) {
  if (!mDb || sql.size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
  sqlite3_stmt* statement = nullptr;
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v2(mDb, sql.data(), static_cast<int>(sql.size()), &statement, &tail);
  if (rc != SQLITE_OK || !statement) {
    sqlite3_finalize(statement);
    return nullptr;
  }
  // One statement per call: a second one after a ';' would run unseen.
  for (const char* p = tail; p && p < sql.data() + sql.size(); ++p) {
    if (*p != ' ' && *p != '\n' && *p != '\t' && *p != '\r' && *p != ';') {
      sqlite3_finalize(statement);
      return nullptr;
    }
  }
  return statement;
}

bool TqnSQLiteConnection::bind(sqlite3_stmt* statement, const TqnSQLArguments& arguments) {
  if (static_cast<std::size_t>(sqlite3_bind_parameter_count(statement)) != arguments.size()) return false;
  int position = 1;
  for (const TqnSQLValue& value : arguments) {
    int rc = SQLITE_OK;
    const auto& storage = value.storage();
    if (std::holds_alternative<std::monostate>(storage)) {
      rc = sqlite3_bind_null(statement, position);
    } else if (const auto* number = std::get_if<std::int64_t>(&storage)) {
      rc = sqlite3_bind_int64(statement, position, *number);
    } else if (const auto* real = std::get_if<double>(&storage)) {
      rc = sqlite3_bind_double(statement, position, *real);
    } else if (const auto* text = std::get_if<std::string>(&storage)) {
      rc =
          sqlite3_bind_text64(statement, position, text->data(), text->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    } else {
      const auto& bytes = std::get<TqnSQLBytes>(storage).data;
      rc = sqlite3_bind_blob64(statement, position, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) return false;
    ++position;
  }
  return true;
}

bool TqnSQLiteConnection::executeUpdate(std::string_view sql, const TqnSQLArguments& arguments) {
  if (!mDb) return false;
  sqlite3_stmt* statement = nullptr;
  auto cached = mCachedUpdates.find(sql);
  if (cached != mCachedUpdates.end()) {
    statement = cached->second;
  } else {
    statement = prepare(sql);
    if (!statement) return false;
    if (mCachedUpdates.size() >= kMaxCachedStatements) {
      for (auto& [text, old] : mCachedUpdates) sqlite3_finalize(old);
      mCachedUpdates.clear();
    }
    mCachedUpdates.emplace(std::string(sql), statement);
  }
  bool ok = bind(statement, arguments);
  if (ok) {
    int rc = sqlite3_step(statement);
    while (rc == SQLITE_ROW) rc = sqlite3_step(statement);
    ok = rc == SQLITE_DONE;
  }
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return ok;
}

std::unique_ptr<TqnResultSet> TqnSQLiteConnection::executeQuery(std::string_view sql,
                                                                const TqnSQLArguments& arguments) {
  if (!mDb) return nullptr;
  if (!mQueries) mQueries = std::make_shared<TqnStatementCache>();
  std::unique_ptr<TqnResultSet> result;
  if (auto idle = mQueries->idle.find(sql); idle != mQueries->idle.end()) {
    auto node = mQueries->idle.extract(idle);
    result = std::make_unique<TqnResultSet>(node.mapped().statement, std::move(node.mapped().columns), mQueries,
                                            std::move(node.key()));
  } else {
    sqlite3_stmt* statement = prepare(sql);
    if (!statement) return nullptr;
    result = std::make_unique<TqnResultSet>(statement, columnIndexesOf(statement), mQueries, std::string(sql));
  }
  if (!bind(result->statement(), arguments)) return nullptr;
  return result;
}

bool TqnSQLiteConnection::inTransaction() const { return mDb && sqlite3_get_autocommit(mDb) == 0; }

std::int64_t TqnSQLiteConnection::lastInsertRowId() const { return mDb ? sqlite3_last_insert_rowid(mDb) : 0; }

int TqnSQLiteConnection::changes() const { return mDb ? sqlite3_changes(mDb) : 0; }

std::string TqnSQLiteConnection::lastErrorMessage() const {
  return mDb ? std::string(sqlite3_errmsg(mDb)) : std::string("not open");
}
