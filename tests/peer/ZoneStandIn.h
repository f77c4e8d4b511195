#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/peer/AppServer.h"

// The zone's side of the application's servers, made in the project: the
// start-up configuration (action 110018), the home banners (101599), a relax
// article (101627), the new-term recommendation (110044) and a user's answer
// library with its paging (110011) and deletion (110016). Tests and the demo
// server share it.
namespace peer {

struct ZoneConfiguration {
  bool withPapers = true;      // positions 8 to 11
  bool withRecommend = true;   // positions 12 and 13
  bool translationShown = true;
  bool registerRecommend = false;
  bool upgradeRecommend = false;
  std::string imageKey = "zone-stand-in-image-key";
  std::int64_t picLaterTime = 70;
  std::int64_t maxTranslateNum = 300;
};

// The configuration's results: grades of types 0 to 3, subjects, volumes,
// editions, the key, the delay, the switch and the limit, then (as asked)
// the paper lists and the two recommendation switches.
nlohmann::json zoneConfigurationResults(const ZoneConfiguration& configuration = {});

// Five home banners, one of each type 1 to 5, in that order; their pictures
// are "banner_<type>.png" under the banner folders. Type 2 names the article
// 8801; type 3 the page "https://example.org/activity".
nlohmann::json zoneBannersJson();

// The article of a relax banner.
nlohmann::json relaxArticleJson(std::int64_t id);

// An answer of the library: flag 0 an own upload (with pages when `pages`),
// 1 a collected one.
nlohmann::json zoneAnswerJson(std::int64_t id, std::int64_t userId, int flag, int pages);

// One user's answers, newest first, as the server keeps them. Any thread.
class ZoneAnswerLibrary {
 public:
  // `own` uploads (every other one without pages) and `collected` answers.
  ZoneAnswerLibrary(std::int64_t userId, int own, int collected);

  // 110011 [user id, page, page size] -> [the page, the total].
  AppReply page(const AppRequest& request) const;
  // 110016 [answers with id, user_id, flag, answer_type] -> success; each
  // named answer of that user leaves the library.
  AppReply remove(const AppRequest& request);
  // A failure of the next page request (a network that drops it).
  void failNextPage();
  // A new answer of the user, first in the library (110015 adds one).
  void insert(nlohmann::json answer);
  // A page uploaded to one of the answers (110009): last in its page list.
  void addPage(std::int64_t answerId, const std::string& answerImg);
  // Every answer, in the library's order.
  std::vector<nlohmann::json> answers() const;

  std::vector<std::int64_t> ids() const;
  std::size_t size() const;

 private:
  std::int64_t userId_;
  mutable std::mutex mutex_;
  std::vector<nlohmann::json> answers_;
  mutable bool failNext_ = false;
};

// A question of the wrong-question notebook as the server keeps it.
nlohmann::json wrongQuestionJson(std::int64_t id, std::int64_t userId, std::int64_t subjectId, int learnType,
                                 const std::string& addTime);

// One user's wrong-question notebook, newest first, as the server keeps it:
// 110004 pages of the filter's subject after the last id with the two
// counters at position 1, 110002 creating (no id) or updating (an id) a
// question with its "problem" photo, 110005 removing questions. The photo
// of a question is "problem_<id>_<n>.jpg", kept for the image stand-in. Any thread.
class WrongNotebook {
 public:
  static constexpr const char* kUnknownSubject = "";

  WrongNotebook(std::int64_t userId, std::vector<nlohmann::json> questions);

  // 110004 [filter question (user_id, subject_id), page, page size, last id] -> [the page, the counters].
  AppReply page(const AppRequest& request) const;
  // 110002 [question] with the file "problem" -> [the saved question].
  AppReply save(const AppRequest& request);
  // 110005 [questions, user id] -> success.
  AppReply remove(const AppRequest& request);
  // A failure of the next page request.
  void failNextPage();
  // Subject names for the saved questions' `subject_name`.
  void setSubjectNames(std::map<std::int64_t, std::string> names);
  // The time a new or changed question gets ("yyyy-MM-dd HH:mm:ss").
  void setClock(std::function<std::string()> now);
  // Called with a stored photo's name and bytes (to serve it).
  void setPhotoSink(std::function<void(const std::string& name, const std::string& bytes)> sink);

  std::vector<nlohmann::json> questions() const;

 private:
  std::int64_t userId_;
  mutable std::mutex mutex_;
  std::vector<nlohmann::json> questions_;
  std::map<std::int64_t, std::string> subjectNames_;
  std::function<std::string()> now_;
  std::function<void(const std::string&, const std::string&)> photoSink_;
  std::int64_t nextId_ = 9000;
  int photos_ = 0;
  mutable bool failNext_ = false;
};

}  // namespace peer
