#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>

#include "platform/foundation/AppFolders.h"
#include "services/legacy/OldDataBase.h"
#include "services/legacy/TqnOldAnswerTable.h"
#include "services/legacy/TqnOldDataConverter.h"
#include "tests/peer/Gate.h"
#include "tests/services/ServiceFixture.h"

namespace {

using J = nlohmann::json;

// A "message.rdb" as the versions before 3.0 left it: two books of user 42
// (one stored twice, plus rows that do not read), one book of user 7.
void writeOldFile(const std::filesystem::path& path) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  const auto book = [](int id) { return J{{"id", id}, {"name", "练习册"}}.dump(); };
  const std::vector<std::string> sql = {
      "create table downloadAnswerTable (_id integer primary key, userID text, content text)",
      "create table standardAnswerListTable (_id integer primary key, user_id text, book_id integer, content "
      "text)",
      "create table userAnswerListTable (_id integer primary key, user_id text, book_id integer, content "
      "text)",
  };
  for (const auto& s : sql) ASSERT_EQ(sqlite3_exec(db, s.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  const auto insert = [&](const char* statement, std::vector<std::string> values) {
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, statement, -1, &st, nullptr), SQLITE_OK);
    for (std::size_t i = 0; i < values.size(); ++i) {
      sqlite3_bind_text(st, static_cast<int>(i + 1), values[i].c_str(), -1, SQLITE_TRANSIENT);
    }
    ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
  };
  const char* books = "insert into downloadAnswerTable (userID, content) values (?, ?)";
  insert(books, {"42", book(1)});
  insert(books, {"42", book(2)});
  insert(books, {"42", book(1)});
  insert(books, {"42", ""});
  insert(books, {"42", "{not json"});
  insert(books, {"7", book(3)});
  const char* standard = "insert into standardAnswerListTable (user_id, book_id, content) values (?, ?, ?)";
  insert(standard, {"42", "1", J::array({{{"id", 1}}, {{"id", 2}}, {{"id", 3}}}).dump()});
  insert(standard, {"42", "2", J::array().dump()});
  const char* uploaded = "insert into userAnswerListTable (user_id, book_id, content) values (?, ?, ?)";
  insert(uploaded, {"42", "1", J::array({{{"id", 11}, {"uid", 5}}, {{"id", 12}, {"uid", 6}}}).dump()});
  insert(uploaded, {"42", "2", J::array({{{"id", 21}, {"uid", 8}}}).dump()});
  insert(uploaded, {"7", "3", J::array({{{"id", 31}, {"uid", 9}}}).dump()});
  sqlite3_close(db);
}

class Conversion : public svctest::ServiceFixture {
 protected:
  Conversion() {
    writeOldFile(oldPath());
    converter_ = std::make_unique<TqnOldDataConverter>(TqnOldDataConverter::Dependencies{
        [this] { return sharedManager(); }, [this] { return appData_; }, [this] { return db_; },
        [this]() -> std::shared_ptr<OldDataBase> {
          if (!std::filesystem::exists(oldPath())) return nullptr;
          if (!old_) old_ = std::make_shared<OldDataBase>(oldPath(), appData_);
          return old_;
        }});
  }
  std::filesystem::path oldPath() const { return folder_.path() / OldDataBase::kFileName; }

  std::vector<J> collectRequests() const {
    std::vector<J> out;
    for (const auto& r : server_.requests()) {
      if (r.protocol == 110021) out.push_back(r.reqJson["args"][0]);
    }
    // The requests go out together; the server sees them in any order.
    std::sort(out.begin(), out.end(), [](const J& a, const J& b) { return a["id"] < b["id"]; });
    return out;
  }
  std::vector<std::int64_t> parkedIds() {
    std::vector<std::int64_t> ids;
    const auto list = tqn_old_answers::getOldDownloadRequestAnswerList(*db_);
    for (std::size_t i = 0; i < list->size(); ++i) ids.push_back(list->item(i)->getId());
    return ids;
  }
  bool downloaded(std::int64_t id) {
    ZoneSelfAnswer answer;
    answer.setId(id);
    answer.setUserId(42);
    return db_->existDownloadAnswer(answer);
  }
  void convertAndSettle() {
    converter_->convertOldDownloadAnswerToNewZoneAnswer();
    ASSERT_TRUE(pump_.until([&] { return converter_->inFlightCount() == 0; }));
  }

  std::shared_ptr<OldDataBase> old_;
  std::unique_ptr<TqnOldDataConverter> converter_;
};

TEST_F(Conversion, OldBooksBecomeCollectRequestsAndRepliesSettleTheirRows) {
  server_.addAction(110021, [](const peer::AppRequest& r) {
    const std::int64_t id = r.reqJson["args"][0]["id"];
    if (id == 11) return peer::AppReply::failure(1000027, "已收藏");
    if (id == 12) return peer::AppReply::failure(100027, "稍后再试");
    return peer::AppReply::success(J::array({{{"id", id}, {"user_id", 42}, {"book_name", "练习册"}}}));
  });
  convertAndSettle();

  const std::vector<J> expected = {
      {{"id", 1}, {"user_id", 42}, {"answer_type", 2}, {"owner_id", -1}},
      {{"id", 11}, {"user_id", 42}, {"answer_type", 1}, {"owner_id", 5}},
      {{"id", 12}, {"user_id", 42}, {"answer_type", 1}, {"owner_id", 6}},
      {{"id", 21}, {"user_id", 42}, {"answer_type", 1}, {"owner_id", 8}},
  };
  EXPECT_EQ(collectRequests(), expected);
  EXPECT_TRUE(downloaded(1));
  EXPECT_TRUE(downloaded(21));
  EXPECT_FALSE(downloaded(11));
  // 1000027 gives the answer up; 100027 keeps it for the next login.
  EXPECT_EQ(parkedIds(), std::vector<std::int64_t>{12});

  // User 42's books are gone from the old file, user 7's are still there.
  ASSERT_TRUE(std::filesystem::exists(oldPath()));
  EXPECT_TRUE(old_->getAllDownloadBooks().empty());
  appData_->setUserId("7");
  EXPECT_EQ(old_->getAllDownloadBooks().size(), 1u);

  // The next login of 42 sends only what is still parked.
  appData_->setUserId("42");
  server_.clearRequests();
  convertAndSettle();
  EXPECT_EQ(collectRequests(), std::vector<J>{expected[2]});

  // The last user's conversion removes the file.
  appData_->setUserId("7");
  convertAndSettle();
  EXPECT_FALSE(std::filesystem::exists(oldPath()));
}

TEST_F(Conversion, AnswerInFlightIsNotSentAgainAndStaysParkedUntilStored) {
  // Owned by the action too: a server thread may still be leaving them.
  auto replies = std::make_shared<peer::Gate>(), allArrived = std::make_shared<peer::Gate>();
  auto arrived = std::make_shared<std::atomic<int>>(0);
  server_.addAction(110021, [replies, allArrived, arrived](const peer::AppRequest& r) {
    if (++*arrived == 4) allArrived->open();
    replies->pass();
    return peer::AppReply::success(J::array({{{"id", r.reqJson["args"][0]["id"]}, {"user_id", 42}}}));
  });
  // With the network time known each request goes on a thread of its own
  // (before that they queue behind the one time measurement).
  auto measured = std::make_shared<peer::Gate>();
  netTime_->getInternetDate([measured](std::int64_t) { measured->open(); });
  measured->pass();
  converter_->convertOldDownloadAnswerToNewZoneAnswer();
  allArrived->pass();
  // A user update while the requests are out: the parked answers are all in flight.
  converter_->convertOldDownloadAnswerToNewZoneAnswer();
  EXPECT_EQ(converter_->inFlightCount(), 4u);
  EXPECT_EQ(parkedIds(), (std::vector<std::int64_t>{1, 11, 12, 21}));

  // The downloaded answers cannot be stored: the parked rows must stay.
  ASSERT_TRUE(db_->database().executeUpdate("DROP TABLE zone_answer_table"));
  replies->open();
  ASSERT_TRUE(pump_.until([&] { return converter_->inFlightCount() == 0; }));
  EXPECT_EQ(server_.requestCount(), 4u);
  EXPECT_EQ(parkedIds(), (std::vector<std::int64_t>{1, 11, 12, 21}));
}

TEST_F(Conversion, SignedOutOrNoOldFileSendsNothing) {
  appData_->setUserId(std::nullopt);
  converter_->convertOldDownloadAnswerToNewZoneAnswer();
  appData_->setUserId("42");
  std::filesystem::remove(oldPath());
  converter_->convertOldDownloadAnswerToNewZoneAnswer();
  pump_.queue().runUntilIdle();
  EXPECT_EQ(server_.requestCount(), 0u);
  EXPECT_TRUE(parkedIds().empty());

  fnd::AppFolders::set(folder_.path(), folder_.path() / "Caches");
  EXPECT_FALSE(OldDataBase::instance());
  fnd::AppFolders::set({}, {});
}

}  // namespace
