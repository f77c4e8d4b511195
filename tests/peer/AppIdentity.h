#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// Who may ask what, as the application's servers see it: a login or a
// registration ties its user to the device of the verified client record
// (the record's uuid), and from then on that device's requests may name no
// other user. A password travels only with the actions that need one.
namespace peer {

class AppIdentity {
 public:
  // The stand-in's failure code for a refused identity.
  static constexpr std::int64_t kCodeForbidden = 403;

  // Where an action's arguments name a user. Positions count from the start
  // of the argument list; a negative one from its end (-1: the last), for
  // actions whose earlier arguments may be left out.
  struct UserPlaces {
    std::vector<int> userIds;      // a number that is a user id
    std::vector<int> userRecords;  // a user record: its "id" is a user id
  };
  // Actions not listed name users only through the members "user_id" and
  // "uid" of their records.
  static const std::map<std::int64_t, UserPlaces>& userPlaces();
  // The login and registration actions (and the registration's check):
  // they come before an identity, so they are not held to one.
  static bool isAccountEntry(std::int64_t protocol);
  static bool mayCarryPassword(std::int64_t protocol);

  // nullopt when the request may go on, else the refusal's text.
  std::optional<std::string> check(const std::string& uuid, std::int64_t protocol,
                                   const nlohmann::json& args) const;
  // A successful reply: a login or registration ties the user of its first
  // result to the device.
  void noteReply(const std::string& uuid, std::int64_t protocol, const nlohmann::json& results);

  void signIn(const std::string& uuid, std::int64_t userId);
  void signOut(const std::string& uuid);
  std::optional<std::int64_t> signedIn(const std::string& uuid) const;

 private:
  mutable std::mutex mMutex;
  std::map<std::string, std::int64_t> mUsers;  // by device uuid
};

}  // namespace peer
