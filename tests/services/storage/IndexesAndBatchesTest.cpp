// The lookup indexes, the kept query statements and batches in one transaction.
#include <sqlite3.h>

#include "services/storage/TqnDBMigration.h"
#include "tests/services/storage/StorageFixture.h"

namespace {

using Storage = StorageTest;

// What SQLite means to do for a query, joined.
std::string queryPlan(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* raw = nullptr;
  std::string plan;
  if (sqlite3_open(file.c_str(), &raw) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(raw, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &statement, nullptr) == SQLITE_OK) {
      while (sqlite3_step(statement) == SQLITE_ROW) {
        plan += reinterpret_cast<const char*>(sqlite3_column_text(statement, 3));
        plan += "; ";
      }
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(raw);
  return plan;
}

TEST_F(Storage, LookupIndexesAreMadeAtEveryOpenAndTheTablesStayAsTheyWere) {
  const std::string tablesSql = "SELECT sql FROM sqlite_master WHERE type='table' ORDER BY name";
  const std::string indexNames = "SELECT name FROM sqlite_master WHERE type='index' AND sql IS NOT NULL ORDER BY name";
  {
    // The tables a file gets from its schema versions alone, as an earlier version left it.
    TqnSQLiteConnection plain(dbPath());
    ASSERT_TRUE(plain.open());
    ASSERT_TRUE(TqnDBMigration::migration(plain));
  }
  const auto tablesBefore = rawColumn(tablesSql);
  ASSERT_TRUE(rawColumn(indexNames).empty());

  signIn("5");
  ASSERT_TRUE(db().addOrUpdateDownloadZoneAnswer(ZoneSelfAnswer()));
  const std::vector<std::string> indexes = {"browsing_history_object_type", "cache_page_object_type",
                                            "old_answer_answer_user", "zone_answer_answer_user",
                                            "zone_paper_paper_user"};
  EXPECT_EQ(rawColumn(indexNames), indexes);
  EXPECT_EQ(rawColumn(tablesSql), tablesBefore);
  EXPECT_EQ(rawColumn("SELECT version FROM schema_migrations ORDER BY version"),
            (std::vector<std::string>{"0", "1", "2", "3", "4"}))
      << "no schema version of their own";
  // The upsert's find goes through its index, not a scan of the table.
  EXPECT_NE(queryPlan(dbPath(), "SELECT * FROM zone_answer_table WHERE answer_id = ? AND user_id = ?")
                .find("zone_answer_answer_user"),
            std::string::npos);

  // Opening again finds them there.
  closeDb();
  EXPECT_TRUE(db().addOrUpdateDownloadZoneAnswer(ZoneSelfAnswer()));
  EXPECT_EQ(rawColumn(indexNames), indexes);
  EXPECT_EQ(rawColumn("SELECT COUNT(*) FROM zone_answer_table"), std::vector<std::string>{"1"});
}

TEST_F(Storage, AKeptQueryReadWhileTheSameTextIsStillBeingReadGetsRowsOfItsOwn) {
  TqnSQLiteConnection connection(dbPath());
  ASSERT_TRUE(connection.open());
  ASSERT_TRUE(connection.executeUpdate("CREATE TABLE t (k INTEGER, v TEXT)"));
  for (int k = 1; k <= 3; ++k) {
    ASSERT_TRUE(connection.executeUpdate("INSERT INTO t VALUES (?, ?)", {TqnSQLValue(std::int64_t{k}),
                                                                         TqnSQLValue("v" + std::to_string(k))}));
  }
  const std::string sql = "SELECT v FROM t WHERE k >= ? ORDER BY k";
  auto readAll = [&](std::int64_t from) {
    std::vector<std::string> values;
    auto rows = connection.executeQuery(sql, {TqnSQLValue(from)});
    while (rows && rows->next()) values.push_back(rows->stringForColumn("v").value_or("NULL"));
    return values;
  };
  for (int round = 0; round < 2; ++round) {  // the second round reads on kept statements
    auto outer = connection.executeQuery(sql, {TqnSQLValue(std::int64_t{1})});
    ASSERT_TRUE(outer && outer->next());
    EXPECT_EQ(outer->stringForColumn("v"), "v1");
    EXPECT_EQ(readAll(2), (std::vector<std::string>{"v2", "v3"}));
    ASSERT_TRUE(outer->next());
    EXPECT_EQ(outer->stringForColumn("v"), "v2") << "the inner read did not move the outer one";
  }
  EXPECT_EQ(readAll(3), std::vector<std::string>{"v3"});

  // A result set may outlive its connection's close.
  auto late = connection.executeQuery(sql, {TqnSQLValue(std::int64_t{1})});
  ASSERT_TRUE(late);
  connection.close();
  late.reset();
  EXPECT_EQ(connection.executeQuery(sql, {TqnSQLValue(std::int64_t{1})}), nullptr);
}

TEST_F(Storage, ABatchCommitsOnceJoinsAnOpenTransactionAndRollsBackWhenNotCommitted) {
  TqnSQLiteConnection connection(dbPath());
  ASSERT_TRUE(connection.open());
  ASSERT_TRUE(connection.executeUpdate("CREATE TABLE t (k INTEGER)"));
  auto insert = [&](std::int64_t k) { return connection.executeUpdate("INSERT INTO t VALUES (?)", {TqnSQLValue(k)}); };
  {
    TqnSQLiteConnection::Batch batch(connection);
    EXPECT_TRUE(connection.inTransaction());
    ASSERT_TRUE(insert(1));
    EXPECT_EQ(rawColumn("SELECT COUNT(*) FROM t"), std::vector<std::string>{"0"}) << "on file only when committed";
    EXPECT_TRUE(batch.commit());
    EXPECT_FALSE(connection.inTransaction());
  }
  {
    TqnSQLiteConnection::Batch abandoned(connection);
    ASSERT_TRUE(insert(2));
  }
  {
    // A caller's batch around a list operation's own: one transaction, the caller's.
    TqnSQLiteConnection::Batch outer(connection);
    {
      TqnSQLiteConnection::Batch inner(connection);
      ASSERT_TRUE(insert(3));
      EXPECT_TRUE(inner.commit());
      EXPECT_TRUE(connection.inTransaction()) << "the inner batch left the outer one open";
    }
    EXPECT_TRUE(outer.commit());
  }
  EXPECT_EQ(rawColumn("SELECT k FROM t ORDER BY k"), (std::vector<std::string>{"1", "3"}));
}

TEST_F(Storage, ListOperationsKeepTheirOutcomesInsideACallersBatch) {
  signIn("5");
  ZoneSelfAnswerList list;
  for (int id = 1; id <= 3; ++id) {
    auto a = std::make_shared<ZoneSelfAnswer>();
    a->setId(id);
    ASSERT_TRUE(db().addOrUpdateDownloadZoneAnswer(*a));
    if (id < 3) list.add(a);
  }
  TqnSQLiteConnection::Batch batch(db().database());
  EXPECT_TRUE(db().deleteMyDownloadAnswerList(list));
  EXPECT_EQ(db().getMyDownloadAnswerList()->size(), 1u);
  EXPECT_TRUE(batch.commit());
  closeDb();
  EXPECT_EQ(db().getMyDownloadAnswerList()->size(), 1u);
}

}  // namespace
