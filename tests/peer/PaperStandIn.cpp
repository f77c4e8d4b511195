/*
 * Plays the server side of one user's paper list. papers_ holds the rows the user is shown, with
 * new and collected ones put in front; others_ holds further papers that can be opened and
 * collected. Collecting another user's paper puts a copy into papers_, and lookups search papers_
 * first, so from then on the copy is the one read and changed. Each action takes the mutex and
 * asks failing whether a failure is due before it touches the records.
 */
#include "tests/peer/PaperStandIn.h"

#include <algorithm>

namespace peer {

using nlohmann::json;

namespace {

// Past the end, or when args is no array, the result is a shared null, which is neither object nor
// integer, so callers fall back without a check of their own. Otherwise it refers into the request
// and must not outlive it.
const json& argAt(const AppRequest& r, std::size_t at) {
  static const json none;
  const json& args = r.reqJson["args"];
  return args.is_array() && at < args.size() ? args[at] : none;
}

std::int64_t integerAt(const AppRequest& r, std::size_t at, std::int64_t fallback) {
  const json& value = argAt(r, at);
  return value.is_number_integer() ? value.get<std::int64_t>() : fallback;
}

// A list argument as the request carries it: the array, or wrapped.
json listAt(const AppRequest& r, std::size_t at) {
  json list = argAt(r, at);
  // Unwrapped before the text is parsed, so an object whose value is the string [1,2] still yields
  // the array.
  if (list.is_object() && list.contains("value")) list = list["value"];
  // The false turns exceptions off: bad text becomes a discarded value, which is no array and so
  // ends as an empty list.
  if (list.is_string()) list = json::parse(list.get<std::string>(), nullptr, false);
  return list.is_array() ? list : json::array();
}

// 0 means no id: the record is no object, lacks the key or holds another type there.
std::int64_t idOf(const json& record, const char* key = "id") {
  return record.is_object() && record.contains(key) && record[key].is_number_integer() ? record[key].get<std::int64_t>()
                                                                                      : 0;
}

}  // namespace

// Page numbers start at 1, also in unsized, whose pages get width and height 0. A page id is the
// paper's id times 100 plus the number, so paper 7 has 701, 702 and so on, distinct between papers
// up to 99 pages.
json paperPagesJson(std::int64_t paperId, int pages, const std::vector<int>& unsized) {
  json list = json::array();
  for (int n = 1; n <= pages; ++n) {
    const std::string file = "paper_" + std::to_string(paperId) + "_" + std::to_string(n) + ".png";
    const bool sized = std::find(unsized.begin(), unsized.end(), n) == unsized.end();
    list.push_back({{"id", paperId * 100 + n},
                    {"paper_id", paperId},
                    {"paper_img", file},
                    {"paper_thumb", file},
                    {"img_width", sized ? 600 : 0},
                    {"img_high", sized ? 800 : 0},
                    {"num", n}});
  }
  return list;
}

json paperJson(std::int64_t id, std::int64_t userId, int flag, std::int64_t subjectId, int pages,
               const std::string& name) {
  // The day is 1 + id % 9, a single digit that fits the date's fixed 0: id 10 gives 2026-10-02.
  // Only flag 2, a collected paper, fills collection_type and collection_id.
  return {{"id", id},
          {"paper_name", name},
          {"user_id", userId},
          {"nickname", "试卷达人"},
          {"head_portrait", "h1.png"},
          {"school_id", 89},
          {"school_name", "南京一中"},
          {"subject_id", subjectId},
          {"create_time", "2026-10-0" + std::to_string(1 + id % 9) + " 08:30:00"},
          {"img_num", pages},
          {"flag", flag},
          {"visible_type", 0},
          {"read_num", 1200 + id},
          {"download_num", 30},
          {"collection_num", 12},
          {"collection_type", flag == 2 ? 1 : 0},
          {"collection_id", flag == 2 ? 400 + id : 0},
          {"collection_visible_type", 0},
          {"paperImgList", paperPagesJson(id, pages)}};
}

UserPapers::UserPapers(std::int64_t userId, std::vector<json> papers, std::vector<json> others)
    : userId_(userId), papers_(std::move(papers)), others_(std::move(others)) {}

// Call with mutex_ held. This counts down, so two failNext calls for a protocol fail its next two
// requests.
bool UserPapers::failing(std::int64_t protocol) const {
  auto it = failNext_.find(protocol);
  if (it == failNext_.end() || it->second == 0) return false;
  --it->second;
  return true;
}

void UserPapers::failNext(std::int64_t protocol) {
  std::lock_guard lock(mutex_);
  ++failNext_[protocol];
}

// papers_ comes first, so a collected copy hides its original. The pointer is good only under the
// lock and until the list it points into gains or loses a row.
const json* UserPapers::find(std::int64_t id) const {
  for (const auto* list : {&papers_, &others_}) {
    for (const json& p : *list) {
      if (idOf(p) == id) return &p;
    }
  }
  return nullptr;
}

// as_const picks the const overload, without which this would call itself; casting the const away
// is allowed because the object is not const here.
json* UserPapers::find(std::int64_t id) { return const_cast<json*>(std::as_const(*this).find(id)); }

AppReply UserPapers::page(const AppRequest& r) const {
  std::lock_guard lock(mutex_);
  if (failing(110028)) return AppReply::failure(-1, "网络不给力");
  const json& filter = argAt(r, 0);
  if (idOf(filter, "user_id") != userId_) return AppReply::success(json::array({json::array()}));
  const std::int64_t subject = filter.is_object() ? filter.value("subject_id", std::int64_t{-1}) : -1;
  const std::int64_t number = integerAt(r, 1, 0), size = integerAt(r, 2, 20), lastId = integerAt(r, 3, -1);
  std::vector<const json*> shown;
  for (const json& p : papers_) {
    if (subject == -1 || idOf(p, "subject_id") == subject) shown.push_back(&p);
  }
  // Later pages begin after the row the app saw last.
  std::size_t from = 0;
  // The page number only tells the first page from later ones; lastId sets the place. With 45 rows
  // and a size of 20, the id of the 20th row makes from 20. A lastId missing from the filtered
  // rows gives an empty page.
  if (number > 0 && lastId != -1) {
    auto at = std::find_if(shown.begin(), shown.end(), [lastId](const json* p) { return idOf(*p) == lastId; });
    from = at == shown.end() ? shown.size() : static_cast<std::size_t>(at - shown.begin()) + 1;
  }
  json list = json::array();
  for (std::size_t i = from; i < shown.size() && static_cast<std::int64_t>(list.size()) < size; ++i) {
    // A copy, so dropping the page images from the row leaves them in the record, where detail
    // finds them.
    json row = *shown[i];
    row.erase("paperImgList");
    list.push_back(row);
  }
  return AppReply::success(json::array({list}));
}

AppReply UserPapers::remove(const AppRequest& r) {
  const json list = listAt(r, 0);
  std::lock_guard lock(mutex_);
  if (failing(110033)) return AppReply::failure(-1, "网络不给力");
  for (const json& item : list) {
    // Items naming another user are skipped and unknown ids remove nothing, yet the reply is
    // success. others_ stays as it is.
    if (idOf(item, "user_id") != userId_) continue;
    const std::int64_t id = idOf(item);
    std::erase_if(papers_, [id](const json& p) { return idOf(p) == id; });
  }
  return AppReply::success();
}

AppReply UserPapers::detail(const AppRequest& r) const {
  std::lock_guard lock(mutex_);
  if (failing(110029)) return AppReply::failure(-1, "网络不给力");
  const json* paper = find(idOf(argAt(r, 0)));
  if (!paper) return AppReply::failure(404, "试卷不存在");
  return AppReply::success(json::array({*paper}));
}

AppReply UserPapers::add(const AppRequest& r) {
  const json& sent = argAt(r, 0);
  if (!sent.is_object()) return AppReply::failure(5001, "参数错误");
  std::lock_guard lock(mutex_);
  if (failing(110030)) return AppReply::failure(-1, "网络不给力");
  const auto text = [&](const char* key) { return sent.contains(key) && sent[key].is_string() ? sent[key].get<std::string>() : ""; };
  json paper = sent;
  // Set after copying what was sent, so these values win over fields of the same name in the
  // request.
  paper["id"] = nextId_++;
  // Joined in this order, a missing or non-text part counting as empty.
  paper["paper_name"] = text("school_name") + text("school_year_name") + text("half_grade_name") +
                        text("subject_name") + text("paper_type_name");
  paper["source_type"] = 1;
  paper["create_time"] = "2026-12-16 09:30:00";
  paper["flag"] = 1;
  paper["img_num"] = 0;
  paper["visible_type"] = 0;
  paper["paperImgList"] = json::array();
  papers_.insert(papers_.begin(), paper);
  return AppReply::success(json::array({{{"id", paper["id"]},
                                         {"paper_name", paper["paper_name"]},
                                         {"source_type", 1},
                                         {"create_time", paper["create_time"]}}}));
}

AppReply UserPapers::collect(const AppRequest& r) {
  const json& sent = argAt(r, 0);
  std::lock_guard lock(mutex_);
  if (failing(110032)) return AppReply::failure(-1, "网络不给力");
  json* paper = find(idOf(sent, "paper_id"));
  if (!paper) return AppReply::failure(404, "试卷不存在");
  // Type 2 raises download_num, any other type collection_num; a paper without the counter starts
  // from 0.
  const int type = sent.is_object() ? sent.value("type", 1) : 1;
  (*paper)[type == 2 ? "download_num" : "collection_num"] = paper->value(type == 2 ? "download_num" : "collection_num", 0) + 1;
  // Used up for the user's own papers too, where the number is returned but not stored.
  const std::int64_t collection = nextCollection_++;
  if (idOf(*paper, "user_id") != userId_) {
    // Copied before the erase, since paper may point at an earlier copy in papers_. The counter is
    // raised by now and goes along: 12 becomes 13 in original and copy, and collecting again makes
    // the copy 14 while the original stays 13.
    json copy = *paper;
    copy["flag"] = 2;
    copy["collection_type"] = type;
    copy["collection_id"] = collection;
    copy["collection_visible_type"] = 0;
    std::erase_if(papers_, [id = idOf(*paper)](const json& p) { return idOf(p) == id; });
    papers_.insert(papers_.begin(), copy);
    // The erase and the insert can move the rows, so the reply needs a fresh pointer.
    paper = &papers_.front();
  }
  return AppReply::success(json::array({{{"id", idOf(*paper)},
                                         {"collection_id", collection},
                                         {"read_num", (*paper)["read_num"]},
                                         {"collection_num", (*paper)["collection_num"]},
                                         {"download_num", (*paper)["download_num"]}}}));
}

AppReply UserPapers::visibility(const AppRequest& r) {
  const json& sent = argAt(r, 0);
  std::lock_guard lock(mutex_);
  if (failing(110034)) return AppReply::failure(-1, "网络不给力");
  json* paper = find(idOf(sent));
  if (!paper) return AppReply::failure(404, "试卷不存在");
  // Fields that were not sent keep their stored values.
  if (sent.contains("visible_type")) (*paper)["visible_type"] = sent["visible_type"];
  if (sent.contains("collection_visible_type")) (*paper)["collection_visible_type"] = sent["collection_visible_type"];
  return AppReply::success();
}

AppReply UserPapers::feedback(const AppRequest& r) {
  std::lock_guard lock(mutex_);
  if (failing(110014)) return AppReply::failure(-1, "网络不给力");
  // Kept as sent; a missing argument is recorded as null.
  feedbacks_.push_back(argAt(r, 0));
  return AppReply::success();
}

void UserPapers::install(const std::function<void(std::int64_t, AppServer::Action)>& add) {
  add(110028, [this](const AppRequest& r) { return page(r); });
  add(110033, [this](const AppRequest& r) { return remove(r); });
  add(110029, [this](const AppRequest& r) { return detail(r); });
  // this-> is needed because the parameter add hides the method of that name.
  add(110030, [this](const AppRequest& r) { return this->add(r); });
  add(110032, [this](const AppRequest& r) { return collect(r); });
  add(110034, [this](const AppRequest& r) { return visibility(r); });
  add(110014, [this](const AppRequest& r) { return feedback(r); });
}

// img_num is taken from the list's length after the push, so the two agree; an unknown paper is
// ignored.
void UserPapers::addPage(std::int64_t paperId, json page) {
  std::lock_guard lock(mutex_);
  json* paper = find(paperId);
  if (!paper) return;
  if (!paper->contains("paperImgList") || !(*paper)["paperImgList"].is_array()) (*paper)["paperImgList"] = json::array();
  (*paper)["paperImgList"].push_back(std::move(page));
  (*paper)["img_num"] = (*paper)["paperImgList"].size();
}

void UserPapers::setField(std::int64_t id, const std::string& key, json value) {
  std::lock_guard lock(mutex_);
  if (json* paper = find(id)) (*paper)[key] = std::move(value);
}

std::vector<std::int64_t> UserPapers::ids() const {
  std::lock_guard lock(mutex_);
  std::vector<std::int64_t> out;
  // Lists papers_ alone, in the order page shows them.
  for (const json& p : papers_) out.push_back(idOf(p));
  return out;
}

std::vector<json> UserPapers::feedbacks() const {
  std::lock_guard lock(mutex_);
  return feedbacks_;
}

json UserPapers::paper(std::int64_t id) const {
  std::lock_guard lock(mutex_);
  const json* found = find(id);
  // A copy, usable after the lock is released, or null for an unknown id.
  return found ? *found : json();
}

}  // namespace peer
