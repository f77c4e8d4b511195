/*
 * Builds the JSON records of the zone's replies and keeps two in-memory stores, an answer library
 * and a wrong-question notebook, that answer requests from them. A request's positional arguments
 * are first read by small helpers that accept several shapes, then the store is searched or
 * changed under its own mutex and the result goes back as an array of positional results. A
 * failure armed on a store is used up by its next page request. Both stores put new entries at the
 * front, and paging relies on that order.
 */
#include "tests/peer/ZoneStandIn.h"

#include <algorithm>

namespace peer {

using nlohmann::json;

// The reader finds entries by position, not by key: 0 to 7 are always there, 8 to 11 only with
// papers, 12 and 13 only with both flags. The default configuration gives 14 entries, one without
// papers 8, and one with papers but no recommendation 12.
json zoneConfigurationResults(const ZoneConfiguration& c) {
  const json grades = json::array({{{"id", 3}, {"name", "三年级"}, {"type", 0}, {"num", 3}},
                                   {{"id", 8}, {"name", "八年级"}, {"type", 1}, {"num", 8}},
                                   {{"id", 11}, {"name", "高二"}, {"type", 2}, {"num", 11}},
                                   {{"id", 31}, {"name", "初一(五四制)"}, {"type", 3}, {"num", 6}}});
  const json subjects = json::array({{{"id", 1}, {"name", "语文"}}, {{"id", 2}, {"name", "数学"}},
                                     {{"id", 3}, {"name", "英语"}}, {{"id", 6}, {"name", "物理"}}});
  const json volumes = json::array({{{"id", 1}, {"name", "上册"}, {"type", 1}}, {{"id", 2}, {"name", "下册"}, {"type", 1}}});
  const json editions = json::array({{{"id", "12"}, {"name", "人教版"}}, {{"id", "15"}, {"name", "北师大版"}}});
  json results = json::array({grades, subjects, volumes, editions, c.imageKey, c.picLaterTime, c.translationShown,
                              c.maxTranslateNum});
  if (c.withPapers) {
    results.push_back(json::array({{{"id", 4}, {"paper_type", "期中"}}}));
    results.push_back(json::array({{{"id", 5}, {"name", "八年级上学期"}, {"type", 1}}}));
    results.push_back(json::array({{{"id", 6}, {"year", "2026"}}}));
    results.push_back(json::array({{{"id", 9}, {"name", "八年级下学期"}, {"type", 2}}}));
    // Nested in the papers branch because the switches belong at 12 and 13; without the four lists
    // before them they would land at 8 and 9.
    if (c.withRecommend) {
      results.push_back(c.registerRecommend);
      results.push_back(c.upgradeRecommend);
    }
  }
  return results;
}

json zoneBannersJson() {
  json list = json::array();
  const std::vector<std::pair<int, std::string>> banners = {
      {1, "暑假作业大放送"}, {2, "学霸的一天"}, {3, "新学期活动"}, {4, "学习习惯调查"}, {5, "即将上线"}};
  for (const auto& [type, name] : banners) {
    json banner = {{"id", 700 + type},
                   {"name", name},
                   {"type", type},
                   {"banner_small_pixels", "banner_" + std::to_string(type) + ".png"},
                   {"inpage_large_pixels", "inpage_" + std::to_string(type) + ".png"}};
    // Only types 2 and 3 get a target_url; in the other banners the key is absent, not empty. The
    // article id goes out as text, not as a number.
    if (type == 2) banner["target_url"] = "8801";
    if (type == 3) banner["target_url"] = "https://example.org/activity";
    list.push_back(std::move(banner));
  }
  return list;
}

json relaxArticleJson(std::int64_t id) {
  return {{"id", id}, {"title", "学霸的一天"}, {"photo_thumbnail", "relax_thumb.png"}, {"type", 1}};
}

// The id alone decides the varying fields, so a test can predict them: 5001 % 4 is 1, giving 语文
// with subject_id 1, and 5001 % 6 is 3, giving cover_3.png. With any flag but 0 the owner becomes
// user 7, whatever userId says.
json zoneAnswerJson(std::int64_t id, std::int64_t userId, int flag, int pages) {
  static const char* subjects[] = {"数学", "语文", "英语", "物理"};
  const int subject = static_cast<int>(id % 4);
  json answer = {{"id", id},
                 {"user_id", flag == 0 ? userId : 7},
                 {"nickname", flag == 0 ? "小明" : "学霸小林"},
                 {"book_name", std::string(subjects[subject]) + " 八年级 上册 第" + std::to_string(id) + "册"},
                 {"create_time", "2026-09-01 08:30:00"},
                 {"subject_id", subject == 0 ? 2 : subject == 1 ? 1 : subject == 2 ? 3 : 6},
                 {"grade_id", 8},
                 {"volumes_id", 1},
                 {"answer_type", flag == 0 ? 0 : 1},
                 {"flag", flag},
                 {"cover_photo_thumb", "cover_" + std::to_string(id % 6) + ".png"}};
  // Without pages the list's key is left out altogether; addPage creates it when a first page
  // arrives.
  if (pages > 0) {
    json list = json::array();
    for (int p = 0; p < pages; ++p) list.push_back({{"answer_img", std::to_string(id) + "_" + std::to_string(p) + ".png"}});
    answer["subAnswerPathList"] = std::move(list);
  }
  return answer;
}

// Ids run on from 5000 across both groups. With own 3 and collected 2, 5000 and 5002 are uploads
// with three pages, 5001 is one without, and 5003 and 5004 are collected.
ZoneAnswerLibrary::ZoneAnswerLibrary(std::int64_t userId, int own, int collected) : userId_(userId) {
  std::int64_t id = 5000;
  for (int i = 0; i < own; ++i, ++id) answers_.push_back(zoneAnswerJson(id, userId, 0, i % 2 == 0 ? 3 : 0));
  for (int i = 0; i < collected; ++i, ++id) answers_.push_back(zoneAnswerJson(id, userId, 1, 0));
}

namespace {

// Reads a whole number that may come bare, wrapped in an object's "value", or as text. A missing
// position, another type, or text that std::stoll rejects or finds out of range gives the fallback
// instead of an exception.
std::int64_t integerArg(const AppRequest& r, std::size_t position, std::int64_t fallback) {
  const json& args = r.reqJson["args"];
  if (!args.is_array() || position >= args.size()) return fallback;
  const json& v = args[position].is_object() && args[position].contains("value") ? args[position]["value"]
                                                                                  : args[position];
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_string()) {
    try {
      return std::stoll(v.get<std::string>());
    } catch (...) {
      return fallback;
    }
  }
  return fallback;
}

}  // namespace

AppReply ZoneAnswerLibrary::page(const AppRequest& r) const {
  std::lock_guard lock(mutex_);
  // Checked before the arguments, so the armed failure is spent on the next page request even if
  // that one names another user.
  if (failNext_) {
    failNext_ = false;
    return AppReply::failure(-1, "网络不给力");
  }
  if (integerArg(r, 0, 0) != userId_) return AppReply::success(json::array({json::array(), 0}));
  const std::int64_t number = integerArg(r, 1, 0), size = integerArg(r, 2, 20);
  json list = json::array();
  // Pages count from 0: with 45 answers and size 20, page 2 covers indices 40 to 44. A page past
  // the end is an empty list, still sent with the full total.
  for (std::int64_t i = number * size; i < (number + 1) * size && i < static_cast<std::int64_t>(answers_.size()); ++i) {
    list.push_back(answers_[static_cast<std::size_t>(i)]);
  }
  return AppReply::success(json::array({list, static_cast<std::int64_t>(answers_.size())}));
}

void ZoneAnswerLibrary::failNextPage() {
  std::lock_guard lock(mutex_);
  failNext_ = true;
}

// Takes the list as an array or as its JSON text. Ids the library doesn't hold are passed over,
// and the reply is still a success.
AppReply ZoneAnswerLibrary::remove(const AppRequest& r) {
  const json& args = r.reqJson["args"];
  if (!args.is_array() || args.empty()) return AppReply::failure(-1, "请求参数有误");
  json list = args[0].is_object() && args[0].contains("value") ? args[0]["value"] : args[0];
  // With exceptions off, unreadable text becomes a discarded value, which the array check below
  // turns into a failure reply.
  if (list.is_string()) list = json::parse(list.get<std::string>(), nullptr, false);
  if (!list.is_array()) return AppReply::failure(-1, "请求参数有误");
  std::lock_guard lock(mutex_);
  for (const json& item : list) {
    // Ownership is judged by the user_id the request's item carries, not by the stored answer;
    // collected answers are stored under user 7.
    if (!item.is_object() || item.value("user_id", std::int64_t{0}) != userId_) continue;
    const std::int64_t id = item.value("id", std::int64_t{0});
    answers_.erase(std::remove_if(answers_.begin(), answers_.end(),
                                  [id](const json& a) { return a.value("id", std::int64_t{0}) == id; }),
                   answers_.end());
  }
  return AppReply::success();
}

void ZoneAnswerLibrary::insert(nlohmann::json answer) {
  std::lock_guard lock(mutex_);
  answers_.insert(answers_.begin(), std::move(answer));
}

// Changes only the first answer with this id; an unknown id leaves the library as it was.
void ZoneAnswerLibrary::addPage(std::int64_t answerId, const std::string& answerImg) {
  std::lock_guard lock(mutex_);
  for (json& a : answers_) {
    if (a.value("id", std::int64_t{0}) != answerId) continue;
    if (!a.contains("subAnswerPathList") || !a["subAnswerPathList"].is_array()) a["subAnswerPathList"] = json::array();
    a["subAnswerPathList"].push_back({{"answer_img", answerImg}});
    return;
  }
}

std::vector<json> ZoneAnswerLibrary::answers() const {
  std::lock_guard lock(mutex_);
  return answers_;
}

std::vector<std::int64_t> ZoneAnswerLibrary::ids() const {
  std::lock_guard lock(mutex_);
  std::vector<std::int64_t> out;
  for (const json& a : answers_) out.push_back(a.value("id", std::int64_t{0}));
  return out;
}

std::size_t ZoneAnswerLibrary::size() const {
  std::lock_guard lock(mutex_);
  return answers_.size();
}

// The tag shows the id's last two digits as a number: 9012 gives 第12题.
json wrongQuestionJson(std::int64_t id, std::int64_t userId, std::int64_t subjectId, int learnType,
                       const std::string& addTime) {
  return {{"id", id},
          {"user_id", userId},
          {"problem_img", "problem_" + std::to_string(id) + ".jpg"},
          {"subject_id", subjectId},
          {"problem_tag", "第" + std::to_string(id % 100) + "题"},
          {"learn_type", learnType},
          {"add_time", addTime}};
}

WrongNotebook::WrongNotebook(std::int64_t userId, std::vector<json> questions)
    : userId_(userId), questions_(std::move(questions)) {
  // Keeps new ids above every seeded one: a highest id of 9005 makes the next 9006, while seeds
  // below 9000 leave the start at 9000.
  for (const auto& q : questions_) nextId_ = std::max(nextId_, q.value("id", std::int64_t{0}) + 1);
}

namespace {

// Unlike integerArg, hands back the whole value, and null for a missing position. Text is replaced
// by its parsed form only when that is an object or array, so "12" stays a string for numberOr to
// read.
json argumentAt(const AppRequest& r, std::size_t position) {
  const json& args = r.reqJson["args"];
  if (!args.is_array() || position >= args.size()) return nullptr;
  json v = args[position].is_object() && args[position].contains("value") ? args[position]["value"] : args[position];
  if (v.is_string()) {
    json parsed = json::parse(v.get<std::string>(), nullptr, false);
    if (parsed.is_object() || parsed.is_array()) return parsed;
  }
  return v;
}

std::int64_t numberOr(const json& v, std::int64_t fallback) {
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_string()) {
    try {
      return std::stoll(v.get<std::string>());
    } catch (...) {
    }
  }
  return fallback;
}

}  // namespace

// Pages by the last id seen rather than by page number, so the argument at position 1 is not read.
// A subject of -1, or no filter object, means all subjects.
AppReply WrongNotebook::page(const AppRequest& r) const {
  const json filter = argumentAt(r, 0);
  // Fetched as json because value() with an integer default would throw on a subject sent as text.
  const std::int64_t subject = filter.is_object() ? numberOr(filter.value("subject_id", json(-1)), -1) : -1;
  const std::int64_t size = integerArg(r, 2, 20), lastId = integerArg(r, 3, -1);
  std::lock_guard lock(mutex_);
  if (failNext_) {
    failNext_ = false;
    return AppReply::failure(-1, "网络不给力");
  }
  // These pointers lead into questions_ and hold only while the lock is kept.
  std::vector<const json*> matching;
  std::int64_t learnt = 0;
  for (const auto& q : questions_) {
    if (subject != -1 && q.value("subject_id", std::int64_t{0}) != subject) continue;
    matching.push_back(&q);
    if (q.value("learn_type", 0) == 1) ++learnt;
  }
  // With matches 9003, 9002, 9001 and last id 9002, start becomes 2 and the page begins at 9001. A
  // last id that isn't among the matches leaves start at 0, the first page.
  std::size_t start = 0;
  if (lastId != -1) {
    for (std::size_t i = 0; i < matching.size(); ++i) {
      if (matching[i]->value("id", std::int64_t{0}) == lastId) start = i + 1;
    }
  }
  json list = json::array();
  for (std::size_t i = start; i < matching.size() && static_cast<std::int64_t>(list.size()) < size; ++i)
    list.push_back(*matching[i]);
  // Both counters cover every match of the subject, not just the page sent.
  const json sum = {{"problem_sum", static_cast<std::int64_t>(matching.size())}, {"learn_sum", learnt}};
  return AppReply::success(json::array({list, sum}));
}

// An "id" in the question selects an update, its absence a new question, which must bring a photo.
// Either way the result moves to the front.
AppReply WrongNotebook::save(const AppRequest& r) {
  const json sent = argumentAt(r, 0);
  if (!sent.is_object()) return AppReply::failure(-1, "请求参数有误");
  const UploadedFile* photo = nullptr;
  for (const auto& f : r.files)
    if (f.key == "problem") photo = &f;
  // Copied out under the lock and called after it, so that a sink may use the notebook without
  // deadlocking on its mutex.
  std::function<void(const std::string&, const std::string&)> sink;
  std::string photoName;
  json saved;
  {
    std::lock_guard lock(mutex_);
    const bool update = sent.contains("id");
    auto at = questions_.end();
    if (update) {
      const std::int64_t id = numberOr(sent["id"], 0);
      at = std::find_if(questions_.begin(), questions_.end(),
                        [id](const json& q) { return q.value("id", std::int64_t{0}) == id; });
      if (at == questions_.end()) return AppReply::failure(-1, "错题不存在");
    } else if (!photo) {
      return AppReply::failure(-1, "请上传错题照片");
    }
    // Works on a copy; a new id is drawn only after the checks above, so a refused request uses
    // none up.
    json q = update ? *at : json{{"id", nextId_++}, {"user_id", userId_}};
    if (photo) {
      // The counter is shared by all questions, so a replaced photo gets a new name:
      // problem_9000_1.jpg may be followed by problem_9001_2.jpg, then problem_9000_3.jpg.
      photoName = "problem_" + std::to_string(q["id"].get<std::int64_t>()) + "_" + std::to_string(++photos_) + ".jpg";
      q["problem_img"] = photoName;
    }
    const std::int64_t subject = numberOr(sent.value("subject_id", json(0)), 0);
    q["subject_id"] = subject;
    const auto name = subjectNames_.find(subject);
    // A name set for the subject wins over the one sent.
    q["subject_name"] = name != subjectNames_.end() ? name->second : sent.value("subject_name", std::string());
    if (sent.contains("problem_tag")) {
      q["problem_tag"] = sent["problem_tag"];
    } else {
      // An update that leaves the tag out clears it, whereas one without a photo keeps the earlier
      // picture.
      q.erase("problem_tag");
    }
    q["learn_type"] = numberOr(sent.value("learn_type", json(0)), 0);
    // The clock runs with the mutex held, so it must not call back into the notebook.
    q["add_time"] = now_ ? now_() : std::string("2026-12-16 08:05:00");
    // Erased before the insert, which would invalidate the iterator.
    if (update) questions_.erase(at);
    questions_.insert(questions_.begin(), q);
    saved = q;
    sink = photoSink_;
  }
  if (photo && sink) sink(photoName, photo->content);
  return AppReply::success(json::array({saved}));
}

// Matches on the id alone, sent as a number or as text; entries that aren't objects are skipped.
AppReply WrongNotebook::remove(const AppRequest& r) {
  const json list = argumentAt(r, 0);
  if (!list.is_array()) return AppReply::failure(-1, "请求参数有误");
  std::lock_guard lock(mutex_);
  for (const json& item : list) {
    if (!item.is_object()) continue;
    const std::int64_t id = numberOr(item.value("id", json(0)), 0);
    questions_.erase(std::remove_if(questions_.begin(), questions_.end(),
                                    [id](const json& q) { return q.value("id", std::int64_t{0}) == id; }),
                     questions_.end());
  }
  return AppReply::success();
}

void WrongNotebook::failNextPage() {
  std::lock_guard lock(mutex_);
  failNext_ = true;
}

void WrongNotebook::setSubjectNames(std::map<std::int64_t, std::string> names) {
  std::lock_guard lock(mutex_);
  subjectNames_ = std::move(names);
}

void WrongNotebook::setClock(std::function<std::string()> now) {
  std::lock_guard lock(mutex_);
  now_ = std::move(now);
}

// A save that has already copied the earlier sink still calls that one.
void WrongNotebook::setPhotoSink(std::function<void(const std::string&, const std::string&)> sink) {
  std::lock_guard lock(mutex_);
  photoSink_ = std::move(sink);
}

std::vector<json> WrongNotebook::questions() const {
  std::lock_guard lock(mutex_);
  return questions_;
}

}  // namespace peer
