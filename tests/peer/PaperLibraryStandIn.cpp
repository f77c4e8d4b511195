/*
 * Generates a school paper library in the constructor, then answers the home, school list and
 * paper search requests from it. Papers are grouped by school record, a number separate from the
 * school's id, and generated fields follow from counters and ids, so equal options give equal
 * data. Requests and setters share the data under one mutex, and an armed failure is used up by
 * the next well-formed request of its protocol.
 */
#include "tests/peer/PaperLibraryStandIn.h"

#include <algorithm>
#include <optional>

namespace peer {

using nlohmann::json;

namespace {

constexpr std::int64_t kCodeBadRequest = 400;

const char* const kSchoolNames[] = {"实验中学", "外国语学校", "第一中学", "育才中学", "师大附中", "十三中",
                                    "铁一中",   "华附",       "二中",     "六中",     "执信中学", "广雅中学"};
const char* const kSubjects[] = {"语文", "数学", "英语", "物理"};
// Matched by position with kSubjects, so both lists must keep the same order: id 6 belongs to the
// fourth name.
const std::int64_t kSubjectIds[] = {1, 2, 3, 6};

// An absent key and a value of another type both give nothing, so papers treats a subject_id sent
// as text like no filter at all.
std::optional<std::int64_t> memberNumber(const json& object, const char* key) {
  if (!object.is_object() || !object.contains(key) || !object[key].is_number_integer()) return std::nullopt;
  return object[key].get<std::int64_t>();
}

// Pages count from 0. With 26 schools and a size of 20, page 0 holds indexes 0 to 19, page 1 the
// six from 20 to 25, and page 2 is empty. A negative page or a size below 1 gives an empty list
// too.
json pageOf(const std::vector<json>& all, std::int64_t page, std::int64_t size) {
  json list = json::array();
  if (page < 0 || size <= 0) return list;
  const auto first = static_cast<std::size_t>(page * size);
  for (std::size_t i = first; i < all.size() && i < first + static_cast<std::size_t>(size); ++i) list.push_back(all[i]);
  return list;
}

}  // namespace

PaperLibrary::PaperLibrary(PaperLibraryOptions options) : options_(options) {
  // Runs on across the schools, which keeps generated ids unique: with 23 papers each, the second
  // school begins at 70024.
  std::int64_t paperId = 70001;
  for (int i = 0; i < options_.schools; ++i) {
    const std::int64_t id = kFirstSchoolId + i;
    const std::int64_t record = kFirstSchoolRecord + i;
    // Names repeat after twelve schools with a number added: index 12 is the first name with 2,
    // index 25 the second name with 3.
    json school = {{"id", id},
                   {"school_alias", kSchoolNames[i % 12] + (i < 12 ? std::string() : std::to_string(i / 12 + 1))},
                   {"school_id", record},
                   {"province_id", 10},
                   {"city_id", 120},
                   {"county_id", 1201},
                   {"type", 1},
                   {"create_time", "2026-09-01 08:00:00"},
                   {"resources_num", options_.papersPerSchool + i}};
    if (id != options_.withoutLogoSchool) school["school_logo"] = logoName(id);
    schools_.push_back(std::move(school));
    auto& list = papers_[record];
    for (int p = 0; p < options_.papersPerSchool; ++p) {
      // Subjects cycle by four and half grades by three, so both filters together leave few
      // papers: of 23, only those at positions 8 and 20 have subject 1 and the second half.
      list.push_back(paperJson(paperId++, record, kSubjectIds[p % 4], p % 3 == 2 ? kSecondHalf : kFirstHalf));
    }
  }
  // Takes the first paper of one school after another, starting over when homePapers exceeds the
  // number of schools. at(0) throws on an empty list, so papersPerSchool must be at least 1 here;
  // with no schools the loop does not run.
  for (int i = 0; i < options_.homePapers && !papers_.empty(); ++i) {
    homePapers_.push_back(papers_[kFirstSchoolRecord + i % std::max(1, options_.schools)].at(0));
  }
}

// Works for any id, 601 giving logo_601.png; the constructor decides which school goes without the
// field.
std::string PaperLibrary::logoName(std::int64_t schoolId) { return "logo_" + std::to_string(schoolId) + ".png"; }

json PaperLibrary::paperJson(std::int64_t id, std::int64_t schoolRecordId, std::int64_t subjectId,
                             std::int64_t halfGradeId) {
  // An unknown subject id is found at index 4, which the remainder turns into 0: the paper keeps
  // that id but bears the first subject's name.
  const auto subject = static_cast<std::size_t>(std::find(std::begin(kSubjectIds), std::end(kSubjectIds), subjectId) -
                                                std::begin(kSubjectIds)) % 4;
  json paper = {{"id", id},
                {"paper_name", std::string("2026学年八年级") + (halfGradeId == kSecondHalf ? "下学期" : "上学期") +
                                   kSubjects[subject] + "期中考试试卷(" + std::to_string(id) + ")"},
                {"user_id", 7},
                {"head_portrait", "h" + std::to_string(id % 20 + 1) + ".png"},
                {"school_id", schoolRecordId},
                {"subject_id", subjectId},
                {"subject_name", kSubjects[subject]},
                {"grade_id", 8},
                {"half_grade_id", halfGradeId},
                {"source_type", 1},
                {"visible_type", 0},
                {"create_time", "2026-11-02 09:30:00"},
                {"read_num", id % 7 == 0 ? 12345 : id % 500},
                {"download_num", id % 90},
                {"collection_num", id % 40},
                {"img_num", 2},
                {"collection_type", 0}};
  // Every fifth uploader kept no nickname.
  if (id % 5 != 0) paper["nickname"] = "学霸" + std::to_string(id % 100);
  return paper;
}

// Call with mutex_ held. The erase tests and disarms in one step; as failNext_ is a set, arming a
// protocol twice before its request still fails only one.
bool PaperLibrary::failing(std::int64_t protocol) { return failNext_.erase(protocol) > 0; }

void PaperLibrary::failNext(std::int64_t protocol) {
  std::lock_guard lock(mutex_);
  failNext_.insert(protocol);
}

void PaperLibrary::setHomePapers(std::vector<json> papers) {
  std::lock_guard lock(mutex_);
  homePapers_ = std::move(papers);
}

// Keyed by the record number, such as 8001, not by the school id, such as 601. The home's papers
// are copies and do not follow the change.
void PaperLibrary::setPapers(std::int64_t schoolRecordId, std::vector<json> papers) {
  std::lock_guard lock(mutex_);
  papers_[schoolRecordId] = std::move(papers);
}

std::vector<json> PaperLibrary::schoolList() const {
  std::lock_guard lock(mutex_);
  return schools_;
}

std::vector<json> PaperLibrary::papersOf(std::int64_t schoolRecordId) const {
  std::lock_guard lock(mutex_);
  const auto found = papers_.find(schoolRecordId);
  return found == papers_.end() ? std::vector<json>{} : found->second;
}

// [] -> [the home's schools, the home's papers].
AppReply PaperLibrary::home(const AppRequest&) {
  std::lock_guard lock(mutex_);
  if (failing(110025)) return AppReply::failure(-1, "网络不给力");
  json schools = json::array();
  for (int i = 0; i < options_.homeSchools && i < static_cast<int>(schools_.size()); ++i) schools.push_back(schools_[static_cast<std::size_t>(i)]);
  return AppReply::success(json::array({schools, homePapers_}));
}

// [page, page size] -> [the page of schools].
AppReply PaperLibrary::schools(const AppRequest& request) {
  const json args = request.reqJson.is_object() ? request.reqJson.value("args", json::array()) : json::array();
  // Checked before failing, so a malformed request leaves an armed failure for the next one.
  if (args.size() < 2 || !args[0].is_number_integer() || !args[1].is_number_integer()) {
    return AppReply::failure(kCodeBadRequest, "参数错误");
  }
  std::lock_guard lock(mutex_);
  if (failing(110026)) return AppReply::failure(-1, "网络不给力");
  return AppReply::success(json::array({pageOf(schools_, args[0].get<std::int64_t>(), args[1].get<std::int64_t>())}));
}

// [query {school_id, subject_id?, grade_id?}, page, page size] -> [the page of papers], search path only.
AppReply PaperLibrary::papers(const AppRequest& request) {
  if (request.path != AppServer::kSearchPath) return AppReply::failure(kCodeBadRequest, "参数错误");
  const json args = request.reqJson.is_object() ? request.reqJson.value("args", json::array()) : json::array();
  if (args.size() < 3 || !args[0].is_object() || !args[1].is_number_integer() || !args[2].is_number_integer()) {
    return AppReply::failure(kCodeBadRequest, "参数错误");
  }
  const auto school = memberNumber(args[0], "school_id");
  if (!school) return AppReply::failure(kCodeBadRequest, "参数错误");
  const auto subject = memberNumber(args[0], "subject_id").value_or(-1);
  const auto grade = memberNumber(args[0], "grade_id").value_or(-1);
  std::lock_guard lock(mutex_);
  if (failing(200003)) return AppReply::failure(-1, "网络不给力");
  std::vector<json> matching;
  const auto found = papers_.find(*school);
  if (found != papers_.end()) {
    for (const auto& paper : found->second) {
      if (subject != -1 && paper.value("subject_id", std::int64_t{0}) != subject) continue;
      // The request's grade_id is compared with the paper's half grade, 5 or 9 in generated
      // papers, not with the paper's own grade_id, which is 8 there.
      if (grade != -1 && paper.value("half_grade_id", std::int64_t{0}) != grade) continue;
      matching.push_back(paper);
    }
  }
  // Filtered first and paged after, so pages count matching papers only: subject 1 leaves 6 of a
  // generated school's 23, and page 1 is already empty. An unknown school gives an empty page, not
  // an error.
  return AppReply::success(json::array({pageOf(matching, args[1].get<std::int64_t>(), args[2].get<std::int64_t>())}));
}

void PaperLibrary::install(const std::function<void(std::int64_t, AppServer::Action)>& add) {
  add(110025, [this](const AppRequest& r) { return home(r); });
  add(110026, [this](const AppRequest& r) { return schools(r); });
  add(200003, [this](const AppRequest& r) { return papers(r); });
}

void PaperLibrary::install(AppServer& server) {
  install([&server](std::int64_t protocol, AppServer::Action action) { server.addAction(protocol, std::move(action)); });
}

}  // namespace peer
