#include "services/storage/TqnDataBase.h"

#include <cctype>

#include "framework/base/QNumberText.h"
#include "framework/base/QUtf16.h"
#include "framework/model/QJSONDeserializer.h"
#include "framework/model/QJSONSerializer.h"
#include "platform/foundation/AppFolders.h"
#include "services/storage/TqnDBMigration.h"
#include "services/storage/TqnDBTables.h"

namespace t = tqn_db;

namespace {

// Leading digits as far as they go (after blanks and a sign); 0 when none.
std::int64_t leadingNumber(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
  return qnum::scanIntPrefix(text.substr(start)).value_or(0);
}

std::int64_t leadingNumber(const std::optional<std::string>& text) {
  return text ? leadingNumber(std::string_view(*text)) : 0;
}

}  // namespace

std::shared_ptr<TqnDataBase> TqnDataBase::instance() {
  static const std::shared_ptr<TqnDataBase> shared =
      std::make_shared<TqnDataBase>(fnd::AppFolders::documents() / t::kFileName, TqnAppData::instance());
  return shared;
}

TqnDataBase::TqnDataBase(std::filesystem::path file, std::shared_ptr<TqnAppData> appData)
    : mDatabase(std::make_unique<TqnSQLiteConnection>(std::move(file))),
      mAppData(std::move(appData)),
      mClock(std::make_shared<fnd::WallClock>()) {
  createDatabase();
}

bool TqnDataBase::createDatabase() {
  if (!mDatabase->open()) return false;
  // The schema's steps in one transaction: a new file is written once, not
  // once for each version and index.
  TqnSQLiteConnection::Batch schema(*mDatabase);
  TqnDBMigration::migration(*mDatabase);
  TqnDBMigration::createIndexes(*mDatabase);
  schema.commit();
  return true;
}

double TqnDataBase::nowSeconds() const { return static_cast<double>(mClock->wallMillis()) / 1000.0; }

std::int64_t TqnDataBase::currentUserId() const { return mAppData ? leadingNumber(mAppData->userId()) : 0; }

std::size_t TqnDataBase::countRows(std::unique_ptr<TqnResultSet> rows) {
  std::size_t count = 0;
  while (rows && rows->next()) ++count;
  return count;
}

// ---- Generic operations

bool TqnDataBase::insertIntoTable(TqnSQLName table, const TqnColumnValues& columnValues) {
  TqnSQLArguments arguments;
  std::string sql = TqnSQLTool::insertBoundSQLWithTable(table, columnValues, arguments);
  return mDatabase->executeUpdate(sql, arguments);
}

bool TqnDataBase::deleteFromTable(TqnSQLName table, const TqnColumnValues& conditions) {
  TqnSQLArguments arguments;
  std::string sql = TqnSQLTool::deleteBoundSQLWithTable(table, conditions, arguments);
  return mDatabase->executeUpdate(sql, arguments);
}

bool TqnDataBase::updateTable(TqnSQLName table, const TqnColumnValues& columnValues,
                              const TqnColumnValues& conditions) {
  if (conditions.empty()) return false;
  TqnSQLArguments arguments;
  std::string sql = TqnSQLTool::updateBoundSQLWithTable(table, columnValues, conditions, arguments);
  return mDatabase->executeUpdate(sql, arguments);
}

std::unique_ptr<TqnResultSet> TqnDataBase::selectFromTable(TqnSQLName table,
                                                           const TqnColumnValues& conditions,
                                                           TqnSQLOrderColumn orderByColumn, bool isDesc,
                                                           std::optional<std::uint64_t> limit,
                                                           std::optional<std::uint64_t> offset) {
  TqnSQLArguments arguments;
  std::string sql =
      TqnSQLTool::selectBoundSQLWithTable(table, conditions, orderByColumn, isDesc, limit, offset, arguments);
  return mDatabase->executeQuery(sql, arguments);
}

std::unique_ptr<TqnResultSet> TqnDataBase::selectFromTable(TqnSQLName table,
                                                           const TqnColumnValues& conditions,
                                                           TqnSQLOrderColumn orderByColumn, bool isDesc) {
  return selectFromTable(table, conditions, orderByColumn, isDesc, std::nullopt, std::nullopt);
}

std::unique_ptr<TqnResultSet> TqnDataBase::selectFromTable(TqnSQLName table,
                                                           const TqnColumnValues& conditions) {
  return selectFromTable(table, conditions, std::nullopt, false);
}

bool TqnDataBase::safeDeleteFromTable(TqnSQLName table, const TqnColumnValues& conditions) {
  if (countRows(selectFromTable(table, conditions)) == 0) return true;
  return deleteFromTable(table, conditions);
}

bool TqnDataBase::insertOrUpdateTable(TqnSQLName table, const TqnColumnValues& columnValues,
                                      const std::vector<TqnSQLName>& conditionColumns) {
  TqnColumnValues conditions;
  for (TqnSQLName name : conditionColumns) {
    if (const TqnSQLValue* value = columnValues.find(name.view())) conditions.set(name, *value);
  }
  if (countRows(selectFromTable(table, conditions)) == 0) return insertIntoTable(table, columnValues);
  return updateTable(table, columnValues, conditions);
}

// ---- List types

std::int64_t TqnDataBase::getObjectIdWithModel(const AQBaseModel& model, unsigned type) {
  auto idOf = [&model](auto* typed) -> std::int64_t {
    using T = std::remove_const_t<std::remove_pointer_t<decltype(typed)>>;
    const auto* item = dynamic_cast<const T*>(&model);
    return item && item->hasId() ? item->getId() : 0;
  };
  switch (type) {
    case kListTypeAnswer:
      return idOf(static_cast<const ZoneSelfAnswer*>(nullptr));
    case kListTypePaper:
      return idOf(static_cast<const ZoneSelfPaper*>(nullptr));
    case kListTypeProblem:
      return idOf(static_cast<const ZoneSelfProblem*>(nullptr));
    default:
      return 0;
  }
}

QModelPtr TqnDataBase::getInitObjectWithType(unsigned type, bool isList) {
  switch (type) {
    case kListTypeAnswer:
      return isList ? QModelPtr(std::make_shared<ZoneSelfAnswerList>()) : std::make_shared<ZoneSelfAnswer>();
    case kListTypePaper:
      return isList ? QModelPtr(std::make_shared<ZoneSelfPaperList>()) : std::make_shared<ZoneSelfPaper>();
    case kListTypeProblem:
      return isList ? QModelPtr(std::make_shared<ZoneSelfProblemList>())
                    : std::make_shared<ZoneSelfProblem>();
    default:
      return isList ? QModelPtr(std::make_shared<AQListModel>()) : std::make_shared<QBaseObjectModel>();
  }
}

// ---- Whole-database actions

bool TqnDataBase::logout() {
  bool user = deleteUser();
  bool lists = deleteZoneList();
  return user && lists;
}

bool TqnDataBase::clearCache() {
  bool lists = deleteAllRleaxList();
  bool categories = deleteRelaxCategoryList();
  bool answers = deleteAllDownloadAnswer();
  // Papers too: their page images go with the cache, so a kept row would
  // claim a download that can no longer be read.
  bool papers = deleteAllDownloadPaper();
  return lists && categories && answers && papers;
}

// ---- User, daily activity, reading position

bool TqnDataBase::addOrUpdateUser(const TqnUser& user) {
  return insertOrUpdateTable(t::kUserTable, TqnDBProtocol<TqnUser>::columnValues(user), {t::kId});
}

std::shared_ptr<TqnUser> TqnDataBase::getUser() {
  std::shared_ptr<TqnUser> user;
  auto rows = selectFromTable(t::kUserTable, {{t::kId, 1}});
  while (rows && rows->next()) user = TqnDBProtocol<TqnUser>::initWithResultSet(*rows);
  rows.reset();
  if (!user) return nullptr;
  if (user->hasPassword()) {
    // A row of an earlier version: its password moves to the secure store
    // once, and the row is written again without it.
    // Until the store takes it, the row keeps it and so does this answer.
    bool stored =
        mAppData && (mAppData->password().has_value() || mAppData->setPassword(user->getPassword()));
    if (stored) {
      addOrUpdateUser(*user);
      user->setPassword(std::nullopt);
    }
  }
  if (mAppData) {
    if (auto password = mAppData->password()) user->setPassword(*password);
  }
  return user;
}

bool TqnDataBase::deleteUser() { return deleteFromTable(t::kUserTable, {}); }

bool TqnDataBase::addStatisticsDay(TqnStatisticsDay& day) {
  day.setDeviceId(mAppData ? leadingNumber(mAppData->deviceId()) : 0);
  return insertIntoTable(t::kDayActiveTable, TqnDBProtocol<TqnStatisticsDay>::columnValues(day));
}

bool TqnDataBase::deleteStatisticsDay() { return deleteFromTable(t::kDayActiveTable, {}); }

std::shared_ptr<TqnStatisticsDayList> TqnDataBase::getStatisticsDayList() {
  auto list = std::make_shared<TqnStatisticsDayList>();
  auto rows = selectFromTable(t::kDayActiveTable, {}, t::kId, false);
  while (rows && rows->next()) list->add(TqnDBProtocol<TqnStatisticsDay>::initWithResultSet(*rows));
  return list;
}

std::int32_t TqnDataBase::getPageNumberWithID(std::int64_t objectId, unsigned type) {
  std::int32_t page = 0;
  auto rows = selectFromTable(t::kCachePageTable, {{t::kObjId, objectId}, {t::kType, type}});
  while (rows && rows->next()) page = rows->intForColumn(t::kPageIndex.view());
  return page;
}

bool TqnDataBase::addOrUpdatePageNumberWithWithID(std::int64_t objectId, long pageNum, unsigned type) {
  return insertOrUpdateTable(t::kCachePageTable,
                             {{t::kObjId, objectId}, {t::kType, type}, {t::kPageIndex, pageNum}},
                             {t::kObjId, t::kType});
}

// ---- Messages

bool TqnDataBase::existPushMessage(const TqnMessage& message) {
  // A message is told apart by id, user and whether it is a notice, so a
  // notice and a personal message of the same id never hide each other.
  bool notice = message.hasType() && message.getType() == kNoticeMessageType;
  auto rows =
      selectFromTable(t::kPushMsgTable, {{t::kMid, message.hasId() ? message.getId() : 0},
                                         {t::kUserId, message.hasUserId() ? message.getUserId() : 0}});
  while (rows && rows->next()) {
    if ((rows->longLongForColumn(t::kType.view()) == kNoticeMessageType) == notice) return true;
  }
  return false;
}

bool TqnDataBase::existPushMessageWithMid(std::int64_t mid, bool isGlobal) {
  TqnMessage message;
  message.setId(mid);
  if (isGlobal) message.setType(kNoticeMessageType);
  message.setUserId(currentUserId());
  return existPushMessage(message);
}

bool TqnDataBase::existPushMessageWithMid(std::string_view mid, bool isGlobal) {
  return existPushMessageWithMid(leadingNumber(mid), isGlobal);
}

int TqnDataBase::addPushMessage(TqnMessage& message) {
  message.setUserId(currentUserId());
  message.setUnread(1);
  if (!message.hasBookId()) message.setBookId(0);
  if (!message.hasNickname()) message.setNickname(std::string());
  if (!message.hasHeadPortrait()) message.setHeadPortrait(std::string());
  if (existPushMessage(message)) return kPushMessageDuplicate;
  if (!insertIntoTable(t::kPushMsgTable, TqnDBProtocol<TqnMessage>::columnValues(message))) {
    return kPushMessageFailed;
  }
  if (mMessageAdded) mMessageAdded();
  return kPushMessageStored;
}

std::shared_ptr<TqnMessageList> TqnDataBase::getAllPushMessages() {
  auto list = std::make_shared<TqnMessageList>();
  auto rows = selectFromTable(t::kPushMsgTable, {{t::kUserId, currentUserId()}}, t::kTime, true);
  while (rows && rows->next()) list->add(TqnDBProtocol<TqnMessage>::initWithResultSet(*rows));
  return list;
}

bool TqnDataBase::deletePushMessages() {
  return deleteFromTable(t::kPushMsgTable, {{t::kUserId, currentUserId()}});
}

bool TqnDataBase::updatePushMessageUnread() {
  return updateTable(t::kPushMsgTable, {{t::kUnread, 0}}, {{t::kUserId, currentUserId()}});
}

std::int64_t TqnDataBase::getPushMessageUnreadCount() {
  return static_cast<std::int64_t>(
      countRows(selectFromTable(t::kPushMsgTable, {{t::kUserId, currentUserId()}, {t::kUnread, 1}})));
}

bool TqnDataBase::updateAddFriendType(unsigned type, std::int64_t friendId) {
  return updateTable(t::kPushMsgTable, {{t::kFriendType, type}},
                     {{t::kUserId, currentUserId()}, {t::kBookId, friendId}, {t::kFriendType, 0}});
}

// ---- Cached lists and configurations

bool TqnDataBase::addOrUpdateRelaxList(const RelaxArticleBaseList& list, std::int64_t categoryId) {
  // An empty reply never replaces the cached list.
  if (list.size() == 0) return false;
  TqnColumnValues columns = TqnDBProtocol<RelaxArticleBaseList>::columnValues(list);
  columns.set(t::kCategoryId, categoryId);
  return insertOrUpdateTable(t::kRelaxListTable, columns, {t::kCategoryId});
}

std::shared_ptr<RelaxArticleBaseList> TqnDataBase::getRelaxListWithCategoryId(std::int64_t categoryId) {
  std::shared_ptr<RelaxArticleBaseList> list;
  auto rows = selectFromTable(t::kRelaxListTable, {{t::kCategoryId, categoryId}});
  while (rows && rows->next()) list = TqnDBProtocol<RelaxArticleBaseList>::initWithResultSet(*rows);
  return list ? list : std::make_shared<RelaxArticleBaseList>();
}

bool TqnDataBase::deleteAllRleaxList() { return deleteFromTable(t::kRelaxListTable, {}); }

bool TqnDataBase::addOrUpdateRelaxCategoryList(const std::shared_ptr<const RelaxCategoryList>& list) {
  if (!list || list->size() == 0) return false;
  return insertOrUpdateTable(t::kRelaxCategoryTable, TqnDBProtocol<RelaxCategoryList>::columnValues(*list),
                             {t::kId});
}

std::shared_ptr<RelaxCategoryList> TqnDataBase::getRelaxCategoryList() {
  std::shared_ptr<RelaxCategoryList> list;
  auto rows = selectFromTable(t::kRelaxCategoryTable, {});
  while (rows && rows->next()) list = TqnDBProtocol<RelaxCategoryList>::initWithResultSet(*rows);
  return list ? list : std::make_shared<RelaxCategoryList>();
}

bool TqnDataBase::deleteRelaxCategoryList() { return deleteFromTable(t::kRelaxCategoryTable, {}); }

bool TqnDataBase::addOrUpdateZoneList(const AQListModel& list, unsigned type) {
  return insertOrUpdateTable(t::kZoneListTable,
                             {{t::kModelInfo, tqn_json::write(list)}, {t::kListType, type}}, {t::kListType});
}

std::shared_ptr<AQListModel> TqnDataBase::getZoneListWithType(unsigned type) {
  std::shared_ptr<AQListModel> list;
  auto rows = selectFromTable(t::kZoneListTable, {{t::kListType, type}});
  while (rows && rows->next()) {
    list = std::static_pointer_cast<AQListModel>(getInitObjectWithType(type, true));
    std::string text = rows->stringForColumn(t::kModelInfo.view()).value_or(std::string());
    if (!text.empty() && !tqn_json::readInto(text, list)) {
      list = std::static_pointer_cast<AQListModel>(getInitObjectWithType(type, true));
    }
  }
  return list;
}

bool TqnDataBase::deleteZoneListModel(const AQBaseModel& item, unsigned type) {
  std::shared_ptr<AQListModel> list = getZoneListWithType(type);
  if (!list) return true;
  std::int64_t id = getObjectIdWithModel(item, type);
  for (std::size_t i = 0; i < list->size(); ++i) {
    if (getObjectIdWithModel(*list->get(i), type) == id) {
      list->removeWithIndex(i);
      return addOrUpdateZoneList(*list, type);
    }
  }
  return true;
}

bool TqnDataBase::deleteZoneList() { return deleteFromTable(t::kZoneListTable, {}); }

bool TqnDataBase::addOrUpdateModelInfo(TqnSQLName table, const QArgsModel& config) {
  return insertOrUpdateTable(table, {{t::kId, 1}, {t::kModelInfo, tqn_json::write(config)}}, {t::kId});
}

std::shared_ptr<QArgsModel> TqnDataBase::getModelInfoConfig(TqnSQLName table) {
  std::string text;
  auto rows = selectFromTable(table, {{t::kId, 1}});
  while (rows && rows->next()) text = rows->stringForColumn(t::kModelInfo.view()).value_or(std::string());
  return tqn_json::readOrNull<QArgsModel>(text);
}

bool TqnDataBase::addOrUpdateBookInfoConfig(const QArgsModel& config) {
  return addOrUpdateModelInfo(t::kBookInfoConfigTable, config);
}

std::shared_ptr<QArgsModel> TqnDataBase::getBookInfoConfig() {
  return getModelInfoConfig(t::kBookInfoConfigTable);
}

bool TqnDataBase::addOrUpdateAdvertConfig(const QArgsModel& config) {
  return addOrUpdateModelInfo(t::kAdvertConfigTable, config);
}

std::shared_ptr<QArgsModel> TqnDataBase::getAdvertConfig() {
  return getModelInfoConfig(t::kAdvertConfigTable);
}

const std::vector<std::string>& TqnDataBase::advertSwitchHeaderNames() {
  static const std::vector<std::string> names = {"advertiseChannelSwitch", "advertisePositionSwitch",
                                                 "applicationBackAwakeTime", "kaipingSelfAdvertiseSurplus"};
  return names;
}

bool TqnDataBase::addOrUpdateAdvertSwitch(const std::map<std::string, std::string>& headers) {
  // Cookies and session headers of the reply never reach the file.
  QBaseObjectModel document;
  for (const std::string& name : advertSwitchHeaderNames()) {
    auto found = headers.find(name);
    if (found == headers.end()) continue;
    document.assignField(QFieldGetter::createWithMark(qtext::hash(name), name, found->second));
  }
  std::string bytes = tqn_json::write(document);
  if (bytes.empty()) return false;
  return insertOrUpdateTable(t::kAdvertSwitchTable,
                             {{t::kId, 1}, {t::kModelInfo, TqnSQLBytes{std::move(bytes)}}}, {t::kId});
}

std::optional<std::map<std::string, std::string>> TqnDataBase::getAdvertAdvertSwitch() {
  std::optional<TqnSQLBytes> bytes;
  auto rows = selectFromTable(t::kAdvertSwitchTable, {{t::kId, 1}});
  while (rows && rows->next()) {
    if (auto data = rows->dataForColumn(t::kModelInfo.view())) bytes = std::move(data);
  }
  if (!bytes) return std::nullopt;
  auto document = std::make_shared<QBaseObjectModel>();
  if (bytes->data.empty() || !tqn_json::readInto(bytes->data, document)) return std::nullopt;
  std::map<std::string, std::string> headers;
  for (std::size_t i = 0; i < document->getGettersSize(); ++i) {
    const QFieldGetter& field = document->getGetter(i);
    const std::string* key = field.getSMark();
    const std::string* value = field.getStringValue();
    if (key && value) headers[*key] = *value;
  }
  return headers;
}
