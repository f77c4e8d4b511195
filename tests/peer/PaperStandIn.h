#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/peer/AppServer.h"

// The test papers' side of the application's servers, made in the project:
// one user's paper library (own uploads, flag 1, and collected papers, flag
// 2, newest first) with its paging after the last id and the subject filter
// (110028) and deletion (110033); a paper's pages and live counters (110029);
// a new paper (110030); collecting or downloading (110032); switching
// visibility (110034) and reports (110014). Papers of other users can be
// opened and collected. The identity check of AppServer runs before these.
// Tests and the demo server share it; any thread.
namespace peer {

// A paper as the server keeps it, with `pages` pages.
nlohmann::json paperJson(std::int64_t id, std::int64_t userId, int flag, std::int64_t subjectId, int pages,
                         const std::string& name);
// Its pages: "paper_<id>_<n>.png" (full size and thumbnail alike), each
// 600 x 800 except those numbered in `unsized` (sizes 0).
nlohmann::json paperPagesJson(std::int64_t paperId, int pages, const std::vector<int>& unsized = {});

class UserPapers {
 public:
  // `userId`'s library holds `papers` (flag 1 or 2, newest first); `others`
  // are papers of other users that can be opened by id.
  UserPapers(std::int64_t userId, std::vector<nlohmann::json> papers, std::vector<nlohmann::json> others = {});

  // 110028 [filter {user_id, subject_id}, page, size, last id] -> [the page].
  AppReply page(const AppRequest& request) const;
  // 110033 [papers {id, user_id, flag, subject_id}] -> success.
  AppReply remove(const AppRequest& request);
  // 110029 [paper {id, user_id}] -> [the paper with its pages].
  AppReply detail(const AppRequest& request) const;
  // 110030 [the paper] -> [{id, paper_name, source_type, create_time}].
  AppReply add(const AppRequest& request);
  // 110032 [collection {paper_id, user_id, type}] -> [the counters].
  AppReply collect(const AppRequest& request);
  // 110034 [paper {flag, user_id, subject_id, id, visible_type | collection_id, collection_visible_type}].
  AppReply visibility(const AppRequest& request);
  // 110014 [feedback {user_id, object_id, object_type, feedback_type}].
  AppReply feedback(const AppRequest& request);

  // The seven actions with their numbers (a test's counting wrapper, or the server).
  void install(const std::function<void(std::int64_t, AppServer::Action)>& add);
  // The next request of this action fails.
  void failNext(std::int64_t protocol);
  // A page sent for a paper (110031) joins its page list.
  void addPage(std::int64_t paperId, nlohmann::json page);

  // Changes one field of a paper as the server keeps it.
  void setField(std::int64_t id, const std::string& key, nlohmann::json value);

  std::vector<std::int64_t> ids() const;
  std::vector<nlohmann::json> feedbacks() const;
  nlohmann::json paper(std::int64_t id) const;

 private:
  const nlohmann::json* find(std::int64_t id) const;  // under mutex_
  nlohmann::json* find(std::int64_t id);
  bool failing(std::int64_t protocol) const;  // under mutex_

  std::int64_t userId_;
  mutable std::mutex mutex_;
  std::vector<nlohmann::json> papers_;
  std::vector<nlohmann::json> others_;
  std::vector<nlohmann::json> feedbacks_;
  mutable std::map<std::int64_t, int> failNext_;
  std::int64_t nextId_ = 7001;
  std::int64_t nextCollection_ = 501;
};

}  // namespace peer
