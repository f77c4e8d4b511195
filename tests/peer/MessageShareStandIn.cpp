/*
 * Answers six kinds of request, some from memory and some from the id asked for. Configurations,
 * messages and scores sit under one mutex, filled by the setters and copied into replies; the
 * three book answers are made from the id alone and take no lock. The installed lambdas hold this,
 * so the object must live as long as its actions can be called.
 */
#include "tests/peer/MessageShareStandIn.h"

namespace peer {

using nlohmann::json;

MessageShareStandIn::MessageShareStandIn(AppIdentity& identity)
    : mIdentity(identity), mConfigurations(defaultConfigurations()) {}

json MessageShareStandIn::defaultConfigurations() {
  json list = json::array();
  // Ids run from 1 but the numbers in the texts from 0: the first entry is id 1 with title number
  // 0, the last is id 14 with number 13.
  for (int i = 0; i < 14; ++i) {
    const std::string n = std::to_string(i);
    list.push_back({{"id", i + 1},
                    {"title", "分享标题" + n},
                    {"content", "分享内容" + n},
                    {"image_url", "http://img.example/share" + n + ".png"},
                    {"target_url", "http://share.example/t" + n},
                    {"single_url", "http://share.example/s" + n},
                    {"app_name", "题舟学伴"},
                    {"status", 0}});
  }
  return list;
}

void MessageShareStandIn::setConfigurations(json configurations) {
  std::lock_guard lock(mMutex);
  mConfigurations = std::move(configurations);
}

void MessageShareStandIn::setShortConfiguration(bool on) {
  std::lock_guard lock(mMutex);
  mShort = on;
}

// A message without an integer id is ignored, and one with an id already held replaces the stored
// message.
void MessageShareStandIn::addMessage(json message) {
  std::lock_guard lock(mMutex);
  const auto id = memberInteger(&message, "id");
  if (id) mMessages[*id] = std::move(message);
}

void MessageShareStandIn::setScore(std::int64_t userId, std::int64_t score) {
  std::lock_guard lock(mMutex);
  mScores[userId] = score;
}

AppReply MessageShareStandIn::shareList(const AppRequest& request) {
  // With no usable user id, 0 takes its place and the share code is SC0.
  const std::int64_t uid = integerOf(arg(request, 0)).value_or(0);
  std::lock_guard lock(mMutex);
  json list = mConfigurations;
  // Only the copy is cut, so switching the short mode off brings the whole list back.
  if (mShort && list.size() > 13) list.erase(list.begin() + 13, list.end());
  return AppReply::success(json::array({list, "SC" + std::to_string(uid)}));
}

AppReply MessageShareStandIn::message(const AppRequest& request) {
  const auto mid = integerOf(arg(request, 0));
  const std::string uuid =
      request.clientJson.is_object() && request.clientJson.contains("uuid") && request.clientJson["uuid"].is_string()
          ? request.clientJson["uuid"].get<std::string>()
          : std::string();
  // Asked before the lock is taken, so mMutex is not held during the call into the identity
  // object.
  const auto device = mIdentity.signedIn(uuid);
  std::lock_guard lock(mMutex);
  // A request without a usable id ends like one for an unknown message, with kCodeNoMessage.
  const auto found = mid ? mMessages.find(*mid) : mMessages.end();
  if (found == mMessages.end()) return AppReply::failure(kCodeNoMessage, "no such message");
  // A message is its owner's: another device's user learns nothing of it.
  const auto owner = integerOf(found->second.contains("user_id") ? &found->second["user_id"] : nullptr);
  // A device without a user is refused before the owners are compared, so it cannot match a
  // message that names no owner.
  if (!device || owner != device) return AppReply::failure(AppIdentity::kCodeForbidden, "not this user's message");
  return AppReply::success(json::array({found->second}));
}

// Expects an object holding the id, where shareList expects the bare id; a user with no score set
// gets 0.
AppReply MessageShareStandIn::score(const AppRequest& request) {
  const std::int64_t id = memberInteger(arg(request, 0), "id").value_or(0);
  std::lock_guard lock(mMutex);
  const auto found = mScores.find(id);
  return AppReply::success(json::array({{{"id", id}, {"score", found == mScores.end() ? 0 : found->second}}}));
}

AppReply MessageShareStandIn::uploadBook(const AppRequest& request) {
  const std::int64_t id = integerOf(arg(request, 0)).value_or(0);
  return AppReply::success(json::array({{{"id", id}, {"name", "上传的书" + std::to_string(id)}}}));
}

AppReply MessageShareStandIn::applyBook(const AppRequest& request) {
  const std::int64_t id = integerOf(arg(request, 0)).value_or(0);
  return AppReply::success(json::array({{{"id", id}, {"book_name", "申请的书" + std::to_string(id)}}}));
}

AppReply MessageShareStandIn::book(const AppRequest& request) {
  const std::int64_t id = memberInteger(arg(request, 0), "id").value_or(0);
  return AppReply::success(json::array({{{"id", id}, {"name", "书" + std::to_string(id)}}}));
}

void MessageShareStandIn::install(const std::function<void(std::int64_t, AppServer::Action)>& add) {
  add(101424, [this](const AppRequest& r) { return shareList(r); });
  add(101460, [this](const AppRequest& r) { return message(r); });
  add(101354, [this](const AppRequest& r) { return score(r); });
  add(101464, [this](const AppRequest& r) { return uploadBook(r); });
  add(101466, [this](const AppRequest& r) { return applyBook(r); });
  add(101426, [this](const AppRequest& r) { return book(r); });
}

void MessageShareStandIn::install(AppServer& server) {
  // Wraps addAction as the callback, so both ways of installing use the one list of protocols
  // above.
  install([&server](std::int64_t protocol, AppServer::Action action) { server.addAction(protocol, std::move(action)); });
}

}  // namespace peer
