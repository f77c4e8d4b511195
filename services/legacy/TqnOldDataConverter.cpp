#include "services/legacy/TqnOldDataConverter.h"

#include "services/legacy/OldDataBase.h"
#include "services/legacy/TqnOldAnswerTable.h"
#include "services/request/TqnReqManager.h"
#include "services/request/TqnTaskListener.h"
#include "services/state/TqnGlobalData.h"
#include "services/storage/TqnAppData.h"
#include "services/storage/TqnDataBase.h"

TqnOldDataConverter& TqnOldDataConverter::shared() {
  static TqnOldDataConverter converter({
      [] { return TqnGlobalData::instance()->reqManager(); },
      [] { return TqnAppData::instance(); },
      [] { return TqnDataBase::instance(); },
      [] { return OldDataBase::instance(); },
  });
  return converter;
}

TqnOldDataConverter::TqnOldDataConverter(Dependencies dependencies) : mDeps(std::move(dependencies)) {}

TqnOldDataConverter::Key TqnOldDataConverter::keyOf(const ZoneSelfAnswer& answer) {
  return {answer.hasId() ? answer.getId() : 0, answer.hasUserId() ? answer.getUserId() : 0};
}

void TqnOldDataConverter::convertOldDownloadAnswerToNewZoneAnswer() {
  const auto appData = mDeps.appData();
  if (!appData || !appData->userId() || appData->userId()->empty()) return;
  const auto db = mDeps.database();
  if (!db) return;

  std::shared_ptr<ZoneSelfAnswerList> toSend;
  const auto old = mDeps.oldDataBase();
  if (const auto converted = old ? old->getOldConvertNewRequestAnswerList() : nullptr;
      converted && converted->size() > 0) {
    // The old rows go only once every answer is safe in the new file.
    if (tqn_old_answers::addOrUpdateOldDownloadRequestAnswerList(*db, *converted))
      old->deleteOldDownloadBook();
    toSend = converted;
  } else {
    toSend = tqn_old_answers::getOldDownloadRequestAnswerList(*db);
  }
  for (std::size_t i = 0; i < toSend->size(); ++i) {
    if (const auto answer = toSend->item(i)) send(answer);
  }
}

void TqnOldDataConverter::send(const std::shared_ptr<ZoneSelfAnswer>& answer) {
  const Key key = keyOf(*answer);
  if (!mInFlight->insert(key).second) return;
  const auto manager = mDeps.reqManager();
  if (!manager) {
    mInFlight->erase(key);
    return;
  }
  const auto inFlight = mInFlight;
  const auto database = mDeps.database;
  auto listener = TqnTaskListener::listener(
      [inFlight, key, database, answer](const std::shared_ptr<QReqResultContext>& context) {
        inFlight->erase(key);
        const auto db = database();
        if (!db) return;
        const auto& resp = context->getRespData();
        const auto reply = resp && resp->hasArgs() && resp->getArgs() && resp->getArgs()->has(0)
                               ? resp->getArgs()->getModel(0, std::make_shared<ZoneSelfAnswer>())
                               : nullptr;
        // The parked row goes only once the server's answer is stored, so a
        // failed store is tried again at the next login.
        if (reply && db->addOrUpdateDownloadZoneAnswer(*reply)) {
          tqn_old_answers::deleteOldDownloadRequestAnswer(*db, *answer);
        }
      },
      [inFlight, key, database, answer](std::int64_t code, const std::optional<std::string>&,
                                        const std::shared_ptr<QReqResultContext>&) {
        inFlight->erase(key);
        if (!isFinalFailure(code)) return;
        if (const auto db = database()) tqn_old_answers::deleteOldDownloadRequestAnswer(*db, *answer);
      });
  manager->collectAnswer(answer, TqnReqManager::kHttp, listener);
}
