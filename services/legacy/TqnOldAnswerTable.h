#pragma once

#include <memory>

#include "models/book/ZoneAnswers.h"

class TqnDataBase;

// The converted answers parked in the local database's old_answer_table
// until the server has taken them: one row per answer id and owner user.
namespace tqn_old_answers {
bool addOrUpdateOldDownloadRequestAnswer(TqnDataBase& db, const ZoneSelfAnswer& answer);
// True only when every answer was parked (and for an empty list).
bool addOrUpdateOldDownloadRequestAnswerList(TqnDataBase& db, const ZoneSelfAnswerList& list);
// The current user's parked answers, oldest first.
std::shared_ptr<ZoneSelfAnswerList> getOldDownloadRequestAnswerList(TqnDataBase& db);
// By the answer's id and its own user_id.
bool deleteOldDownloadRequestAnswer(TqnDataBase& db, const ZoneSelfAnswer& answer);
}  // namespace tqn_old_answers
