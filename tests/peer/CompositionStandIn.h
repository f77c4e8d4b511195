#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/peer/AppServer.h"

// The composition side of the application's servers, made in the project:
// recommendations (110037, 110039), the title search (101558) and the
// English lists (200004), writing skills (101581) and materials (101587),
// the detail's state and comments (101560, 101582, 110040, 101588, 101590),
// new comments and replies (101585, 101583), reports (101586) and praise
// (101559, 101584, 110041). Tests and the demo server share it.
namespace peer {

// A Chinese composition; its title carries "_" and a source after it, its
// body paragraphs, an entity and a <font>.
nlohmann::json compositionJson(std::int64_t id, const std::string& title, int grade, int type, int wordNum);
// An English text of a type: 1 a composition, 2 an all-purpose sentence, 3 a template.
nlohmann::json englishJson(std::int64_t id, const std::string& title, int type, int stage, int wordNum);
// A writing skill or material.
nlohmann::json skillJson(std::int64_t id, const std::string& title);
// A reply; `parent` is the reply it answers (0: the comment itself).
nlohmann::json replyJson(std::int64_t id, std::int64_t commentId, const std::string& nickname,
                         const std::string& content, std::int64_t parent = 0,
                         const std::string& parentName = {});
// A comment with `replies` of `total` replies delivered.
nlohmann::json commentJson(std::int64_t id, const std::string& nickname, const std::string& content,
                           int praise, bool praised, int total, int replies);
// `count` comments from `first`, of varying lengths.
nlohmann::json commentsJson(std::int64_t first, int count);

// What the composition stand-in serves, and what it was told. Any thread.
class CompositionLibrary {
 public:
  CompositionLibrary();

  AppReply recommend(const AppRequest& request) const;         // 110037
  AppReply recommendEnglish(const AppRequest& request) const;  // 110039
  AppReply search(const AppRequest& request) const;            // 101558
  AppReply english(const AppRequest& request) const;           // 200004
  AppReply skills(const AppRequest& request) const;            // 101581
  AppReply materials(const AppRequest& request) const;         // 101587
  AppReply articleDetail(const AppRequest& request) const;     // 101560
  AppReply skillDetail(const AppRequest& request) const;       // 101582
  AppReply englishDetail(const AppRequest& request) const;     // 110040
  AppReply moreComments(const AppRequest& request) const;      // 101588
  AppReply replies(const AppRequest& request) const;           // 101590
  AppReply comment(const AppRequest& request);                 // 101585
  AppReply reply(const AppRequest& request);                   // 101583
  AppReply report(const AppRequest& request);                  // 101586
  AppReply praise(const AppRequest& request);                  // 101559, 101584, 110041

  // Every action above with its handler, for a server to add.
  std::vector<std::pair<std::int64_t, AppServer::Action>> actions();

  // The comments of a text (all of them; pages of 200 are cut from it).
  void setComments(std::int64_t articleId, nlohmann::json comments);
  std::size_t reportCount() const;

 private:
  nlohmann::json commentsOf(std::int64_t articleId) const;

  mutable std::mutex mMutex;
  std::map<std::int64_t, nlohmann::json> mComments;
  std::map<std::int64_t, nlohmann::json> mSkills;
  std::int64_t mNextId = 90000;
  std::size_t mReports = 0;
};

}  // namespace peer
