#include <algorithm>

#include "services/storage/TqnDBMigration.h"
#include "tests/services/storage/StorageFixture.h"

namespace {

const std::vector<std::string> kAllTables = {
    "advert_config_table",  "advert_switch_table", "bookinfo_config_table", "browsing_history_table",
    "cache_page_table",     "day_active_table",    "old_answer_table",      "push_msg_table",
    "relax_category_table", "relax_list_table",    "schema_migrations",     "user_table",
    "zone_answer_table",    "zone_list_table",     "zone_paper_table"};

class Migration : public StorageTest {
 protected:
  std::vector<std::string> tables() {
    return rawColumn(
        "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
  }
  std::vector<std::string> versions() {
    return rawColumn("SELECT version FROM schema_migrations ORDER BY version");
  }

  // A file as the first release of the schema left it: version 1's tables,
  // versions 0 and 1 recorded, and a few rows.
  void writeVersion1File() {
    std::string sql =
        "CREATE TABLE schema_migrations(version INTEGER UNIQUE NOT NULL);"
        "INSERT INTO schema_migrations(version) VALUES (0);"
        "INSERT INTO schema_migrations(version) VALUES (1);";
    for (const std::string& statement : TqnDBMigration::version1SQLArray()) sql += statement + ";";
    sql +=
        "INSERT INTO user_table (_id, model_info) VALUES (1, '{\"id\":5,\"nickname\":\"小明\"}');"
        "INSERT INTO push_msg_table (mid, user_id, content, time, unread, type, title) "
        "VALUES (7, 5, 'hello', 100, 1, 1, 't');"
        "INSERT INTO cache_page_table (obj_id, page_index, type) VALUES (42, 3, 0);";
    rawExec(sql);
  }
};

TEST_F(Migration, NewFileGetsEveryTableAndVersionsZeroToFour) {
  db();
  EXPECT_EQ(tables(), kAllTables);
  EXPECT_EQ(versions(), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
  EXPECT_EQ(rawColumn("SELECT sql FROM sqlite_master WHERE name='advert_switch_table'"),
            std::vector<std::string>{
                "CREATE TABLE advert_switch_table (_id INTEGER primary key autoincrement, model_info BLOB)"});
  // Opening again changes nothing.
  closeDb();
  db();
  EXPECT_EQ(versions(), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
}

TEST_F(Migration, Version1FileIsBroughtToVersion4WithItsRowsKept) {
  writeVersion1File();
  signIn("5");
  EXPECT_EQ(db().getAllPushMessages()->size(), 1u);
  EXPECT_EQ(tables(), kAllTables);
  EXPECT_EQ(versions(), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
  auto user = db().getUser();
  ASSERT_TRUE(user);
  EXPECT_EQ(user->getNickname(), "小明");
  EXPECT_EQ(db().getPageNumberWithID(42, 0), 3);
}

TEST_F(Migration, TablesWithoutVersionTableAreKeptAndAllVersionsRecorded) {
  std::string sql;
  for (const std::string& statement : TqnDBMigration::version1SQLArray()) sql += statement + ";";
  sql += "INSERT INTO cache_page_table (obj_id, page_index, type) VALUES (1, 9, 0);";
  rawExec(sql);
  EXPECT_EQ(db().getPageNumberWithID(1, 0), 9);
  EXPECT_EQ(versions(), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
}

TEST_F(Migration, FailingStatementRollsItsVersionBackAndLeavesLaterOnesForTheNextOpen) {
  writeVersion1File();
  // An index by the name of a version-3 table makes that version's second statement fail.
  rawExec("CREATE INDEX old_answer_table ON user_table(_id)");
  db();
  EXPECT_EQ(versions(), (std::vector<std::string>{"0", "1", "2"}));
  // The table the failing version had already created went back with it; version 4 was not tried.
  std::vector<std::string> present = tables();
  EXPECT_EQ(std::count(present.begin(), present.end(), "zone_paper_table"), 1);
  EXPECT_EQ(std::count(present.begin(), present.end(), "zone_list_table"), 0);
  EXPECT_EQ(std::count(present.begin(), present.end(), "advert_switch_table"), 0);
  // Storage on the missing tables answers as "nothing", it does not fail loudly.
  EXPECT_FALSE(db().getZoneListWithType(0));
  EXPECT_FALSE(db().addOrUpdateAdvertSwitch({{"applicationBackAwakeTime", "600"}}));

  closeDb();
  rawExec("DROP INDEX old_answer_table");
  db();
  EXPECT_EQ(versions(), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
  EXPECT_EQ(tables(), kAllTables);
}

TEST_F(Migration, MigrationsCarryTheirNamesAndAnEmptyVersionZero) {
  std::vector<TqnDBMigration> known = TqnDBMigration::knownMigrations();
  ASSERT_EQ(known.size(), 5u);
  EXPECT_EQ(known[0].version(), 0u);
  EXPECT_TRUE(known[0].name().empty());
  EXPECT_TRUE(known[0].updateArray().empty());
  EXPECT_EQ(known[2].name(), "add:空间试卷table");
  EXPECT_EQ(known[4].name(), "广告开关");
  EXPECT_EQ(known[1].updateArray().size(), 9u);
  EXPECT_EQ(known[3].updateArray().size(), 3u);
}

TEST_F(Migration, RelaxListKeysMayBeReusedOtherTablesNeverReuseKeys) {
  RelaxArticleBaseList list;
  list.add(std::make_shared<RelaxArticleBase>());
  ASSERT_TRUE(db().addOrUpdateRelaxList(list, 1));
  ASSERT_TRUE(db().addOrUpdatePageNumberWithWithID(1, 1, 0));
  ASSERT_TRUE(db().deleteAllRleaxList());
  ASSERT_TRUE(db().deleteFromTable("cache_page_table", {}));
  ASSERT_TRUE(db().addOrUpdateRelaxList(list, 2));
  ASSERT_TRUE(db().addOrUpdatePageNumberWithWithID(2, 1, 0));
  EXPECT_EQ(rawColumn("SELECT _id FROM relax_list_table"), std::vector<std::string>{"1"});
  EXPECT_EQ(rawColumn("SELECT _id FROM cache_page_table"), std::vector<std::string>{"2"});
}

}  // namespace
