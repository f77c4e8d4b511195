#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tests/peer/AppServer.h"

// The account actions of the request server: login by password (110001) and
// by a social platform's user (110020), the registration check (101336) and
// the registration (101319, multipart with an optional "head_photo"), the
// recommended answers of a new user (110042), and the profile saves (101331,
// 101463, 101566 with its "head_photo"). Accounts live in memory; passwords
// only as salted hashes. The identity check of AppServer runs before these
// (a save that names another user never gets here). Any thread.
namespace peer {

class AccountStandIn {
 public:
  static constexpr std::int64_t kCodeWrongPassword = 5002;
  static constexpr std::int64_t kCodeAccountExists = 5000;
  static constexpr std::int64_t kCodeNoAccount = 999;
  static constexpr std::int64_t kCodeBadRequest = 400;

  // New users are numbered from `firstId`.
  explicit AccountStandIn(std::int64_t firstId = 5001);

  // An account as the server keeps it: `user` without a password, with its
  // "id" and "account".
  void addAccount(nlohmann::json user, const std::string& password);
  // A platform user known to the server (register_type and identifier).
  void addPlatformAccount(nlohmann::json user);
  // The stored user of an account or of an id, without password.
  std::optional<nlohmann::json> user(const std::string& account) const;
  std::optional<nlohmann::json> userById(std::int64_t id) const;
  bool checkPassword(const std::string& account, const std::string& password) const;

  // Modes. 110020 answers position 0 only; 101566 answers a user without
  // "head_portrait"; the list 110042 answers (empty unless set).
  void setOtherLoginUserOnly(bool on);
  void setHeadReplyWithoutPortrait(bool on);
  void setRecommendations(nlohmann::json answers);
  // Where the pictures of 101319 and 101566 go (the image server's head
  // photo folder, say): the file name given and the bytes.
  void setHeadPhotoStore(std::function<void(const std::string& name, const std::string& bytes)> store);
  // Messages a password login delivers with its reply.
  void setLoginMessages(nlohmann::json messages);

  AppReply login(const AppRequest& request);
  AppReply otherLogin(const AppRequest& request);
  AppReply check(const AppRequest& request);
  AppReply registerUser(const AppRequest& request);
  AppReply recommend(const AppRequest& request);
  AppReply updateInfo(const AppRequest& request);
  AppReply updateRealName(const AppRequest& request);
  AppReply updateHead(const AppRequest& request);

  // Every action above with its number, for AppServer::addAction or a wrapper of it.
  void install(const std::function<void(std::int64_t, AppServer::Action)>& add);
  void install(AppServer& server);

 private:
  struct Account {
    nlohmann::json user;
    std::string salt;
    std::string hash;  // of salt and password
  };
  static std::string hashOf(const std::string& salt, const std::string& password);
  std::string storeHead(const AppRequest& request, std::int64_t userId);  // under mMutex; "" for none
  nlohmann::json withAreaNames(nlohmann::json user) const;

  mutable std::mutex mMutex;
  std::int64_t mNextId;
  std::map<std::string, Account> mAccounts;  // by account
  bool mUserOnly = false;
  bool mHeadWithoutPortrait = false;
  nlohmann::json mRecommendations = nlohmann::json::array();
  nlohmann::json mLoginMessages = nlohmann::json::array();
  std::function<void(const std::string&, const std::string&)> mHeadStore;
  std::int64_t mHeadCount = 0;
};

}  // namespace peer
