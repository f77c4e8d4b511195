#include "services/legacy/TqnOldAnswerTable.h"

#include "services/storage/TqnDBProtocol.h"
#include "services/storage/TqnDBTables.h"
#include "services/storage/TqnDataBase.h"

namespace t = tqn_db;

bool tqn_old_answers::addOrUpdateOldDownloadRequestAnswer(TqnDataBase& db, const ZoneSelfAnswer& answer) {
  return db.insertOrUpdateTable(t::kOldAnswerTable,
                                {{t::kAnswerId, answer.hasId() ? answer.getId() : 0},
                                 {t::kModelInfo, tqn_json::write(answer)},
                                 {t::kUserId, answer.hasUserId() ? answer.getUserId() : 0}},
                                {t::kAnswerId, t::kUserId});
}

bool tqn_old_answers::addOrUpdateOldDownloadRequestAnswerList(TqnDataBase& db,
                                                              const ZoneSelfAnswerList& list) {
  bool all = true;
  TqnSQLiteConnection::Batch batch(db.database());
  for (std::size_t i = 0; i < list.size(); ++i) {
    const auto answer = list.item(i);
    if (!answer || !addOrUpdateOldDownloadRequestAnswer(db, *answer)) all = false;
  }
  return batch.commit() && all;
}

std::shared_ptr<ZoneSelfAnswerList> tqn_old_answers::getOldDownloadRequestAnswerList(TqnDataBase& db) {
  auto list = std::make_shared<ZoneSelfAnswerList>();
  auto rows = db.selectFromTable(t::kOldAnswerTable, {{t::kUserId, db.currentUserId()}}, t::kId, false);
  while (rows && rows->next()) {
    list->add(
        tqn_json::readOrEmpty<ZoneSelfAnswer>(rows->stringForColumn(t::kModelInfo.view()).value_or("")));
  }
  return list;
}

bool tqn_old_answers::deleteOldDownloadRequestAnswer(TqnDataBase& db, const ZoneSelfAnswer& answer) {
  return db.deleteFromTable(t::kOldAnswerTable, {{t::kAnswerId, answer.hasId() ? answer.getId() : 0},
                                                 {t::kUserId, answer.hasUserId() ? answer.getUserId() : 0}});
}
