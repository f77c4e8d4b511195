/*
 * Serves three advert endpoints on a shared StandInServer. The constructor registers one handler
 * per action, and they meet in answer(), which builds a reply from the adverts of the requested
 * position and then lets the current mode replace or delay it. Adverts set for a position win over
 * generated defaults. mutex_ guards modes, adverts and the gate pointer, and is released before a
 * handler waits.
 */
#include "tests/peer/AdvertServer.h"

#include <cstdlib>

namespace peer {

namespace {

// The order matters: answer() picks its behaviour by index, 0 for fetching, 1 for the error getter
// and 2 for the click log.
const char* const kActions[] = {"getCurrentADByPosition.do", "advertiseErrorGetter.do", "advertiseClickLog.do"};

Reply jsonReply(int status, const nlohmann::json& body) {
  return Reply(status, body.dump(), "application/json; charset=utf-8");
}

}  // namespace

nlohmann::json AdvertServer::defaultAdverts(std::uint64_t position) {
  nlohmann::json list = nlohmann::json::array();
  const std::string p = std::to_string(position);
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i);
    // Position 3 gives ids 300, 301 and 302. The list depends on the position alone, so repeated
    // calls agree and picturePaths() matches what was served.
    list.push_back({{"id", 100 * static_cast<int>(position) + i},
                    {"enterpriseId", "7"},  // numbers may come as texts
                    {"operationType", 3},
                    {"adName", "广告" + p + "-" + n},
                    {"adContent", "位置" + p + "的第" + std::to_string(i + 1) + "条广告：暑期阅读营报名中"},
                    {"adImageUrl", "splash/" + p + "_" + n + ".png"},
                    {"adImageThumbnailUrl", "thumb/" + p + "_" + n + ".png"},
                    {"apkSourceUrl", ""},
                    {"appleStoreUrl", "itms-apps://itunes.example/app/id" + n},
                    {"webPageUrl", "https://ad.example/page/" + p + "/" + n}});
  }
  return list;
}

AdvertServer::AdvertServer(StandInServer& http) : http_(http) {
  for (const char* action : kActions) {
    const std::string name = action;
    http_.setHandler(std::string(kPath) + name, [this, name](const RecordedRequest& r) { return answer(name, r); });
  }
}

AdvertServer::~AdvertServer() {
  // Lets a handler waiting in Hang mode go on first. The handlers hold `this`, so their paths then
  // get a fixed 404.
  release();
  for (const char* action : kActions) http_.setReply(std::string(kPath) + action, Reply(404, "gone"));
}

void AdvertServer::setFetchMode(Mode mode) {
  std::lock_guard lock(mutex_);
  fetchMode_ = mode;
}

void AdvertServer::setLogMode(Mode mode) {
  std::lock_guard lock(mutex_);
  logMode_ = mode;
}

void AdvertServer::setAdverts(std::uint64_t position, nlohmann::json adverts) {
  std::lock_guard lock(mutex_);
  adverts_[position] = std::move(adverts);
}

nlohmann::json AdvertServer::adverts(std::uint64_t position) const {
  std::lock_guard lock(mutex_);
  const auto it = adverts_.find(position);
  // A position set to an empty list stays empty; the defaults stand in just for positions that
  // were not set.
  return it == adverts_.end() ? defaultAdverts(position) : it->second;
}

std::vector<std::string> AdvertServer::picturePaths() const {
  std::vector<std::string> paths;
  // Without set adverts this gives 12 positions x 3 adverts x 2 pictures = 72 paths. Missing or
  // empty picture fields are skipped.
  for (std::uint64_t position = 1; position <= 12; ++position) {
    for (const auto& advert : adverts(position)) {
      for (const char* key : {"adImageUrl", "adImageThumbnailUrl"}) {
        if (advert.contains(key) && advert[key].is_string() && !advert[key].get<std::string>().empty()) {
          paths.push_back(std::string(kPictureRoot) + advert[key].get<std::string>());
        }
      }
    }
  }
  return paths;
}

void AdvertServer::release() {
  std::shared_ptr<Gate> gate;
  {
    std::lock_guard lock(mutex_);
    gate = hang_;
  }
  // Opened through a copied pointer, outside the lock.
  gate->open();
}

std::vector<RecordedRequest> AdvertServer::requests(const std::string& action) const {
  std::vector<RecordedRequest> found;
  for (auto& r : http_.requests()) {
    if (r.path == std::string(kPath) + action) found.push_back(std::move(r));
  }
  return found;
}

Reply AdvertServer::answer(const std::string& action, const RecordedRequest& request) {
  Mode mode;
  std::shared_ptr<Gate> gate;
  {
    // Closed before adverts() below, which locks mutex_ itself, and before the Hang wait, since
    // release() needs the mutex to reach the gate.
    std::lock_guard lock(mutex_);
    mode = action == kActions[2] ? logMode_ : fetchMode_;
    gate = hang_;
  }
  // Answered ahead of the switch, so neither mode affects this action.
  if (action == kActions[1]) return jsonReply(200, {{"errcode", "ok"}});
  nlohmann::json ok = {{"errcode", "ok"}};
  if (action == kActions[0]) {
    const auto position = std::strtoull(request.field("positionId").value_or("0").c_str(), nullptr, 10);
    const long count = std::strtol(request.field("adCount").value_or("0").c_str(), nullptr, 10);
    nlohmann::json data = nlohmann::json::array();
    for (const auto& advert : adverts(position)) {
      // An adCount of 2 gives the first two of three adverts and 5 gives the three. A missing,
      // non-numeric or negative count gives an empty "data".
      if (static_cast<long>(data.size()) >= count) break;
      data.push_back(advert);
    }
    ok["data"] = data;
  }
  switch (mode) {
    case Mode::Ok:
      return jsonReply(200, ok);
    case Mode::OkEmpty:
      return jsonReply(200, {{"errcode", "ok"}, {"data", nlohmann::json::array()}});
    case Mode::OnlyDropped:
      return jsonReply(200, {{"errcode", "ok"}, {"data", nlohmann::json::array({{{"id", -1}}})}});
    case Mode::OtherError:
      return jsonReply(200, {{"errcode", "e1"}, {"errmsg", "x"}});
    case Mode::NotJson:
      return Reply(200, "<html>busy</html>", "text/html");
    case Mode::Hang:
      // The reply was built before the wait, so adverts changed meanwhile do not show in it.
      gate->pass();
      return jsonReply(200, ok);
    case Mode::ServerErrorOkBody:
      // The body still says "ok"; the failure shows in the status alone.
      return jsonReply(500, ok);
  }
  return jsonReply(200, ok);
}

}  // namespace peer
