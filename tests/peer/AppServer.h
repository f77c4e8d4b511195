#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tests/peer/AppIdentity.h"
#include "tests/peer/StandInServer.h"

// A stand-in of the application's servers (request, search and the
// network-time web server on one loopback port). It speaks the request
// protocol: the "req" and "client" fields of a form or a multipart body, the
// client record's token and timestamp checks, replies as ordered "args", a
// Date header, and reply headers a test adds (the advert switches). Every
// request is recorded, so tests check the exact "req" text.
//
// It checks identity as the real servers do (AppIdentity): a request that
// names another user than the one signed in on its device, or carries a
// password where none belongs, is refused with kCodeForbidden.
//
// Later screens add their actions with addAction; an action without one
// answers success with no results.
namespace peer {

struct AppRequest {
  std::string path;           // kMainPath or kSearchPath
  std::string req;            // the "req" text, byte for byte
  std::string client;         // the "client" text
  nlohmann::json reqJson;     // null when "req" is not JSON
  nlohmann::json clientJson;  // null when "client" is not JSON
  std::int64_t protocol = 0;  // the action number
  bool multipart = false;
  std::vector<UploadedFile> files;
  RecordedRequest http;  // the request as received
  // "args" re-written compactly (absent: "none").
  std::string args() const;
  // The upload keys, in order.
  std::vector<std::string> fileKeys() const;
};

// The request's argument at `index`; null when "args" has no such element.
inline const nlohmann::json* arg(const AppRequest& request, std::size_t index) {
  const nlohmann::json& req = request.reqJson;
  if (!req.is_object() || !req.contains("args") || !req["args"].is_array() || index >= req["args"].size()) return nullptr;
  return &req["args"][index];
}

// A whole number as the application sends one: a JSON integer or its decimal
// text; nullopt for anything else.
inline std::optional<std::int64_t> integerOf(const nlohmann::json* value) {
  if (!value) return std::nullopt;
  if (value->is_number_integer()) return value->get<std::int64_t>();
  if (value->is_string()) {
    try {
      return std::stoll(value->get<std::string>());
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// The member `key` of an object, read as integerOf reads it; nullopt when
// `object` is no object or has no such member.
inline std::optional<std::int64_t> memberInteger(const nlohmann::json* object, const char* key) {
  if (!object || !object->is_object() || !object->contains(key)) return std::nullopt;
  return integerOf(&(*object)[key]);
}

struct AppReply {
  std::int64_t code = 1;
  std::optional<std::string> description;
  nlohmann::json args = nlohmann::json::array();
  NameValues headers;  // extra reply headers

  static AppReply success(nlohmann::json results = nlohmann::json::array());
  static AppReply failure(std::int64_t code, std::string description);
};

class AppServer {
 public:
  static constexpr const char* kMainPath = "/Tqn2014/qelto";
  static constexpr const char* kSearchPath = "/TqnSearch/qelto";
  static constexpr const char* kTimePath = "/time";
  static constexpr std::int64_t kCodeStaleTimestamp = 105;
  // The stand-in's code for a client record whose token does not check out.
  static constexpr std::int64_t kCodeBadToken = 104;

  using Action = std::function<AppReply(const AppRequest&)>;
  using Millis = std::function<std::int64_t()>;

  // `signingKey`: the constant the tokens are checked with.
  explicit AppServer(std::string signingKey, StandInServer::Options options = {});
  AppServer(const AppServer&) = delete;
  AppServer& operator=(const AppServer&) = delete;

  std::string baseUrl() const { return mHttp.baseUrl(); }
  std::string mainUrl() const { return baseUrl() + kMainPath; }
  std::string searchUrl() const { return baseUrl() + kSearchPath; }
  std::string timeUrl() const { return baseUrl() + kTimePath; }

  // A later action for the same number replaces the earlier one.
  void addAction(std::int64_t protocol, Action action);
  // The server's clock (the Date header and the timestamp check); the
  // system clock unless set.
  void setClock(Millis millis);
  // How far a timestamp may be from the server's clock; 5 minutes unless set.
  void setTimestampTolerance(std::int64_t millis);
  // The Date header's value as served, or a raw text in its place (nullopt:
  // no Date header at all).
  void setDateOverride(std::optional<std::optional<std::string>> value);

  std::vector<AppRequest> requests() const;
  AppRequest lastRequest() const;  // std::logic_error when there is none
  // Also those received while not recording.
  std::size_t requestCount() const;
  std::size_t timeRequestCount() const;
  void clearRequests();
  // Off: requests are answered and counted, not kept (here and in the HTTP
  // server below), so a long run does not grow without end. On by default.
  void setRecording(bool on);

  // "Mon, 14 Dec 2026 02:57:07 GMT".
  static std::string httpDate(std::int64_t millis);
  static std::string md5Hex(const std::string& bytes);

  StandInServer& http() { return mHttp; }
  // Who is signed in on which device; a login or registration the stand-in
  // answers with success signs its user in. Tests whose device is signed in
  // already say so with identity().signIn(uuid, userId).
  AppIdentity& identity() { return mIdentity; }

 private:
  Reply handle(const RecordedRequest& request);

  const std::string mSigningKey;
  mutable std::mutex mMutex;
  std::map<std::int64_t, Action> mActions;
  Millis mClock;
  std::int64_t mTolerance = 5 * 60 * 1000;
  std::optional<std::optional<std::string>> mDateOverride;
  std::vector<AppRequest> mRequests;
  bool mRecording = true;
  std::size_t mRequestCount = 0;
  std::size_t mTimeRequests = 0;
  AppIdentity mIdentity;
  // Last: it goes first, so no server thread outlives the state it reads.
  StandInServer mHttp;
};

}  // namespace peer
