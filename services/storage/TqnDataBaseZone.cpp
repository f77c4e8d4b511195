// Downloaded answers and papers, and the browsing history.
#include <cmath>

#include "services/storage/TqnDBTables.h"
#include "services/storage/TqnDataBase.h"

namespace t = tqn_db;

namespace {

template <class T>
std::int64_t idOf(const T& model) {
  return model.hasId() ? model.getId() : 0;
}

}  // namespace

bool TqnDataBase::addOrUpdateDownloadZoneAnswer(const ZoneSelfAnswer& answer) {
  TqnColumnValues columns = TqnDBProtocol<ZoneSelfAnswer>::columnValues(answer, nowSeconds());
  columns.set(t::kUserId, currentUserId());
  return insertOrUpdateTable(t::kZoneAnswerTable, columns, {t::kAnswerId, t::kUserId});
}

std::shared_ptr<ZoneSelfAnswerList> TqnDataBase::getMyDownloadAnswerList() {
  auto list = std::make_shared<ZoneSelfAnswerList>();
  auto rows = selectFromTable(t::kZoneAnswerTable, {{t::kUserId, currentUserId()}}, t::kId, true);
  while (rows && rows->next()) list->add(TqnDBProtocol<ZoneSelfAnswer>::initWithResultSet(*rows));
  return list;
}

bool TqnDataBase::deleteMyDownloadAnswer(const ZoneSelfAnswer& answer) {
  return deleteFromTable(t::kZoneAnswerTable, {{t::kAnswerId, idOf(answer)}, {t::kUserId, currentUserId()}});
}

bool TqnDataBase::deleteMyDownloadAnswerList(const ZoneSelfAnswerList& list) {
  // Rows first: an answer whose row stays keeps its pages readable offline.
  bool all = true;
  std::vector<const ZoneSelfAnswer*> deleted;
  TqnSQLiteConnection::Batch batch(*mDatabase);
  for (const QModelPtr& item : list) {
    const auto* answer = dynamic_cast<const ZoneSelfAnswer*>(item.get());
    if (answer && deleteMyDownloadAnswer(*answer)) {
      deleted.push_back(answer);
    } else {
      all = false;
    }
  }
  // Rows that stay after all keep their pages.
  if (!batch.commit()) return false;
  if (mImageRemover) {
    for (const ZoneSelfAnswer* answer : deleted) mImageRemover(*answer);
  }
  return all;
}

bool TqnDataBase::existDownloadAnswer(const ZoneSelfAnswer& answer) {
  return countRows(selectFromTable(t::kZoneAnswerTable,
                                   {{t::kAnswerId, idOf(answer)}, {t::kUserId, currentUserId()}})) > 0;
}

bool TqnDataBase::deleteAllDownloadAnswer() { return deleteFromTable(t::kZoneAnswerTable, {}); }

bool TqnDataBase::addOrUpdateDownloadZonePaper(const ZoneSelfPaper& paper) {
  TqnColumnValues columns = TqnDBProtocol<ZoneSelfPaper>::columnValues(paper, nowSeconds());
  columns.set(t::kUserId, currentUserId());
  return insertOrUpdateTable(t::kZonePaperTable, columns, {t::kPaperId, t::kUserId});
}

std::shared_ptr<ZoneSelfPaperList> TqnDataBase::getMyDownloadPaperList() {
  auto list = std::make_shared<ZoneSelfPaperList>();
  auto rows = selectFromTable(t::kZonePaperTable, {{t::kUserId, currentUserId()}}, t::kId, true);
  while (rows && rows->next()) list->add(TqnDBProtocol<ZoneSelfPaper>::initWithResultSet(*rows));
  return list;
}

bool TqnDataBase::deleteMyDownloadPaper(const ZoneSelfPaper& paper) {
  return deleteFromTable(t::kZonePaperTable, {{t::kPaperId, idOf(paper)}, {t::kUserId, currentUserId()}});
}

bool TqnDataBase::deleteMyDownloadPaperList(const ZoneSelfPaperList& list) {
  bool all = true;
  TqnSQLiteConnection::Batch batch(*mDatabase);
  for (const QModelPtr& item : list) {
    const auto* paper = dynamic_cast<const ZoneSelfPaper*>(item.get());
    if (!paper || !deleteMyDownloadPaper(*paper)) all = false;
  }
  return batch.commit() && all;
}

bool TqnDataBase::existDownloadPaper(const ZoneSelfPaper& paper) {
  return countRows(selectFromTable(t::kZonePaperTable,
                                   {{t::kPaperId, idOf(paper)}, {t::kUserId, currentUserId()}})) > 0;
}

bool TqnDataBase::deleteAllDownloadPaper() { return deleteFromTable(t::kZonePaperTable, {}); }

// ---- Browsing history

bool TqnDataBase::addOrUpdateBrowsingHistory(const AQBaseModel& item, unsigned type, long lastReadPage) {
  return insertOrUpdateTable(t::kBrowsingHistoryTable,
                             {{t::kModelInfo, tqn_json::write(item)},
                              {t::kListType, type},
                              {t::kObjectId, getObjectIdWithModel(item, type)},
                              {t::kUserId, currentUserId()},
                              {t::kUpdateTime, nowSeconds()},
                              {t::kLastPage, lastReadPage}},
                             {t::kObjectId, t::kListType});
}

std::shared_ptr<AQListModel> TqnDataBase::getBrowsingHistoryListWithType(unsigned type) {
  auto list = std::static_pointer_cast<AQListModel>(getInitObjectWithType(type, true));
  std::vector<std::int64_t> beyondLimit;
  auto rows = selectFromTable(t::kBrowsingHistoryTable, {{t::kListType, type}}, t::kUpdateTime, true);
  while (rows && rows->next()) {
    if (list->size() >= kBrowsingHistoryLimit) {
      // Removed by the row's own key: an item whose JSON cannot be read
      // has no object id to find its row by.
      beyondLimit.push_back(rows->longLongForColumn(t::kId.view()));
      continue;
    }
    QModelPtr item = getInitObjectWithType(type, false);
    std::string text = rows->stringForColumn(t::kModelInfo.view()).value_or(std::string());
    if (!text.empty() && !tqn_json::readInto(text, item)) item = getInitObjectWithType(type, false);

    TqnBrowsingState* state = nullptr;
    if (auto* answer = dynamic_cast<ZoneSelfAnswer*>(item.get())) {
      state = &answer->extension<TqnBrowsingState>();
      state->lastReadPage = rows->longLongForColumn(t::kLastPage.view());
    } else if (auto* paper = dynamic_cast<ZoneSelfPaper*>(item.get())) {
      state = &paper->extension<TqnBrowsingState>();
    }
    if (state) {
      state->browsingUserId = rows->longLongForColumn(t::kUserId.view());
      auto seconds = static_cast<std::int64_t>(std::floor(rows->doubleForColumn(t::kUpdateTime.view())));
      state->readDate = std::chrono::sys_seconds(std::chrono::seconds(seconds));
    }
    list->add(std::move(item));
  }
  rows.reset();
  TqnSQLiteConnection::Batch batch(*mDatabase);
  for (std::int64_t id : beyondLimit) deleteFromTable(t::kBrowsingHistoryTable, {{t::kId, id}});
  batch.commit();
  return list;
}

bool TqnDataBase::deleteBrowsingHistory(const AQBaseModel& item, unsigned type) {
  return deleteFromTable(t::kBrowsingHistoryTable,
                         {{t::kObjectId, getObjectIdWithModel(item, type)}, {t::kListType, type}});
}

bool TqnDataBase::deleteBrowsingHistoryList(const AQListModel& list, unsigned type) {
  bool all = true;
  TqnSQLiteConnection::Batch batch(*mDatabase);
  for (const QModelPtr& item : list) {
    if (!deleteBrowsingHistory(*item, type)) all = false;
  }
  return batch.commit() && all;
}

bool TqnDataBase::updateBrowsingHistoryModelInfo(const AQBaseModel& item, unsigned type) {
  return updateTable(t::kBrowsingHistoryTable, {{t::kModelInfo, tqn_json::write(item)}},
                     {{t::kObjectId, getObjectIdWithModel(item, type)}, {t::kListType, type}});
}

bool TqnDataBase::updateBrowsingHistoryWithCollectModel(const AQBaseModel& model, unsigned type,
                                                        bool isCollect) {
  if (type != kListTypeAnswer) return true;
  const auto* answer = dynamic_cast<const ZoneSelfAnswer*>(&model);
  if (answer && answer->hasFlag() && answer->getFlag() == 0) {
    // The user's own answer: collecting changes nothing, uncollecting drops it.
    return isCollect ? true : deleteBrowsingHistory(model, kListTypeAnswer);
  }
  std::vector<std::shared_ptr<ZoneSelfAnswer>> stored;
  auto rows = selectFromTable(t::kBrowsingHistoryTable, {{t::kListType, kListTypeAnswer},
                                                         {t::kObjectId, getObjectIdWithModel(model, type)},
                                                         {t::kUserId, currentUserId()}});
  while (rows && rows->next()) {
    stored.push_back(tqn_json::readOrEmpty<ZoneSelfAnswer>(
        rows->stringForColumn(t::kModelInfo.view()).value_or(std::string())));
  }
  rows.reset();
  bool result = true;
  for (const auto& item : stored) {
    if (item->hasReprintFlag() && item->getReprintFlag() != isCollect) {
      item->setReprintFlag(isCollect);
      result = updateBrowsingHistoryModelInfo(*item, kListTypeAnswer);
    }
  }
  return result;
}

bool TqnDataBase::updateBrowsingHistoryWithCollectModelList(const AQListModel& list, unsigned type,
                                                            bool isCollect) {
  bool all = true;
  TqnSQLiteConnection::Batch batch(*mDatabase);
  for (const QModelPtr& item : list) {
    if (!updateBrowsingHistoryWithCollectModel(*item, type, isCollect)) all = false;
  }
  return batch.commit() && all;
}
