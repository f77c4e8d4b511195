/*
 * Checks how a database helper creates, upgrades and downgrades its SQLite file, and how values
 * and models pass through its processor. The recording helper logs each hook with its versions and
 * can raise from it, so tests compare the log, the stored version and the schema after success and
 * after failure. Opening is lazy: the first getDatabase or getProcessor call runs the hook, and
 * after a failed open the next call tries again. Several tests open the same file through a second
 * helper or a raw sqlite3 handle to see what really reached the disk. The model tests at the end
 * bind and read fields in the order of a field selection, which has to match the order of the
 * placeholders or columns.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "framework/base/QUtil.h"
#include "framework/db/AQSQLiteOpenHelper.h"
#include "platform/foundation/AppFolders.h"
#include "tests/framework/db/DbRecords.h"
#include "tests/peer/TempDir.h"

namespace {

// Fields are matched by the hash of their name, so a key given here has to be spelled exactly as
// the one the model declares.
std::int64_t markOf(const char* key) { return QStringUtil::getHashCode(key); }
QFieldSelectionItem field(const char* key) { return QFieldSelectionItem::field(markOf(key)); }

// Each test gets documents and caches folders of its own.
class DocumentsFixture : public ::testing::Test {
 protected:
  // mDir is already constructed when this body runs, and members of derived fixtures come later
  // still, so a helper held as a member finds the folders set.
  DocumentsFixture() { fnd::AppFolders::set(mDir.path() / "Documents", mDir.path() / "Caches"); }
  // The body runs before mDir is destroyed, so the global folders stop pointing at the temporary
  // directory before it goes.
  ~DocumentsFixture() override { fnd::AppFolders::set({}, {}); }

  // Has to give the same path the helper opens: the name "Shop" becomes Shop.db in the documents
  // folder. Tests use it to look at the file from outside or to prepare it before a helper exists.
  std::filesystem::path dbFile(const std::string& name) const {
    return fnd::AppFolders::documents() / (name + ".db");
  }

  peer::TempDir mDir;
};

// Records every hook it runs; a hook can be told to raise.
class RecordingHelper : public AQDBOperator {
 public:
  RecordingHelper(std::string name, std::uint64_t version) : AQDBOperator(std::move(name), version) {}

  // One hook run. The defaulted comparison lets a test compare the whole log at once, which also
  // catches a hook that ran twice or in the wrong order.
  struct Call {
    std::string hook;
    std::uint64_t oldVersion;
    std::uint64_t newVersion;
    bool operator==(const Call&) const = default;
  };

  // The call is logged and the table made before the raise, so a failed attempt still shows in the
  // log and leaves real work behind to be undone. The other two hooks keep the same order.
  void onCreate(QSQLiteDatabase& db) override {
    // Creation is given no old version, so 0 is logged in its place, while the new one is asked of
    // the database.
    calls.push_back({"create", 0, db.getVersion()});
    db.execSQL(
        "CREATE TABLE item (id INTEGER PRIMARY KEY, name TEXT, amount INTEGER, ratio REAL, weight REAL, "
        "flag INTEGER, city TEXT, floor INTEGER);");
    if (raiseIn == "create") throw std::runtime_error("create failed");
  }
  void onUpgrade(QSQLiteDatabase& db, std::uint64_t oldVersion, std::uint64_t newVersion) override {
    calls.push_back({"upgrade", oldVersion, newVersion});
    // Fails if the table exists already, so a second attempt at an upgrade succeeds only when the
    // first was rolled back.
    db.execSQL("CREATE TABLE added (id INTEGER);");
    if (raiseIn == "upgrade") throw std::runtime_error("upgrade failed");
  }
  void onDowngrade(QSQLiteDatabase& db, std::uint64_t oldVersion, std::uint64_t newVersion) override {
    calls.push_back({"downgrade", oldVersion, newVersion});
    // Raises when the table is missing, so a repeated downgrade also depends on the earlier drop
    // having been undone.
    db.execSQL("DROP TABLE item;");
    if (raiseIn == "downgrade") throw std::runtime_error("downgrade failed");
  }

  // Reads the version from the row with id 1. Going through getProcessor opens the database first
  // if needed, so calling this on a fresh helper can itself run a hook.
  std::int64_t storedVersion() {
    return getProcessor().selectLong("SELECT version FROM version_record WHERE id=?;",
                                     {QBaseValue::packInt(1)});
  }
  // The query yields one row with a count of 0 or 1. That works because hasData takes a count of 0
  // as no data, not just the lack of a row.
  bool hasTable(const std::string& table) {
    return getProcessor().hasData("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?;",
                                  {table});
  }

  // Looks at the member directly, since getDatabase would open the database and so change the
  // answer.
  bool isOpen() const { return mDatabase.isOpen(); }

  std::vector<Call> calls;
  // Name of the hook that is to raise, or empty for none. Clearing it between two uses of one
  // helper lets the second attempt succeed.
  std::string raiseIn;
};

using Call = RecordingHelper::Call;

class QSQLiteTest : public DocumentsFixture {};

// The blocks share one file and build on each other: created at 1, opened again at 1, raised to 2,
// lowered to 0. Each helper goes out of scope before the next one opens the file.
TEST_F(QSQLiteTest, VersionsRunTheRightHookOnce) {
  {
    RecordingHelper db("DownloadDB", 1);
    EXPECT_FALSE(std::filesystem::exists(dbFile("DownloadDB")));  // nothing opens before first use
    db.getDatabase();
    // The second call must find the database open; a hook run again would add an entry to the log.
    db.getDatabase();
    EXPECT_TRUE(std::filesystem::exists(dbFile("DownloadDB")));
    EXPECT_EQ(db.calls, (std::vector<Call>{{"create", 0, 1}}));
    EXPECT_EQ(db.storedVersion(), 1);
    EXPECT_TRUE(db.hasTable("version_record"));
  }
  {
    RecordingHelper db("DownloadDB", 1);
    db.getDatabase();
    EXPECT_TRUE(db.calls.empty());
    EXPECT_EQ(db.getDatabase().getOldVersion(), 1u);
  }
  {
    RecordingHelper db("DownloadDB", 2);
    db.getDatabase();
    EXPECT_EQ(db.calls, (std::vector<Call>{{"upgrade", 1, 2}}));
    EXPECT_EQ(db.storedVersion(), 2);
    EXPECT_TRUE(db.hasTable("added"));
  }
  {
    RecordingHelper db("DownloadDB", 0);
    db.getDatabase();
    // Version 0 is a valid target, and a lower number than the stored 2 means a downgrade, not a
    // new database.
    EXPECT_EQ(db.calls, (std::vector<Call>{{"downgrade", 2, 0}}));
    EXPECT_EQ(db.storedVersion(), 0);
  }
}

TEST_F(QSQLiteTest, AFailedCreateLeavesNoFileAndIsTriedAgain) {
  RecordingHelper db("Broken", 1);
  db.raiseIn = "create";
  EXPECT_THROW(db.getDatabase(), std::runtime_error);
  EXPECT_FALSE(db.isOpen());
  // A file left here would hold no usable schema, and the next open could take it for an existing
  // database.
  EXPECT_FALSE(std::filesystem::exists(dbFile("Broken")));

  db.raiseIn.clear();
  db.getDatabase();
  // Both entries are creations from 0, so the second attempt met a new database and did not resume
  // the first.
  EXPECT_EQ(db.calls, (std::vector<Call>{{"create", 0, 1}, {"create", 0, 1}}));
  EXPECT_EQ(db.storedVersion(), 1);
}

TEST_F(QSQLiteTest, AFailedUpgradeRollsBackAndIsTriedAgain) {
  { RecordingHelper("Shop", 1).getDatabase(); }
  // The file stands at version 1, so asking for 2 makes the upgrade hook run on first use.
  RecordingHelper db("Shop", 2);
  db.raiseIn = "upgrade";
  EXPECT_THROW(db.getDatabase(), std::runtime_error);
  EXPECT_FALSE(db.isOpen());
  {
    // Another connection sees the old schema and version: the hook's work was rolled back.
    RecordingHelper same("Shop", 1);
    // Asking for the version that is stored keeps this helper from running a hook of its own,
    // which would change the state being checked.
    EXPECT_FALSE(same.hasTable("added"));
    EXPECT_EQ(same.storedVersion(), 1);
    EXPECT_TRUE(same.calls.empty());
  }

  // Not left open on version 1: the next use runs the upgrade again.
  db.raiseIn.clear();
  db.getDatabase();
  // The second attempt starts from 1 again, which shows that the failed one did not store version
  // 2.
  EXPECT_EQ(db.calls, (std::vector<Call>{{"upgrade", 1, 2}, {"upgrade", 1, 2}}));
  EXPECT_EQ(db.storedVersion(), 2);
  EXPECT_TRUE(db.hasTable("added"));
}

// Mirror of the upgrade case. Here the work to undo is a dropped table, so the rollback has to
// bring it back.
TEST_F(QSQLiteTest, AFailedDowngradeRollsBackAndIsTriedAgain) {
  { RecordingHelper("Shop", 2).getDatabase(); }
  RecordingHelper db("Shop", 1);
  db.raiseIn = "downgrade";
  EXPECT_THROW(db.getDatabase(), std::runtime_error);
  EXPECT_FALSE(db.isOpen());
  {
    RecordingHelper same("Shop", 2);
    // The hook had dropped this table before it raised; finding it again through another
    // connection proves the drop was never committed.
    EXPECT_TRUE(same.hasTable("item"));
    EXPECT_EQ(same.storedVersion(), 2);
  }
  db.raiseIn.clear();
  db.getDatabase();
  EXPECT_EQ(db.calls, (std::vector<Call>{{"downgrade", 2, 1}, {"downgrade", 2, 1}}));
  EXPECT_EQ(db.storedVersion(), 1);
  EXPECT_FALSE(db.hasTable("item"));
}

// What a process that died while making a database leaves behind: an empty
// file, or the version table without its row (and nothing else).
TEST_F(QSQLiteTest, AFileLeftEmptyByACreateIsANewDatabase) {
  // One state of a leftover file. The name only labels a failed check.
  struct Case {
    const char* name;
    const char* schema;  // run on the file before it is opened; null leaves it zero bytes
  };
  const Case cases[] = {
      {"zero bytes", nullptr},
      {"version table, no row", "CREATE TABLE version_record (id INTEGER PRIMARY KEY, version INTEGER);"},
  };
  for (const Case& c : cases) {
    // Gives LeftEmpty and LeftTable, so the second case does not open the database the first one
    // filled.
    const std::string name = std::string("Left") + (c.schema ? "Table" : "Empty");
    // Neither ofstream nor sqlite3_open makes missing folders, and no helper has opened anything
    // here yet.
    std::filesystem::create_directories(dbFile(name).parent_path());
    { std::ofstream touch(dbFile(name)); }
    if (c.schema) {
      sqlite3* raw = nullptr;
      ASSERT_EQ(sqlite3_open(dbFile(name).c_str(), &raw), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(raw, c.schema, nullptr, nullptr, nullptr), SQLITE_OK);
      // Closed before the helper opens the file, so no second connection can hold a lock during
      // the creation.
      sqlite3_close(raw);
    }
    RecordingHelper db(name, 3);
    db.getDatabase();
    // Creation is chosen although the file exists. A version table without a row does not count as
    // an older database as long as nothing else is in the file.
    EXPECT_EQ(db.calls, (std::vector<Call>{{"create", 0, 3}})) << c.name;
    EXPECT_EQ(db.storedVersion(), 3) << c.name;
    EXPECT_TRUE(db.hasTable("item")) << c.name;
  }
}

// Deletes the version row but keeps the item table. Since the file holds more than the version
// table, the lost version reads as 0 and the upgrade hook runs from 0 to 1; creating again would
// collide with the existing table.
TEST_F(QSQLiteTest, ADatabaseWithDataButNoVersionRowUpgradesFromZero) {
  {
    RecordingHelper db("Old", 1);
    db.getDatabase();
    db.getProcessor().execSQL("DELETE FROM version_record;", {});
  }
  RecordingHelper db("Old", 1);
  db.getDatabase();
  EXPECT_EQ(db.calls, (std::vector<Call>{{"upgrade", 0, 1}}));
  EXPECT_EQ(db.storedVersion(), 1);
}

// The version table here lacks its version column, so reading the version is an SQL error and not
// a missing row. Guessing 0 would run a hook on unknown data, and removing the file would lose it.
TEST_F(QSQLiteTest, AVersionThatCannotBeReadRaisesAndLeavesTheFile) {
  std::filesystem::create_directories(dbFile("Odd").parent_path());
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(dbFile("Odd").c_str(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw, "CREATE TABLE version_record (id INTEGER); CREATE TABLE kept (v TEXT);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(raw);

  RecordingHelper db("Odd", 1);
  // Caught by hand and not with EXPECT_THROW, because the name inside the exception is checked
  // too.
  try {
    db.getDatabase();
    FAIL() << "a version_record without a version column cannot be read";
  } catch (const QException& e) {
    EXPECT_EQ(e.name(), "SQLiteException");
  }
  EXPECT_FALSE(db.isOpen());
  EXPECT_TRUE(db.calls.empty());
  ASSERT_TRUE(std::filesystem::exists(dbFile("Odd")));
  ASSERT_EQ(sqlite3_open(dbFile("Odd").c_str(), &raw), SQLITE_OK);
  // The statement prepares only if the table is still there, so this shows the other data survived
  // the failed open.
  EXPECT_EQ(sqlite3_exec(raw, "SELECT v FROM kept;", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(raw);
}

// A second begin inside a transaction opens nothing further, and one end closes the whole of it.
// Without a success mark the end rolls back.
TEST_F(QSQLiteTest, TransactionsAreOneLevelDeep) {
  RecordingHelper helper("Tx", 1);
  QSQLiteDatabase& db = helper.getDatabase();
  IQDBProcessor& p = helper.getProcessor();

  // The mark must not carry over to the transaction begun next, or its end would commit the insert
  // and the count below would be 1.
  db.setTransactionSuccessful();  // no transaction: no effect
  db.beginTransaction();
  db.beginTransaction();
  p.insert("INSERT INTO item (name) VALUES (?);", {std::string("rolled back")});
  db.endTransaction();
  EXPECT_FALSE(db.inTransaction());
  db.endTransaction();  // none begun: nothing
  EXPECT_EQ(p.selectCount("SELECT count(*) FROM item;", {}), 0);

  // The processor's own calls: commit keeps the first row and rollback drops the second, so the
  // count is 1.
  p.beginTransaction();
  p.insert("INSERT INTO item (name) VALUES (?);", {std::string("kept")});
  p.commit();
  p.beginTransaction();
  p.insert("INSERT INTO item (name) VALUES (?);", {std::string("undone")});
  p.rollback();
  EXPECT_EQ(p.selectCount("SELECT count(*) FROM item;", {}), 1);
}

// The insert succeeds while the transaction is open, and the refusal comes at the commit, which
// has to raise and leave the connection outside a transaction.
TEST_F(QSQLiteTest, ACommitRefusedByAnotherConnectionRaises) {
  RecordingHelper helper("Locked", 1);
  IQDBProcessor& p = helper.getProcessor();
  p.beginTransaction();
  p.insert("INSERT INTO item (name) VALUES (?);", {std::string("pending")});

  // A reader holding a shared lock keeps the commit from writing.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(dbFile("Locked").c_str(), &other), SQLITE_OK);
  // A plain BEGIN takes no lock yet. The SELECT takes the shared lock, and the open transaction
  // holds it after the statement is done, until the COMMIT below.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN; SELECT count(*) FROM version_record;", nullptr, nullptr, nullptr),
            SQLITE_OK);
  try {
    p.commit();
    FAIL() << "the commit cannot have succeeded";
  } catch (const QException& e) {
    EXPECT_EQ(e.name(), "SQLiteException");
  }
  // The refused commit also ends the transaction. If it stayed open, the pending row would still
  // be counted below and the later insert would join it.
  EXPECT_FALSE(helper.getDatabase().inTransaction());
  // Gives up the shared lock, without which the next insert on the first connection would be
  // refused as well.
  sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  EXPECT_EQ(p.selectCount("SELECT count(*) FROM item;", {}), 0);
  p.insert("INSERT INTO item (name) VALUES (?);", {std::string("later")});  // the connection works on
  EXPECT_EQ(p.selectCount("SELECT count(*) FROM item;", {}), 1);
}

// Pins down what the processor returns at the edges: for no row, for a NULL, for a count of zero,
// and the row ids of inserts.
TEST_F(QSQLiteTest, ProcessorShapes) {
  RecordingHelper helper("Shapes", 1);
  IQDBProcessor& p = helper.getProcessor();

  // With no row the result is -1, which a caller cannot tell from a stored -1.
  EXPECT_EQ(p.selectLong("SELECT id FROM item WHERE id=?;", {QBaseValue::packInt(1)}), -1);
  EXPECT_EQ(p.selectMax("SELECT max(id) FROM item;", {}), 0);  // one row of NULL
  EXPECT_FALSE(p.hasData("SELECT id FROM item;", {}));         // no row
  EXPECT_FALSE(p.hasData("SELECT count(*) FROM item;", {}));   // a count of 0

  // The id column is an INTEGER PRIMARY KEY and so is SQLite's row id: an empty table gives 1, the
  // next insert 2.
  EXPECT_EQ(p.insert("INSERT INTO item (name) VALUES (?);", {std::string("a")}), 1);
  EXPECT_EQ(p.insert("INSERT INTO item (name) VALUES (?);", {std::string("b")}), 2);
  EXPECT_TRUE(p.hasData("SELECT count(*) FROM item;", {}));
  EXPECT_EQ(p.selectMax("SELECT max(id) FROM item;", {}), 2);

  // The rows go from (1,a) (2,b) to (1,a) (2,c), then the replace makes (1,d) (2,c), and the
  // delete leaves (1,d).
  p.update("UPDATE item SET name=? WHERE id=?;", {std::string("c"), QBaseValue::packLong(2)});
  p.replace("REPLACE INTO item (id, name) VALUES (?, ?);", {QBaseValue::packLong(1), std::string("d")});
  p.remove("DELETE FROM item WHERE name=?;", {std::string("c")});
  std::vector<std::string> names;
  struct Names : IQDBQueryReader {
    std::vector<std::string>* out;
    bool read(std::int64_t, QSQLiteCursor& c) override {
      // getString gives no value for SQL NULL, so the fallback text would show up in the
      // comparison.
      out->push_back(c.getString(0).value_or("<null>"));
      return false;
    }
  } reader;
  reader.out = &names;
  EXPECT_TRUE(p.select("SELECT name FROM item ORDER BY id;", {}, &reader));
  EXPECT_EQ(names, (std::vector<std::string>{"d"}));
}

TEST_F(QSQLiteTest, StatementFailuresRaise) {
  struct Case {
    std::function<void(IQDBProcessor&)> run;
    const char* reason;
  };
  // Each reason is the start of the text the exception must carry, and it tells apart which kind
  // of call failed.
  const std::vector<Case> cases = {
      {[](IQDBProcessor& p) { p.execSQL("NOT SQL", {}); }, "execSQL2"},
      {[](IQDBProcessor& p) { p.select("NOT SQL", {}, nullptr); }, "rawQuery"},
      {[](IQDBProcessor& p) { p.insert("INSERT INTO item (id) VALUES (?);", {QBaseValue::packLong(1)}); },
       "execSQL3"},
  };
  RecordingHelper helper("Fail", 1);
  IQDBProcessor& p = helper.getProcessor();
  // Takes primary key 1, so the insert in the last case fails as a duplicate although its SQL is
  // valid.
  p.insert("INSERT INTO item (id) VALUES (1);", {});
  for (const Case& c : cases) {
    try {
      c.run(p);
      ADD_FAILURE() << c.reason << " did not raise";
    } catch (const QException& e) {
      EXPECT_EQ(e.name(), "SQLiteException");
      // rfind from position 0 finds a match only at the very start, so this is a prefix test; text
      // may follow the reason.
      EXPECT_EQ(e.reason().rfind(c.reason, 0), 0u) << e.reason();
    }
  }

  helper.getDatabase().close();
  QSQLiteDatabase& closed = helper.getDatabase();  // reopens
  closed.close();
  // Built straight on the closed database. Going through the helper would open it again, as the
  // line above relies on.
  QDBProcessor direct(closed);
  // On a closed database a statement that writes raises, while the reads below give the same
  // answers as for no data: false and -1.
  EXPECT_THROW(direct.execSQL("DELETE FROM item;", {}), QSQLiteException);
  EXPECT_FALSE(direct.select("SELECT id FROM item;", {}, nullptr));
  EXPECT_EQ(direct.selectLong("SELECT id FROM item;", {}), -1);
}

TEST_F(QSQLiteTest, ArgumentsBindByKind) {
  RecordingHelper helper("Bind", 1);
  IQDBProcessor& p = helper.getProcessor();
  // Needs more than 32 bits (the unsigned limit is 4,294,967,295), so it would come back changed
  // if packInt or getInt narrowed it.
  const std::int64_t big = 5'000'000'000;
  // The quotes in the text would break the statement if arguments were pasted into the SQL. The
  // last argument is empty and is stored as NULL.
  p.insert(
      "INSERT INTO item (id, name, amount, ratio, weight, flag, city) VALUES (?, ?, ?, ?, ?, ?, ?);",
      {QBaseValue::packLong(7), std::string("书 \"quoted\""), QBaseValue::packInt(big),
       QBaseValue::packDouble(0.25), QBaseValue::packFloat(1.5f), QBaseValue::packBoolean(true), QDBArg{}});
  auto cursor =
      helper.getDatabase().rawQuery("SELECT id, name, amount, ratio, weight, flag, city FROM item;", {});
  ASSERT_TRUE(cursor->moveToNext());
  EXPECT_EQ(cursor->getLong(0), 7);
  EXPECT_EQ(cursor->getString(1), "书 \"quoted\"");
  EXPECT_EQ(cursor->getInt(2), big);
  // 0.25, and 1.5 below, are exact in binary, so comparing for equality is sound.
  EXPECT_EQ(cursor->getDouble(3), 0.25);
  EXPECT_EQ(cursor->getFloat(4), 1.5f);
  EXPECT_EQ(cursor->getInt(5), 1);
  // A NULL column reads as no value when asked for text, but as 0 when asked for a number.
  EXPECT_EQ(cursor->getString(6), std::nullopt);
  EXPECT_EQ(cursor->getInt(6), 0);
  EXPECT_FALSE(cursor->moveToNext());
  cursor->close();

  // A model is no SQL value: refused before anything runs.
  EXPECT_THROW(p.insert("INSERT INTO item (name, amount) VALUES (?, ?);",
                        {QModelPtr(std::make_shared<DbItem>()), QBaseValue::packInt(1)}),
               QDBException);
  // Still the one row from above: the refused insert wrote nothing, not even its valid second
  // argument.
  EXPECT_EQ(p.selectCount("SELECT count(*) FROM item;", {}), 1);
}

// Base for the model tests. A field selection says which fields of a model are bound to the
// placeholders, or filled from the columns, and in what order.
class QDBModelTest : public DocumentsFixture {
 protected:
  std::shared_ptr<DbItem> item(std::int64_t id, const char* name) {
    auto record = std::make_shared<DbItem>();
    record->setId(id);
    record->setName(name);
    return record;
  }

  const QFieldSelection mRowFields{field("id"),    field("name"),   field("amount"),
                                   field("ratio"), field("weight"), field("flag")};
  // The nested entry is flattened in place, giving id, city, floor, name. That is the order of the
  // placeholders in mInsertPlace and of the columns in the nested select.
  const QFieldSelection mPlaceFields{
      field("id"), QFieldSelectionItem::key("place", {field("city"), field("floor")}), field("name")};
  const std::string mInsertRow =
      "INSERT INTO item (id, name, amount, ratio, weight, flag) VALUES (?, ?, ?, ?, ?, ?);";
  const std::string mInsertPlace = "INSERT INTO item (id, city, floor, name) VALUES (?, ?, ?, ?);";
  // Made after the folders are set, as members follow the base class, and opened on first use, so
  // each test starts with an empty item table.
  RecordingHelper mDb{"Models", 1};
};

TEST_F(QDBModelTest, InsertBindsFieldsWithAbsentOnesAsNull) {
  auto full = item(1, "书");
  full->setAmount(5'000'000'000);
  full->setRatio(0.5);
  full->setWeight(2.5f);
  // False is a present value and has to be stored as 0; the sparse record below leaves the flag
  // out and gets NULL.
  full->setFlag(false);
  EXPECT_EQ(mDb.insertModel(*full, mRowFields, mInsertRow, {}), 1);

  auto sparse = std::make_shared<DbItem>();
  sparse->setId(2);  // name, count, ratio, weight, flag absent
  EXPECT_EQ(mDb.insertModel(*sparse, mRowFields, mInsertRow, {}), 2);

  IQDBProcessor& p = mDb.getProcessor();
  EXPECT_EQ(p.selectLong("SELECT amount FROM item WHERE id=1;", {}), 5'000'000'000);
  EXPECT_EQ(p.selectLong("SELECT flag FROM item WHERE id=1;", {}), 0);
  // The expression gives 1 only if each column is NULL. One bound zero or empty text would make it
  // 0, which hasData takes as no data.
  EXPECT_TRUE(p.hasData(
      "SELECT name IS NULL AND amount IS NULL AND ratio IS NULL AND weight IS NULL AND flag IS NULL "
      "FROM item WHERE id=2;",
      {}));

  // Extra arguments follow the model's.
  mDb.updateModel(*item(0, "renamed"), {field("name")}, "UPDATE item SET name=? WHERE id=?;",
                  {QBaseValue::packLong(1)});
  // Only the name is selected, so the record's id of 0 is not bound and does not matter.
  EXPECT_TRUE(
      mDb.hasModel(*item(0, "renamed"), {field("name")}, "SELECT count(*) FROM item WHERE name=?;", {}));
  mDb.deleteModel(*item(2, ""), {field("id")}, "DELETE FROM item WHERE id=?;", {});
  mDb.replaceModel(*item(1, "replaced"), {field("id"), field("name")},
                   "REPLACE INTO item (id, name) VALUES (?, ?);", {});
  // Row 2 was deleted and row 1 replaced under its own id, so one row is left.
  EXPECT_EQ(p.selectCount("SELECT count(*) FROM item;", {}), 1);
  EXPECT_FALSE(mDb.hasModel(*item(2, ""), {field("id")}, "SELECT id FROM item WHERE id=?;", {}));
}

TEST_F(QDBModelTest, NestedModelsBindTheirSelectedFields) {
  auto withPlace = item(1, "a");
  auto place = std::make_shared<DbPlace>();
  place->setCity("上海");
  place->setFloor(3);
  withPlace->setPlace(place);
  // Binds 1, 上海, 3 and a, in the flattened order.
  mDb.insertModel(*withPlace, mPlaceFields, mInsertPlace, {});
  mDb.insertModel(*item(2, "b"), mPlaceFields, mInsertPlace, {});  // no place: two NULLs, name still fourth

  IQDBProcessor& p = mDb.getProcessor();
  EXPECT_TRUE(
      p.hasData("SELECT count(*) FROM item WHERE id=1 AND city='上海' AND floor=3 AND name='a';", {}));
  EXPECT_TRUE(
      p.hasData("SELECT count(*) FROM item WHERE id=2 AND city IS NULL AND floor IS NULL AND name='b';", {}));
}

TEST_F(QDBModelTest, AFieldTheModelLacksIsRefused) {
  EXPECT_THROW(mDb.insertModel(*item(1, "a"), {field("id"), field("nope"), field("name")},
                               "INSERT INTO item (id, name) VALUES (?, ?);", {}),
               QDBException);
  // Had the unknown field been skipped, the remaining two values would have matched the two
  // placeholders and a row would be here.
  EXPECT_EQ(mDb.getProcessor().selectCount("SELECT count(*) FROM item;", {}), 0);
}

TEST_F(QDBModelTest, SelectReadsColumnsIntoFields) {
  // Row 2 mixes NULLs with a flag of 0, so the test can tell an absent field from one that is
  // present and false.
  mDb.getProcessor().execSQL(
      "INSERT INTO item (id, name, amount, ratio, weight, flag, city, floor) VALUES "
      "(1, 'a', 5000000000, 0.5, 2.5, 1, '北京', 4), (2, 'b', NULL, NULL, NULL, 0, NULL, NULL);",
      {});
  const std::string byId = "SELECT id, name, amount, ratio, weight, flag FROM item WHERE id=?;";

  // The model passed in decides what the row is read into. The result comes back as the base type
  // and is cast to reach the getters.
  auto one = std::dynamic_pointer_cast<DbItem>(
      mDb.selectModel(std::make_shared<DbItem>(), mRowFields, byId, {QBaseValue::packLong(1)}));
  ASSERT_TRUE(one);
  EXPECT_EQ(one->getId(), 1);
  EXPECT_EQ(one->getName(), "a");
  EXPECT_EQ(one->getAmount(), 5'000'000'000);
  EXPECT_EQ(one->getRatio(), 0.5);
  EXPECT_EQ(one->getWeight(), 2.5f);
  EXPECT_TRUE(one->getFlag());

  // SQL NULL leaves the field absent.
  auto two = std::dynamic_pointer_cast<DbItem>(
      mDb.selectModel(std::make_shared<DbItem>(), mRowFields, byId, {QBaseValue::packLong(2)}));
  ASSERT_TRUE(two);
  EXPECT_FALSE(two->hasAmount());
  EXPECT_FALSE(two->hasRatio());
  // The stored 0 makes the flag present, in contrast to the NULL columns checked above.
  EXPECT_TRUE(two->hasFlag());
  EXPECT_FALSE(two->getFlag());

  // No matching row gives null for a single model, while a list comes back empty, as the list test
  // shows.
  EXPECT_EQ(mDb.selectModel(std::make_shared<DbItem>(), mRowFields, byId, {QBaseValue::packLong(9)}),
            nullptr);

  // Arguments from another model's fields.
  auto byModel = std::dynamic_pointer_cast<DbItem>(
      mDb.selectModel(std::make_shared<DbItem>(), {field("name")}, *item(2, "x"), {field("id")},
                      "SELECT name FROM item WHERE id=?;", {}));
  ASSERT_TRUE(byModel);
  EXPECT_EQ(byModel->getName(), "b");
}

TEST_F(QDBModelTest, SelectFillsNestedModelsAndLists) {
  mDb.getProcessor().execSQL(
      "INSERT INTO item (id, name, city, floor) VALUES (1, 'a', '北京', 4), (2, 'b', '西安', 1);", {});
  const std::string query = "SELECT id, city, floor, name FROM item ORDER BY id;";

  // Given a list model, the select adds one element per row; the ORDER BY makes index 1 the row
  // with id 2.
  auto list = std::dynamic_pointer_cast<DbItemList>(
      mDb.selectModel(std::make_shared<DbItemList>(), mPlaceFields, query, {}));
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 2u);
  auto second = list->getAs<DbItem>(1);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->getId(), 2);
  EXPECT_EQ(second->getName(), "b");
  // The nested place is filled from the two middle columns, so a wrong split would also shift the
  // name that follows.
  EXPECT_EQ(second->getPlace()->getCity(), "西安");
  EXPECT_EQ(second->getPlace()->getFloor(), 1);

  auto empty = std::dynamic_pointer_cast<DbItemList>(
      mDb.selectModel(std::make_shared<DbItemList>(), mPlaceFields,
                      "SELECT id, city, floor, name FROM item WHERE id>9;", {}));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->size(), 0u);
}

TEST_F(QDBModelTest, OnlyDeclaredFieldsCanBeRead) {
  mDb.getProcessor().execSQL("INSERT INTO item (id, name) VALUES (1, 'a');", {});
  try {
    mDb.selectModel(std::make_shared<DbItem>(), {field("id"), field("undeclared")},
                    "SELECT id, name FROM item;", {});
    FAIL() << "an undeclared field cannot be read";
  } catch (const QDBException& e) {
    EXPECT_EQ(e.name(), "QDBException");
    // The reason is compared in full, so changing the message in the getter means changing it
    // here.
    EXPECT_EQ(e.reason(), "QDBModelGetter不支持该方法");
  }
}

}  // namespace
