#include "services/legacy/OldDataBase.h"

#include <set>
#include <system_error>

#include "platform/foundation/AppFolders.h"
#include "services/storage/TqnAppData.h"
#include "services/storage/TqnDBProtocol.h"

std::filesystem::path OldDataBase::filePath() { return fnd::AppFolders::documents() / kFileName; }

std::shared_ptr<OldDataBase> OldDataBase::instance() {
  static std::mutex mutex;
  static std::shared_ptr<OldDataBase> shared;
  std::lock_guard lock(mutex);
  const std::filesystem::path path = filePath();
  std::error_code error;
  if (!std::filesystem::exists(path, error)) {
    shared.reset();
    return nullptr;
  }
  if (!shared || shared->mFile != path) shared = std::make_shared<OldDataBase>(path, TqnAppData::instance());
  return shared;
}

OldDataBase::OldDataBase(std::filesystem::path file, std::shared_ptr<TqnAppData> appData)
    : mFile(std::move(file)), mAppData(std::move(appData)), mDatabase(mFile) {
  mDatabase.open();
}

std::string OldDataBase::userIdText() const {
  return mAppData && mAppData->userId() ? *mAppData->userId() : std::string();
}

std::int64_t OldDataBase::userId() const {
  const std::string text = userIdText();
  return text.empty() ? 0 : std::strtoll(text.c_str(), nullptr, 10);
}

std::vector<std::shared_ptr<TqnBook>> OldDataBase::getAllDownloadBooks() {
  std::vector<std::shared_ptr<TqnBook>> books;
  std::set<std::int64_t> seen;
  auto rows = mDatabase.executeQuery("select * from downloadAnswerTable where userID = ?", {userIdText()});
  while (rows && rows->next()) {
    const auto content = rows->stringForColumn("content");
    if (!content || content->empty()) continue;
    auto book = tqn_json::readOrNull<TqnBook>(*content);
    if (!book || !book->hasId() || !seen.insert(book->getId()).second) continue;
    books.push_back(std::move(book));
  }
  return books;
}

namespace {
template <class List>
std::shared_ptr<List> lastContent(TqnSQLiteConnection& db, std::string_view sql, const std::string& user,
                                  std::int64_t bookId) {
  std::optional<std::string> content;
  auto rows = db.executeQuery(sql, {user, bookId});
  while (rows && rows->next()) content = rows->stringForColumn("content");
  if (!content || content->empty()) return nullptr;
  return tqn_json::readOrNull<List>(*content);
}
}  // namespace

std::shared_ptr<TqnStandardAnswerList> OldDataBase::getStandardAnswerListWithBookID(std::int64_t bookId) {
  return lastContent<TqnStandardAnswerList>(
      mDatabase, "select content from standardAnswerListTable where user_id=? and book_id=?", userIdText(),
      bookId);
}

std::shared_ptr<TqnUserAnswerList> OldDataBase::getUserAnswerListWithBookID(std::int64_t bookId) {
  return lastContent<TqnUserAnswerList>(
      mDatabase, "select content from userAnswerListTable where user_id=? and book_id=?", userIdText(),
      bookId);
}

void OldDataBase::deleteOldDownloadBook() {
  if (!mDatabase.executeUpdate("delete from downloadAnswerTable where userID=?", {userIdText()})) return;
  auto rows = mDatabase.executeQuery("select * from downloadAnswerTable");
  // Only a table that could be read and is empty lets the file go.
  if (rows && !rows->next()) {
    rows.reset();
    deleteOldDB();
  }
}

void OldDataBase::deleteOldDB() {
  mDatabase.close();
  std::error_code error;
  std::filesystem::remove(mFile, error);
}

std::shared_ptr<ZoneSelfAnswerList> OldDataBase::getOldConvertNewRequestAnswerList() {
  auto list = std::make_shared<ZoneSelfAnswerList>();
  const std::int64_t user = userId();
  for (const auto& book : getAllDownloadBooks()) {
    const std::int64_t bookId = book->getId();
    if (const auto standard = getStandardAnswerListWithBookID(bookId); standard && standard->size() > 0) {
      auto answer = std::make_shared<ZoneSelfAnswer>();
      answer->setUserId(user);
      answer->setAnswerType(2);
      answer->setId(bookId);
      answer->setOwnerId(-1);
      list->add(answer);
    }
    if (const auto uploaded = getUserAnswerListWithBookID(bookId); uploaded && uploaded->size() > 0) {
      for (std::size_t i = 0; i < uploaded->size(); ++i) {
        const auto item = uploaded->item(i);
        if (!item || !item->hasId()) continue;
        auto answer = std::make_shared<ZoneSelfAnswer>();
        answer->setUserId(user);
        answer->setAnswerType(1);
        answer->setId(item->getId());
        answer->setOwnerId(item->hasUid() ? item->getUid() : 0);
        list->add(answer);
      }
    }
  }
  return list;
}
