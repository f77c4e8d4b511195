#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "tests/peer/AppIdentity.h"
#include "tests/peer/AppServer.h"

// The share and message actions of the request server: the share
// configurations (101424: 14 of them and a share code of the asking user, or
// only 13 in the short mode), a stored message by its id (101460: only one of
// the user signed in on the asking device), a user's score (101354), an
// uploaded book and a book application by id (101464, 101466) and a book by
// id (101426). Any thread.
namespace peer {

class MessageShareStandIn {
 public:
  static constexpr std::int64_t kCodeNoMessage = 404;

  explicit MessageShareStandIn(AppIdentity& identity);

  // The 14 configurations in reply order; unset: ones made here, each with
  // status 0 and every field. A share code is "SC" followed by the user id.
  void setConfigurations(nlohmann::json configurations);
  static nlohmann::json defaultConfigurations();
  // Answers only the first 13.
  void setShortConfiguration(bool on);
  // A message the server holds ("id" and "user_id" set).
  void addMessage(nlohmann::json message);
  void setScore(std::int64_t userId, std::int64_t score);

  AppReply shareList(const AppRequest& request);
  AppReply message(const AppRequest& request);
  AppReply score(const AppRequest& request);
  AppReply uploadBook(const AppRequest& request);
  AppReply applyBook(const AppRequest& request);
  AppReply book(const AppRequest& request);

  void install(const std::function<void(std::int64_t, AppServer::Action)>& add);
  void install(AppServer& server);

 private:
  AppIdentity& mIdentity;
  mutable std::mutex mMutex;
  nlohmann::json mConfigurations;
  bool mShort = false;
  std::map<std::int64_t, nlohmann::json> mMessages;
  std::map<std::int64_t, std::int64_t> mScores;
};

}  // namespace peer
