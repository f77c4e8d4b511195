#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "tests/peer/AppServer.h"

// The school paper library as the servers keep it, made in the project: the
// recommended schools (110026, pages of 20), the home's schools and papers
// (110025) and one school's papers on the search path (200003, pages of 20
// by `school_id`, `subject_id` and `grade_id`, the last matched against a
// paper's half grade; -1 or absent: all). Logos are "logo_<id>.png" under the
// school logo root, except for the school that has none. Tests and the demo
// server share it. Any thread.
namespace peer {

struct PaperLibraryOptions {
  int schools = 26;
  int papersPerSchool = 23;
  int homeSchools = 8;
  int homePapers = 6;
  // A school whose logo is named but is not on the image server (0: none).
  std::int64_t missingLogoSchool = 603;
  // A school without a logo field (0: none).
  std::int64_t withoutLogoSchool = 605;
};

class PaperLibrary {
 public:
  static constexpr std::int64_t kFirstSchoolId = 601;
  static constexpr std::int64_t kFirstSchoolRecord = 8001;
  static constexpr std::int64_t kPageSize = 20;
  // The half grades the papers have (those of the paper filter lists).
  static constexpr std::int64_t kFirstHalf = 5;
  static constexpr std::int64_t kSecondHalf = 9;

  explicit PaperLibrary(PaperLibraryOptions options = {});

  // "logo_<id>.png", or empty for the school without one.
  static std::string logoName(std::int64_t schoolId);

  AppReply home(const AppRequest& request);
  AppReply schools(const AppRequest& request);
  AppReply papers(const AppRequest& request);

  // The next request of the action fails (a network that drops it).
  void failNext(std::int64_t protocol);
  // The home's papers from now on (its schools stay).
  void setHomePapers(std::vector<nlohmann::json> papers);
  // Replaces every school's papers: none for the school, or a fixed list.
  void setPapers(std::int64_t schoolRecordId, std::vector<nlohmann::json> papers);

  std::vector<nlohmann::json> schoolList() const;
  // The papers of a school record (`school_id`), in the server's order.
  std::vector<nlohmann::json> papersOf(std::int64_t schoolRecordId) const;
  const PaperLibraryOptions& options() const { return options_; }

  void install(const std::function<void(std::int64_t, AppServer::Action)>& add);
  void install(AppServer& server);

  // A paper of the library's make.
  static nlohmann::json paperJson(std::int64_t id, std::int64_t schoolRecordId, std::int64_t subjectId,
                                  std::int64_t halfGradeId);

 private:
  bool failing(std::int64_t protocol);

  PaperLibraryOptions options_;
  mutable std::mutex mutex_;
  std::vector<nlohmann::json> schools_;
  std::vector<nlohmann::json> homePapers_;
  std::map<std::int64_t, std::vector<nlohmann::json>> papers_;
  std::set<std::int64_t> failNext_;
};

}  // namespace peer
