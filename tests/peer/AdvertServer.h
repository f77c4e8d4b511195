#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/peer/Gate.h"
#include "tests/peer/StandInServer.h"

// The stand-in of the own advert server, on the routes of another stand-in:
// "getCurrentADByPosition.do" (the adverts of a position), "advertiseErrorGetter.do"
// (a failed fetch) and "advertiseClickLog.do" (a display or click) under
// "/tindrel_advertise/advertise/". Each position has fixture adverts whose
// pictures are paths under "/adServer/" (the test serves them from the
// image server: see picturePaths). Replies follow the mode the test sets;
// every request, its form body included, is recorded by the stand-in.
namespace peer {

class AdvertServer {
 public:
  static constexpr const char* kPath = "/tindrel_advertise/advertise/";
  static constexpr const char* kPictureRoot = "/adServer/";

  enum class Mode {
    Ok,                 // {"errcode":"ok","data":[the position's adverts, adCount of them]}
    OkEmpty,            // {"errcode":"ok","data":[]}
    OnlyDropped,        // {"errcode":"ok","data":[{"id":-1}]}
    OtherError,         // {"errcode":"e1","errmsg":"x"}
    NotJson,            // a body that is no JSON
    Hang,               // no answer until the stand-in goes (or release())
    ServerErrorOkBody,  // HTTP 500 with the Ok body
  };

  explicit AdvertServer(StandInServer& http);
  // Lets hanging requests go before the routes do.
  ~AdvertServer();
  AdvertServer(const AdvertServer&) = delete;
  AdvertServer& operator=(const AdvertServer&) = delete;

  // "http://127.0.0.1:PORT", the base the client's host is made from.
  std::string baseUrl() const { return http_.baseUrl(); }
  void setFetchMode(Mode mode);
  void setLogMode(Mode mode);  // Ok or any error mode
  // The adverts of a position (JSON objects of the wire); by default three
  // of "operationType" 3 with a picture each.
  void setAdverts(std::uint64_t position, nlohmann::json adverts);
  nlohmann::json adverts(std::uint64_t position) const;
  // Every picture path the fixtures name, under kPictureRoot.
  std::vector<std::string> picturePaths() const;
  // Answers the hanging requests (with the Ok body).
  void release();

  // The requests of one action ("getCurrentADByPosition.do", ...), oldest first.
  std::vector<RecordedRequest> requests(const std::string& action) const;

  static nlohmann::json defaultAdverts(std::uint64_t position);

 private:
  Reply answer(const std::string& action, const RecordedRequest& request);

  StandInServer& http_;
  mutable std::mutex mutex_;
  Mode fetchMode_ = Mode::Ok;
  Mode logMode_ = Mode::Ok;
  std::map<std::uint64_t, nlohmann::json> adverts_;
  std::shared_ptr<Gate> hang_ = std::make_shared<Gate>();
};

}  // namespace peer
