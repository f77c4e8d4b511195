#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "models/book/AnswerRecords.h"
#include "models/book/Books.h"
#include "models/book/ZoneAnswers.h"
#include "services/storage/TqnSQLite.h"

class TqnAppData;

// The database file of the versions before 3.0, "message.rdb" in the
// documents folder: read to turn the downloaded books into collect requests,
// emptied user by user and removed when no downloaded book is left. Its
// structure is never changed here. Main thread.
class OldDataBase {
 public:
  static constexpr const char* kFileName = "message.rdb";

  // None whenever the file is missing; otherwise the one object on it.
  static std::shared_ptr<OldDataBase> instance();
  static std::filesystem::path filePath();

  OldDataBase(std::filesystem::path file, std::shared_ptr<TqnAppData> appData);

  // The current user's books, one per book id.
  std::vector<std::shared_ptr<TqnBook>> getAllDownloadBooks();
  std::shared_ptr<TqnStandardAnswerList> getStandardAnswerListWithBookID(std::int64_t bookId);
  std::shared_ptr<TqnUserAnswerList> getUserAnswerListWithBookID(std::int64_t bookId);
  // The current user's books; the file goes when no book of anyone is left.
  void deleteOldDownloadBook();
  void clearCache() { deleteOldDB(); }
  void deleteOldDB();
  // Every downloaded answer of the current user, as collect requests.
  std::shared_ptr<ZoneSelfAnswerList> getOldConvertNewRequestAnswerList();

 private:
  std::string userIdText() const;
  std::int64_t userId() const;

  std::filesystem::path mFile;
  std::shared_ptr<TqnAppData> mAppData;
  TqnSQLiteConnection mDatabase;
};
