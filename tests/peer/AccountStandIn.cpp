/*
 * Answers account requests from an in-memory map keyed by account name. install() binds protocol
 * numbers to the actions, which pick fields out of the first request argument with the small
 * helpers below, look up or change mAccounts, and reply with a JSON array whose positions carry
 * the meaning. Accounts enter through addAccount() and addPlatformAccount(), and registerUser()
 * ends in addAccount() too. mMutex guards the map, the counters and the modes. It is not
 * recursive, so code that holds it must not call a method that locks it again.
 */
#include "tests/peer/AccountStandIn.h"

#include <openssl/rand.h>

namespace peer {

using nlohmann::json;

namespace {

// Null stands for both a missing argument and one that is not an object. textOf() and numberOf()
// accept that null, so callers can chain them without a check of their own.
const json* objectArg(const AppRequest& request, std::size_t index) {
  const json* value = arg(request, index);
  return value && value->is_object() ? value : nullptr;
}

std::optional<std::string> textOf(const json* object, const char* key) {
  // The contains() test has to come first: operator[] on a const json must not be used with a key
  // that is absent.
  if (!object || !object->contains(key) || !(*object)[key].is_string()) return std::nullopt;
  return (*object)[key].get<std::string>();
}

// Takes an integer or its text form, so 120 and "120" both give 120. Fractions, booleans and null
// give nullopt.
std::optional<std::int64_t> numberOf(const json* object, const char* key) {
  if (!object || !object->contains(key)) return std::nullopt;
  const json& v = (*object)[key];
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_string()) {
    try {
      return std::stoll(v.get<std::string>());
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// Takes the password out of `user` itself, so that the record stored or sent back afterwards does
// not carry it. A missing password comes back as "", which registerUser() refuses.
std::string withoutPassword(json& user) {
  std::string password = user.value("password", std::string());
  user.erase("password");
  return password;
}

}  // namespace

AccountStandIn::AccountStandIn(std::int64_t firstId) : mNextId(firstId) {}

std::string AccountStandIn::hashOf(const std::string& salt, const std::string& password) {
  // Salt "s" and password "p" hash the text "s:p:s". addAccount() and checkPassword() both go
  // through here, so a change of the layout applies to storing and checking alike.
  return AppServer::md5Hex(salt + ":" + password + ":" + salt);
}

void AccountStandIn::addAccount(json user, const std::string& password) {
  withoutPassword(user);
  unsigned char bytes[8];
  RAND_bytes(bytes, sizeof bytes);
  // The explicit length matters: the random bytes may contain zeros, where a plain C string would
  // end.
  const std::string salt = AppServer::md5Hex(std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));
  // Copied out before `user` is moved into the map below.
  const std::string account = user.value("account", std::string());
  std::lock_guard lock(mMutex);
  // Keeps new ids above those added by hand. With mNextId at 5001, an added id 6000 moves it to
  // 6001, while id 12 leaves it alone. After a registration it changes nothing, since mNextId is
  // already one past the new id.
  if (user.contains("id") && user["id"].is_number_integer()) {
    mNextId = std::max(mNextId, user["id"].get<std::int64_t>() + 1);
  }
  // An account of the same name is replaced, along with its salt and hash.
  mAccounts[account] = {std::move(user), salt, hashOf(salt, password)};
}

void AccountStandIn::addPlatformAccount(json user) {
  withoutPassword(user);
  const std::string account = user.value("account", std::string());
  std::lock_guard lock(mMutex);
  // The empty hash marks an account without a password; checkPassword() refuses it whatever is
  // typed, so it can log in through otherLogin() but not login().
  mAccounts[account] = {std::move(user), "", ""};
}

std::optional<json> AccountStandIn::user(const std::string& account) const {
  std::lock_guard lock(mMutex);
  auto it = mAccounts.find(account);
  if (it == mAccounts.end()) return std::nullopt;
  // A copy, so the caller can use it after the lock is gone.
  return it->second.user;
}

std::optional<json> AccountStandIn::userById(std::int64_t id) const {
  std::lock_guard lock(mMutex);
  // The map is keyed by account, so an id needs a scan. A user without an "id" counts as -1.
  for (const auto& [name, entry] : mAccounts) {
    if (entry.user.value("id", std::int64_t{-1}) == id) return entry.user;
  }
  return std::nullopt;
}

bool AccountStandIn::checkPassword(const std::string& account, const std::string& password) const {
  std::lock_guard lock(mMutex);
  auto it = mAccounts.find(account);
  return it != mAccounts.end() && !it->second.hash.empty() && it->second.hash == hashOf(it->second.salt, password);
}

void AccountStandIn::setOtherLoginUserOnly(bool on) {
  std::lock_guard lock(mMutex);
  mUserOnly = on;
}

void AccountStandIn::setHeadReplyWithoutPortrait(bool on) {
  std::lock_guard lock(mMutex);
  mHeadWithoutPortrait = on;
}

void AccountStandIn::setRecommendations(json answers) {
  std::lock_guard lock(mMutex);
  mRecommendations = std::move(answers);
}

void AccountStandIn::setHeadPhotoStore(std::function<void(const std::string&, const std::string&)> store) {
  std::lock_guard lock(mMutex);
  mHeadStore = std::move(store);
}

void AccountStandIn::setLoginMessages(json messages) {
  std::lock_guard lock(mMutex);
  mLoginMessages = std::move(messages);
}

// Adds {id, name} objects beside the plain ids. City 120 becomes "南京市" from the table, city 121
// falls back to "城市121", and school 3 becomes "第3中学". It touches no members, so it works with or
// without mMutex held.
json AccountStandIn::withAreaNames(json user) const {
  static const std::map<std::int64_t, std::string> provinces = {{1, "北京市"}, {10, "江苏省"}, {19, "广东省"}};
  static const std::map<std::int64_t, std::string> cities = {{34, "北京市"}, {120, "南京市"}, {230, "广州市"}};
  auto name = [](const std::map<std::int64_t, std::string>& table, std::int64_t id, const std::string& fallback) {
    auto it = table.find(id);
    return it == table.end() ? fallback + std::to_string(id) : it->second;
  };
  const auto province = numberOf(&user, "province_id").value_or(0);
  const auto city = numberOf(&user, "city_id").value_or(0);
  const auto school = numberOf(&user, "school_id").value_or(0);
  const auto grade = numberOf(&user, "grade_id").value_or(0);
  // Written even when no province is known, as id 0 with the fallback name "省份0"; city, school and
  // grade are left out when 0.
  user["province"] = {{"id", province}, {"name", name(provinces, province, "省份")}};
  if (city) user["city"] = {{"id", city}, {"name", name(cities, city, "城市")}};
  // A city without counties has none to name.
  const auto county = numberOf(&user, "county_id").value_or(0);
  if (county > 0) user["county"] = {{"id", county}, {"name", "区县" + std::to_string(county)}};
  if (school) user["school"] = {{"id", school}, {"name", "第" + std::to_string(school) + "中学"}};
  if (grade) user["grade"] = {{"id", grade}, {"name", std::to_string(grade) + "年级"}};
  return user;
}

// Takes the first non-empty "head_photo" and ignores other files. The counter runs across users,
// so names do not repeat: user 5001 may get "u5001-1.jpg" and then "u5001-2.jpg".
std::string AccountStandIn::storeHead(const AppRequest& request, std::int64_t userId) {
  for (const auto& file : request.files) {
    if (file.key != "head_photo" || file.content.empty()) continue;
    const std::string name = "u" + std::to_string(userId) + "-" + std::to_string(++mHeadCount) + ".jpg";
    // Runs with mMutex held, so the callback must not call back into the locking methods of this
    // object. Without a callback the picture still gets its name.
    if (mHeadStore) mHeadStore(name, file.content);
    return name;
  }
  return "";
}

// [user {account, password}] -> [user, messages, textbook choices].
AppReply AccountStandIn::login(const AppRequest& request) {
  const json* sent = objectArg(request, 0);
  const auto account = textOf(sent, "account");
  const auto password = textOf(sent, "password");
  if (!account || !password) return AppReply::failure(kCodeBadRequest, "请输入账号和密码");
  // Must come before the lock below, because checkPassword() takes mMutex itself. An unknown
  // account and a wrong password give the same code.
  if (!checkPassword(*account, *password)) return AppReply::failure(kCodeWrongPassword, "账号或密码错误");
  std::lock_guard lock(mMutex);
  return AppReply::success(json::array({mAccounts[*account].user, mLoginMessages, json::array()}));
}

// [platform user {register_type, account, nickname, sex, head_portrait}] -> the same as 110001.
AppReply AccountStandIn::otherLogin(const AppRequest& request) {
  const json* sent = objectArg(request, 0);
  const auto account = textOf(sent, "account");
  if (!account || account->empty()) return AppReply::failure(kCodeBadRequest, "缺少平台账号");
  std::lock_guard lock(mMutex);
  auto it = mAccounts.find(*account);
  if (it == mAccounts.end()) return AppReply::failure(kCodeNoAccount, "该用户尚未注册");
  // In this mode the reply has one position instead of three, leaving out the two empty lists.
  if (mUserOnly) return AppReply::success(json::array({it->second.user}));
  return AppReply::success(json::array({it->second.user, json::array(), json::array()}));
}

// [registration user] -> nothing; a taken account fails.
AppReply AccountStandIn::check(const AppRequest& request) {
  const auto account = textOf(objectArg(request, 0), "account");
  if (!account || account->empty()) return AppReply::failure(kCodeBadRequest, "请输入账号");
  std::lock_guard lock(mMutex);
  if (mAccounts.count(*account)) return AppReply::failure(kCodeAccountExists, "账号已存在");
  return AppReply::success();
}

// [registration user (, invitation code)] + optional "head_photo" -> [the new user].
AppReply AccountStandIn::registerUser(const AppRequest& request) {
  const json* sent = objectArg(request, 0);
  if (!sent) return AppReply::failure(kCodeBadRequest, "缺少用户");
  json user = *sent;
  const std::string password = withoutPassword(user);
  const auto account = textOf(&user, "account");
  if (!account || account->empty() || password.empty()) return AppReply::failure(kCodeBadRequest, "请输入账号和密码");
  std::int64_t id = 0;
  {
    std::lock_guard lock(mMutex);
    // Checked before a number is drawn, so a refused registration uses up no id.
    if (mAccounts.count(*account)) return AppReply::failure(kCodeAccountExists, "账号已存在");
    // Whatever id the client sent, the server names the new user.
    id = mNextId++;
    user["id"] = id;
    user["score"] = 0;
    user["register_time"] = 1765800000000;
    // A portrait name sent by the client is dropped; the field is set again just when a picture
    // came with the request. The id has to be known by now, as it is part of the file name.
    user.erase("head_portrait");
    if (auto head = storeHead(request, id); !head.empty()) user["head_portrait"] = head;
    user = withAreaNames(std::move(user));
  }
  // Outside the block above on purpose: addAccount() locks mMutex, and calling it with the lock
  // held would deadlock.
  addAccount(user, password);
  return AppReply::success(json::array({user}));
}

// [user {id, grade_id, ...}] -> [the recommended answers].
AppReply AccountStandIn::recommend(const AppRequest&) {
  std::lock_guard lock(mMutex);
  // The whole list sits at position 0, so with nothing set the reply data is [[]].
  return AppReply::success(json::array({mRecommendations}));
}

namespace {

// The kept user of the id in the request's first record, changed by `change`.
template <class Accounts, class Change>
std::optional<json> changeUser(Accounts& accounts, std::int64_t id, Change change) {
  // A template because the map's Account type is private to the class and cannot be named here.
  // The caller holds mMutex; the returned user is a copy taken after the change.
  for (auto& [name, entry] : accounts) {
    if (entry.user.value("id", std::int64_t{-1}) != id) continue;
    change(entry.user);
    return entry.user;
  }
  return std::nullopt;
}

}  // namespace

// [user with the profile fields to keep] -> [the saved user with its area, school and grade].
AppReply AccountStandIn::updateInfo(const AppRequest& request) {
  const json* sent = objectArg(request, 0);
  const auto id = numberOf(sent, "id");
  if (!id) return AppReply::failure(kCodeBadRequest, "缺少用户");
  std::lock_guard lock(mMutex);
  auto changed = changeUser(mAccounts, *id, [&](json& user) {
    // Other keys in the request are ignored, so a save cannot alter "id", "account" or "score". A
    // listed key that is absent keeps its old value. `sent` is not null here, since an id was read
    // from it.
    for (const char* key : {"nickname", "sex", "school_id", "province_id", "city_id", "county_id", "grade_id"}) {
      if (sent->contains(key)) user[key] = (*sent)[key];
    }
  });
  if (!changed) return AppReply::failure(kCodeBadRequest, "用户不存在");
  // The names go into the reply's copy and are not written back to the stored user.
  return AppReply::success(json::array({withAreaNames(*changed)}));
}

// [user {id, real_name}] -> nothing.
AppReply AccountStandIn::updateRealName(const AppRequest& request) {
  const json* sent = objectArg(request, 0);
  const auto id = numberOf(sent, "id");
  const auto name = textOf(sent, "real_name");
  if (!id || !name) return AppReply::failure(kCodeBadRequest, "缺少姓名");
  std::lock_guard lock(mMutex);
  if (!changeUser(mAccounts, *id, [&](json& user) { user["real_name"] = *name; })) {
    return AppReply::failure(kCodeBadRequest, "用户不存在");
  }
  return AppReply::success();
}

// [user] + "head_photo" -> [user with the new "head_portrait"].
AppReply AccountStandIn::updateHead(const AppRequest& request) {
  const auto id = numberOf(objectArg(request, 0), "id");
  if (!id) return AppReply::failure(kCodeBadRequest, "缺少用户");
  std::lock_guard lock(mMutex);
  const std::string head = storeHead(request, *id);
  if (head.empty()) return AppReply::failure(kCodeBadRequest, "缺少头像");
  auto changed = changeUser(mAccounts, *id, [&](json& user) { user["head_portrait"] = head; });
  // An id without a stored user still gets a reply, built from the id and the new file name.
  json reply = changed ? *changed : json{{"id", *id}, {"head_portrait", head}};
  // Erased from the reply alone; the stored user keeps the new portrait.
  if (mHeadWithoutPortrait) reply.erase("head_portrait");
  return AppReply::success(json::array({reply}));
}

void AccountStandIn::install(const std::function<void(std::int64_t, AppServer::Action)>& add) {
  // The actions hold `this`, so this object must outlive whatever may still call them.
  add(110001, [this](const AppRequest& r) { return login(r); });
  add(110020, [this](const AppRequest& r) { return otherLogin(r); });
  add(101336, [this](const AppRequest& r) { return check(r); });
  add(101319, [this](const AppRequest& r) { return registerUser(r); });
  add(110042, [this](const AppRequest& r) { return recommend(r); });
  add(101331, [this](const AppRequest& r) { return updateInfo(r); });
  add(101463, [this](const AppRequest& r) { return updateRealName(r); });
  add(101566, [this](const AppRequest& r) { return updateHead(r); });
}

void AccountStandIn::install(AppServer& server) {
  install([&server](std::int64_t protocol, AppServer::Action action) { server.addAction(protocol, std::move(action)); });
}

}  // namespace peer
