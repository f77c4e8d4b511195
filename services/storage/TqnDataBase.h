#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/Request/QArgsModel.h"
#include "framework/model/AQListModel.h"
#include "platform/foundation/Clock.h"
#include "services/storage/TqnAppData.h"
#include "services/storage/TqnDBProtocol.h"
#include "services/storage/TqnSQLTool.h"
#include "services/storage/TqnSQLite.h"

// The application's local database "TQNDataBase": one connection for the
// run, the schema brought up to date when it opens, generic operations and
// the operations of every table. Used from the main thread only. Nothing
// here raises: a statement that cannot run answers false, a query that
// cannot run reads as no rows.
class TqnDataBase {
 public:
  // List types of the zone lists and the browsing history.
  static constexpr unsigned kListTypeAnswer = 0;
  static constexpr unsigned kListTypePaper = 1;
  static constexpr unsigned kListTypeProblem = 2;
  // A message of this type is a broadcast notice.
  static constexpr std::int64_t kNoticeMessageType = 4;
  static constexpr std::size_t kBrowsingHistoryLimit = 20;
  // addPushMessage answers.
  static constexpr int kPushMessageDuplicate = 0;
  static constexpr int kPushMessageStored = 1;
  static constexpr int kPushMessageFailed = 2;

  // The shared object on the documents folder's file and the shared settings.
  static std::shared_ptr<TqnDataBase> instance();

  // Opens (creating) the file and migrates it; a failed open leaves the
  // connection unopened, and every operation then fails.
  TqnDataBase(std::filesystem::path file, std::shared_ptr<TqnAppData> appData);
  TqnDataBase(const TqnDataBase&) = delete;
  TqnDataBase& operator=(const TqnDataBase&) = delete;

  TqnSQLiteConnection& database() { return *mDatabase; }
  void setDatabase(std::unique_ptr<TqnSQLiteConnection> database) { mDatabase = std::move(database); }
  // Opens the connection and, only when that worked, migrates the schema.
  bool createDatabase();

  // The clock of update_time (the wall clock unless a test sets one).
  void setClock(std::shared_ptr<fnd::Clock> clock) { mClock = std::move(clock); }
  // Called after a new message was stored (the global state raises its count).
  void setMessageAddedHandler(std::function<void()> handler) { mMessageAdded = std::move(handler); }
  // Removes an answer's cached page images (the image layer knows their addresses).
  void setDownloadImageRemover(std::function<void(const ZoneSelfAnswer&)> remover) {
    mImageRemover = std::move(remover);
  }

  // The settings' userId as a 64-bit number: leading digits, 0 when absent.
  std::int64_t currentUserId() const;

  // Generic operations.
  bool insertIntoTable(TqnSQLName table, const TqnColumnValues& columnValues);
  // Empty conditions delete every row.
  bool deleteFromTable(TqnSQLName table, const TqnColumnValues& conditions);
  // Empty conditions are refused: nothing rewrites a whole table.
  bool updateTable(TqnSQLName table, const TqnColumnValues& columnValues, const TqnColumnValues& conditions);
  std::unique_ptr<TqnResultSet> selectFromTable(TqnSQLName table, const TqnColumnValues& conditions,
                                                TqnSQLOrderColumn orderByColumn, bool isDesc,
                                                std::optional<std::uint64_t> limit,
                                                std::optional<std::uint64_t> offset);
  std::unique_ptr<TqnResultSet> selectFromTable(TqnSQLName table, const TqnColumnValues& conditions,
                                                TqnSQLOrderColumn orderByColumn, bool isDesc);
  std::unique_ptr<TqnResultSet> selectFromTable(TqnSQLName table, const TqnColumnValues& conditions);
  // True without a delete when nothing matches.
  bool safeDeleteFromTable(TqnSQLName table, const TqnColumnValues& conditions);
  // Updates the rows matching the condition columns' values, or inserts when none does.
  bool insertOrUpdateTable(TqnSQLName table, const TqnColumnValues& columnValues,
                           const std::vector<TqnSQLName>& conditionColumns);

  // List types.
  static std::int64_t getObjectIdWithModel(const AQBaseModel& model, unsigned type);
  static QModelPtr getInitObjectWithType(unsigned type, bool isList);

  // Sign-out: the user row and the cached zone lists.
  bool logout();
  // Cached article lists and categories, and every downloaded answer and paper.
  bool clearCache();

  // The logged-in user.
  bool addOrUpdateUser(const TqnUser& user);
  std::shared_ptr<TqnUser> getUser();
  bool deleteUser();

  // Daily activity waiting for upload.
  bool addStatisticsDay(TqnStatisticsDay& day);
  bool deleteStatisticsDay();
  std::shared_ptr<TqnStatisticsDayList> getStatisticsDayList();

  // Last read page per object and kind.
  std::int32_t getPageNumberWithID(std::int64_t objectId, unsigned type);
  bool addOrUpdatePageNumberWithWithID(std::int64_t objectId, long pageNum, unsigned type);

  // Messages.
  bool existPushMessage(const TqnMessage& message);
  bool existPushMessageWithMid(std::int64_t mid, bool isGlobal);
  bool existPushMessageWithMid(std::string_view mid, bool isGlobal);
  int addPushMessage(TqnMessage& message);
  std::shared_ptr<TqnMessageList> getAllPushMessages();
  bool deletePushMessages();
  bool updatePushMessageUnread();
  std::int64_t getPushMessageUnreadCount();
  bool updateAddFriendType(unsigned type, std::int64_t friendId);

  // Cached lists and configurations.
  bool addOrUpdateRelaxList(const RelaxArticleBaseList& list, std::int64_t categoryId);
  std::shared_ptr<RelaxArticleBaseList> getRelaxListWithCategoryId(std::int64_t categoryId);
  bool deleteAllRleaxList();
  bool addOrUpdateRelaxCategoryList(const std::shared_ptr<const RelaxCategoryList>& list);
  std::shared_ptr<RelaxCategoryList> getRelaxCategoryList();
  bool deleteRelaxCategoryList();
  bool addOrUpdateZoneList(const AQListModel& list, unsigned type);
  // nullptr when the type was never cached.
  std::shared_ptr<AQListModel> getZoneListWithType(unsigned type);
  bool deleteZoneListModel(const AQBaseModel& item, unsigned type);
  bool deleteZoneList();
  bool addOrUpdateBookInfoConfig(const QArgsModel& config);
  std::shared_ptr<QArgsModel> getBookInfoConfig();
  bool addOrUpdateAdvertConfig(const QArgsModel& config);
  std::shared_ptr<QArgsModel> getAdvertConfig();
  // Keeps only the advert headers of a reply's header set.
  bool addOrUpdateAdvertSwitch(const std::map<std::string, std::string>& headers);
  std::optional<std::map<std::string, std::string>> getAdvertAdvertSwitch();
  // The headers kept by addOrUpdateAdvertSwitch.
  static const std::vector<std::string>& advertSwitchHeaderNames();

  // Downloaded answers and papers of the current user.
  bool addOrUpdateDownloadZoneAnswer(const ZoneSelfAnswer& answer);
  std::shared_ptr<ZoneSelfAnswerList> getMyDownloadAnswerList();
  bool deleteMyDownloadAnswer(const ZoneSelfAnswer& answer);
  bool deleteMyDownloadAnswerList(const ZoneSelfAnswerList& list);
  bool existDownloadAnswer(const ZoneSelfAnswer& answer);
  bool deleteAllDownloadAnswer();
  bool addOrUpdateDownloadZonePaper(const ZoneSelfPaper& paper);
  std::shared_ptr<ZoneSelfPaperList> getMyDownloadPaperList();
  bool deleteMyDownloadPaper(const ZoneSelfPaper& paper);
  bool deleteMyDownloadPaperList(const ZoneSelfPaperList& list);
  bool existDownloadPaper(const ZoneSelfPaper& paper);
  bool deleteAllDownloadPaper();

  // Browsing history: the newest 20 a list type, of every user of the device.
  bool addOrUpdateBrowsingHistory(const AQBaseModel& item, unsigned type, long lastReadPage);
  std::shared_ptr<AQListModel> getBrowsingHistoryListWithType(unsigned type);
  bool deleteBrowsingHistory(const AQBaseModel& item, unsigned type);
  bool deleteBrowsingHistoryList(const AQListModel& list, unsigned type);
  bool updateBrowsingHistoryModelInfo(const AQBaseModel& item, unsigned type);
  bool updateBrowsingHistoryWithCollectModel(const AQBaseModel& answer, unsigned type, bool isCollect);
  bool updateBrowsingHistoryWithCollectModelList(const AQListModel& list, unsigned type, bool isCollect);

 private:
  double nowSeconds() const;
  // Steps to the end of a result set; 0 for none.
  static std::size_t countRows(std::unique_ptr<TqnResultSet> rows);
  bool addOrUpdateModelInfo(TqnSQLName table, const QArgsModel& config);
  std::shared_ptr<QArgsModel> getModelInfoConfig(TqnSQLName table);

  std::unique_ptr<TqnSQLiteConnection> mDatabase;
  std::shared_ptr<TqnAppData> mAppData;
  std::shared_ptr<fnd::Clock> mClock;
  std::function<void()> mMessageAdded;
  std::function<void(const ZoneSelfAnswer&)> mImageRemover;
};
