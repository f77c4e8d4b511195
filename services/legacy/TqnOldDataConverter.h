#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <utility>

#include "models/book/ZoneAnswers.h"

class TqnReqManager;
class TqnAppData;
class TqnDataBase;
class OldDataBase;

// After each login or user update: the answers downloaded by the old
// versions go to the server as collect requests, and what the server sends
// back is stored as downloaded answers. Answers are parked first, so an
// interrupted conversion goes on at a later login. Main thread.
class TqnOldDataConverter {
 public:
  // Failure codes after which an answer is given up.
  static bool isFinalFailure(std::int64_t code) {
    return code == 100025 || code == 1000027 || code == 100038;
  }

  struct Dependencies {
    std::function<std::shared_ptr<TqnReqManager>()> reqManager;
    std::function<std::shared_ptr<TqnAppData>()> appData;
    std::function<std::shared_ptr<TqnDataBase>()> database;
    std::function<std::shared_ptr<OldDataBase>()> oldDataBase;
  };

  // The application's converter.
  static TqnOldDataConverter& shared();
  explicit TqnOldDataConverter(Dependencies dependencies);

  void convertOldDownloadAnswerToNewZoneAnswer();
  std::size_t inFlightCount() const { return mInFlight->size(); }

 private:
  using Key = std::pair<std::int64_t, std::int64_t>;  // answer id, owner user
  static Key keyOf(const ZoneSelfAnswer& answer);
  void send(const std::shared_ptr<ZoneSelfAnswer>& answer);

  Dependencies mDeps;
  // Answers whose request has not come back: a second run leaves them out.
  std::shared_ptr<std::set<Key>> mInFlight = std::make_shared<std::set<Key>>();
};
