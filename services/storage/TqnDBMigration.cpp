#include "services/storage/TqnDBMigration.h"

#include <algorithm>
#include <limits>

#include "services/storage/TqnDBTables.h"

TqnDBMigration::TqnDBMigration(std::string name, std::uint64_t version, std::vector<std::string> updateArray)
    : mName(std::move(name)), mVersion(version), mUpdateArray(std::move(updateArray)) {}

bool TqnDBMigration::migrateDatabase(TqnSQLiteConnection& database, std::string* /*error*/) const {
  for (const std::string& statement : mUpdateArray) {
    if (!database.executeUpdate(statement)) return false;
  }
  return true;
}

namespace {
namespace t = tqn_db;

// "PK": the key type of every table but the two article caches.
constexpr TqnSQLType kPK = "INTEGER primary key autoincrement";
constexpr TqnSQLType kInteger = "INTEGER";
constexpr TqnSQLType kText = "TEXT";
}  // namespace

std::string TqnDBMigration::version1Name() {
  return "3.0版本初始化:用户table,日活table,阅读器页码table,消息table,放松列表table,放松分类列表table,"
         "下载答案table,"
         "信息配置表";
}
std::string TqnDBMigration::version2Name() { return "add:空间试卷table"; }
std::string TqnDBMigration::version3Name() {
  return "空间(答案,试卷,错题)列表,旧版(3.0之前)下载的答案迁移到新版中,浏览历史";
}
std::string TqnDBMigration::version4Name() { return "广告开关"; }

std::vector<std::string> TqnDBMigration::version1SQLArray() {
  return {
      TqnSQLTool::createSQLWithTable(t::kUserTable, {{t::kId, kPK}, {t::kModelInfo, kText}}),
      TqnSQLTool::createSQLWithTable(
          t::kDayActiveTable,
          {{t::kId, kPK}, {t::kTime, kText}, {t::kDeviceId, kInteger}, {t::kType, kInteger}}),
      TqnSQLTool::createSQLWithTable(t::kPushMsgTable, {{t::kId, kPK},
                                                        {t::kMid, kInteger},
                                                        {t::kUserId, kInteger},
                                                        {t::kContent, kText},
                                                        {t::kTime, kInteger},
                                                        {t::kUnread, kInteger},
                                                        {t::kType, kInteger},
                                                        {t::kTitle, kText},
                                                        {t::kBookId, kInteger},
                                                        {t::kNickname, kText},
                                                        {t::kHead, kText},
                                                        {t::kFriendType, kInteger}}),
      TqnSQLTool::createSQLWithTable(
          t::kCachePageTable,
          {{t::kId, kPK}, {t::kObjId, kInteger}, {t::kPageIndex, kInteger}, {t::kType, kInteger}}),
      TqnSQLTool::createSQLWithTable(
          t::kRelaxListTable,
          {{t::kId, "INTEGER primary key"}, {t::kModelInfo, kText}, {t::kCategoryId, kInteger}}),
      TqnSQLTool::createSQLWithTable(t::kRelaxCategoryTable,
                                     {{t::kId, "INTEGER primary key"}, {t::kModelInfo, kText}}),
      TqnSQLTool::createSQLWithTable(t::kZoneAnswerTable, {{t::kId, kPK},
                                                           {t::kModelInfo, kText},
                                                           {t::kAnswerId, kInteger},
                                                           {t::kUserId, kInteger},
                                                           {t::kFlag, kInteger},
                                                           {t::kUpdateTime, kInteger}}),
      TqnSQLTool::createSQLWithTable(t::kBookInfoConfigTable, {{t::kId, kPK}, {t::kModelInfo, kText}}),
      TqnSQLTool::createSQLWithTable(t::kAdvertConfigTable, {{t::kId, kPK}, {t::kModelInfo, kText}}),
  };
}

std::vector<std::string> TqnDBMigration::version2SQLArray() {
  return {TqnSQLTool::createSQLWithTable(t::kZonePaperTable, {{t::kId, kPK},
                                                              {t::kModelInfo, kText},
                                                              {t::kPaperId, kInteger},
                                                              {t::kUserId, kInteger},
                                                              {t::kFlag, kInteger},
                                                              {t::kUpdateTime, kInteger}})};
}

std::vector<std::string> TqnDBMigration::version3SQLArray() {
  return {
      TqnSQLTool::createSQLWithTable(t::kZoneListTable,
                                     {{t::kId, kPK}, {t::kModelInfo, kText}, {t::kListType, kInteger}}),
      TqnSQLTool::createSQLWithTable(
          t::kOldAnswerTable,
          {{t::kId, kPK}, {t::kModelInfo, kText}, {t::kAnswerId, kInteger}, {t::kUserId, kInteger}}),
      TqnSQLTool::createSQLWithTable(t::kBrowsingHistoryTable, {{t::kId, kPK},
                                                                {t::kModelInfo, kText},
                                                                {t::kListType, kInteger},
                                                                {t::kObjectId, kInteger},
                                                                {t::kUserId, kInteger},
                                                                {t::kUpdateTime, kInteger},
                                                                {t::kLastPage, kInteger}}),
  };
}

std::vector<std::string> TqnDBMigration::version4SQLArray() {
  return {TqnSQLTool::createSQLWithTable(t::kAdvertSwitchTable, {{t::kId, kPK}, {t::kModelInfo, "BLOB"}})};
}

std::vector<std::string> TqnDBMigration::indexSQLArray() {
  return {
      "CREATE INDEX IF NOT EXISTS zone_answer_answer_user ON zone_answer_table (answer_id, user_id)",
      "CREATE INDEX IF NOT EXISTS zone_paper_paper_user ON zone_paper_table (paper_id, user_id)",
      "CREATE INDEX IF NOT EXISTS old_answer_answer_user ON old_answer_table (answer_id, user_id)",
      "CREATE INDEX IF NOT EXISTS browsing_history_object_type ON browsing_history_table (object_id, list_type)",
      "CREATE INDEX IF NOT EXISTS cache_page_object_type ON cache_page_table (obj_id, type)",
  };
}

bool TqnDBMigration::createIndexes(TqnSQLiteConnection& database) {
  bool all = true;
  for (const std::string& statement : indexSQLArray()) {
    if (!database.executeUpdate(statement)) all = false;
  }
  return all;
}

std::vector<TqnDBMigration> TqnDBMigration::knownMigrations() {
  return {
      TqnDBMigration(),
      TqnDBMigration(version1Name(), 1, version1SQLArray()),
      TqnDBMigration(version2Name(), 2, version2SQLArray()),
      TqnDBMigration(version3Name(), 3, version3SQLArray()),
      TqnDBMigration(version4Name(), 4, version4SQLArray()),
  };
}

bool TqnDBMigration::migration(TqnSQLiteConnection& database) {
  TqnSchemaMigrator migrator(database);
  for (TqnDBMigration& migration : knownMigrations()) migrator.addMigration(std::move(migration));
  // A failure here shows again as a failed version insert below.
  if (!migrator.hasMigrationsTable()) migrator.createMigrationsTable();
  return migrator.migrateDatabaseToVersion(std::numeric_limits<std::uint64_t>::max());
}

bool TqnDBMigration::migration(const std::filesystem::path& file) {
  TqnSQLiteConnection database(file);
  if (!database.open()) return false;
  return migration(database);
}

void TqnSchemaMigrator::addMigration(TqnDBMigration migration) {
  for (TqnDBMigration& known : mMigrations) {
    if (known.version() == migration.version()) {
      known = std::move(migration);
      return;
    }
  }
  mMigrations.push_back(std::move(migration));
}

bool TqnSchemaMigrator::hasMigrationsTable() {
  auto rows = mDatabase.executeQuery("SELECT name FROM sqlite_master WHERE type='table' AND name=?",
                                     {TqnSQLValue("schema_migrations")});
  return rows && rows->next();
}

bool TqnSchemaMigrator::createMigrationsTable() {
  if (mDatabase.executeUpdate("CREATE TABLE schema_migrations(version INTEGER UNIQUE NOT NULL)")) return true;
  mError = mDatabase.lastErrorMessage();
  return false;
}

std::vector<std::uint64_t> TqnSchemaMigrator::appliedVersions() {
  std::vector<std::uint64_t> versions;
  auto rows = mDatabase.executeQuery("SELECT version FROM schema_migrations");
  while (rows && rows->next())
    versions.push_back(static_cast<std::uint64_t>(rows->longLongForColumn("version")));
  std::sort(versions.begin(), versions.end());
  return versions;
}

std::vector<std::uint64_t> TqnSchemaMigrator::pendingVersions() {
  std::vector<std::uint64_t> applied = appliedVersions();
  std::vector<std::uint64_t> pending;
  for (const TqnDBMigration& migration : mMigrations) {
    if (!std::binary_search(applied.begin(), applied.end(), migration.version())) {
      pending.push_back(migration.version());
    }
  }
  std::sort(pending.begin(), pending.end());
  return pending;
}

bool TqnSchemaMigrator::migrateDatabaseToVersion(std::uint64_t version) {
  bool ok = true;
  for (std::uint64_t pending : pendingVersions()) {
    if (pending > version) break;
    const TqnDBMigration* migration = nullptr;
    for (const TqnDBMigration& known : mMigrations) {
      if (known.version() == pending) migration = &known;
    }
    // Each version whole or not at all: a transaction of its own, or a
    // savepoint inside the caller's (which then writes the file once).
    const bool nested = mDatabase.inTransaction();
    if (!(nested ? mDatabase.executeUpdate("SAVEPOINT schema_migration") : mDatabase.beginTransaction())) {
      mError = mDatabase.lastErrorMessage();
      return false;
    }
    auto undo = [&] {
      if (nested) {
        mDatabase.executeUpdate("ROLLBACK TO schema_migration");
        mDatabase.executeUpdate("RELEASE schema_migration");
      } else {
        mDatabase.rollback();
      }
    };
    ok = migration->migrateDatabase(mDatabase, &mError) &&
         mDatabase.executeUpdate("INSERT INTO schema_migrations(version) VALUES (?)",
                                 {TqnSQLValue(static_cast<std::int64_t>(pending))});
    if (!ok) {
      mError = mDatabase.lastErrorMessage();
      undo();
      return false;
    }
    if (!(nested ? mDatabase.executeUpdate("RELEASE schema_migration") : mDatabase.commit())) {
      mError = mDatabase.lastErrorMessage();
      undo();
      return false;
    }
  }
  return ok;
}
