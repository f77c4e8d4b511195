/*
 * Works out who owns an answer or a paper, where its page images are, and what the screens
 * remember about it. Remembered values sit in extension objects on the record: getters look them
 * up and fall back to a default when there is none, setters write through extension(). Image
 * addresses join a root from the server configuration with an encoded file name. Ownership
 * compares the record's user id with the stored one and may write flags into the record, so asking
 * for it is not a pure read.
 */
#include "app/models/ZoneReadingContext.h"

#include <cctype>
#include <cstring>

#include "app/base/BaseViewController.h"
#include "services/state/TqnGlobalData.h"
#include "services/storage/TqnAppData.h"
#include "services/storage/TqnDBProtocol.h"
#include "services/storage/TqnDataBase.h"

namespace {

// The parameter is unsigned because isalnum is undefined for negative values, which the bytes of
// non-ASCII text can be in a plain char.
bool unreserved(unsigned char c) { return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

// What a URL's path carries as it is besides the unreserved characters:
// the sub-delimiters, ":" and "@".
bool pathCharacter(unsigned char c) {
  // strchr also finds the terminating zero of its list, so a zero byte would pass here; encodeAll
  // tests for it before calling.
  return unreserved(c) || std::strchr("!$&'()*+,;=:@", c) != nullptr;
}

std::string encodeAll(const std::string& text, bool (*keep)(unsigned char) = unreserved) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c != '\0' && keep(c)) {
      out += ch;
    } else {
      // Each byte is written as its high and then its low half: a space (0x20) becomes "%20", and
      // "é" in UTF-8 (C3 A9) becomes "%C3%A9".
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

std::string encodeSegment(const std::string& segment, bool (*keep)(unsigned char) = unreserved) {
  // "." and ".." would move the path up; written out they are just names.
  if (segment == ".") return "%2E";
  if (segment == "..") return "%2E%2E";
  return encodeAll(segment, keep);
}

// Encodes each piece between slashes by itself, so "../x y" becomes "%2E%2E/x%20y". Empty pieces
// survive, which keeps double and trailing slashes in place.
std::string encodeSegments(const std::string& text, bool (*keep)(unsigned char)) {
  std::string out;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = text.find('/', start);
    out += encodeSegment(text.substr(start, slash == std::string::npos ? std::string::npos : slash - start), keep);
    if (slash == std::string::npos) break;
    out += '/';
    start = slash + 1;
  }
  return out;
}

// The root depends on the answer type and on whether the cover or a page is wanted; types 1 and 2
// share one cover root. Without global data, or with an absent or other type, the root is empty.
std::string zoneAnswerRoot(const ZoneSelfAnswer& answer, const TqnGlobalData* global, bool cover) {
  if (!global || !answer.hasAnswerType()) return std::string();
  const auto& config = global->serverConfig();
  switch (answer.getAnswerType()) {
    case 0:
      return cover ? config.urlZoneAnswerCoverThumb() : config.urlZoneAnswer();
    case 1:
      return cover ? config.urlBookPhotoThumb() : config.urlOfficialAnswer();
    case 2:
      return cover ? config.urlBookPhotoThumb() : config.urlStandardAnswer();
    default:
      return std::string();
  }
}

}  // namespace

std::string tqn_percentEncodePath(const std::string& text, bool keepSlashes) {
  return keepSlashes ? encodeSegments(text, unreserved) : encodeAll(text);
}

std::string tqn_imageUrl(const std::string& root, const std::string& name) {
  // No separator is put between root and name, so the root has to bring its own. With
  // pathCharacter a "+" stays as it is, while tqn_percentEncodePath turns it into "%2B".
  return root + encodeSegments(name, pathCharacter);
}

namespace TqnStoredUser {

// Skips leading white space, takes one optional sign and stops at the first character that is no
// digit: " 42abc" gives 42, "-7" gives -7 and "abc" gives 0.
std::int64_t parse(const std::optional<std::string>& text) {
  if (!text) return 0;
  std::size_t i = 0;
  while (i < text->size() && std::isspace(static_cast<unsigned char>((*text)[i]))) ++i;
  bool negative = false;
  if (i < text->size() && ((*text)[i] == '-' || (*text)[i] == '+')) negative = (*text)[i++] == '-';
  std::int64_t value = 0;
  for (; i < text->size() && std::isdigit(static_cast<unsigned char>((*text)[i])); ++i) {
    const int digit = (*text)[i] - '0';
    // Tested before multiplying, since signed overflow is undefined. With value 922337203685477580
    // a next digit 7 just fits INT64_MAX, while an 8 ends here with the limit for the sign.
    if (value > (INT64_MAX - digit) / 10) return negative ? INT64_MIN : INT64_MAX;
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}

std::int64_t userId() {
  const auto data = BaseViewController::appData();
  return data ? parse(data->userId()) : 0;
}

}  // namespace TqnStoredUser

namespace ZoneSelfAnswerExtension {

unsigned fromType(const ZoneSelfAnswer& answer) {
  const auto* state = answer.findExtension<TqnAnswerReadingState>();
  return state ? state->fromType : 0;
}

void setFromType(ZoneSelfAnswer& answer, unsigned type) { answer.extension<TqnAnswerReadingState>().fromType = type; }

bool hasDownload(ZoneSelfAnswer& answer) {
  auto& state = answer.extension<TqnAnswerReadingState>();
  // An empty optional means "not asked yet", which differs from a stored false. The first result
  // is kept either way, also the false given without a database, so later changes have to come
  // through setHasDownload.
  if (!state.hasDownload) {
    const auto database = BaseViewController::database();
    state.hasDownload = database && database->existDownloadAnswer(answer);
  }
  return *state.hasDownload;
}

void setHasDownload(ZoneSelfAnswer& answer, bool value) {
  answer.extension<TqnAnswerReadingState>().hasDownload = value;
}

std::optional<std::int64_t> browsingUserId(const ZoneSelfAnswer& answer) {
  const auto* state = answer.findExtension<TqnBrowsingState>();
  return state ? state->browsingUserId : std::nullopt;
}

void setBrowsingUserId(ZoneSelfAnswer& answer, std::optional<std::int64_t> userId) {
  answer.extension<TqnBrowsingState>().browsingUserId = userId;
}

std::int64_t lastReadPage(const ZoneSelfAnswer& answer) {
  const auto* state = answer.findExtension<TqnBrowsingState>();
  return state ? state->lastReadPage : 0;
}

bool recommendSelected(const ZoneSelfAnswer& answer) {
  const auto* state = answer.findExtension<TqnAnswerReadingState>();
  return state && state->recommendSelected;
}

void setRecommendSelected(ZoneSelfAnswer& answer, bool selected) {
  answer.extension<TqnAnswerReadingState>().recommendSelected = selected;
}

std::optional<std::string> coverImageUrl(const ZoneSelfAnswer& answer) {
  if (!answer.hasCoverPhotoThumb()) return std::nullopt;
  const auto global = BaseViewController::globalData();
  return zoneAnswerRoot(answer, global.get(), true) + answer.getCoverPhotoThumb();
}

std::vector<std::string> imageUrlArray(const ZoneSelfAnswer& answer) {
  const auto global = BaseViewController::globalData();
  return imageUrlArray(answer, global.get());
}

std::vector<std::string> imageUrlArray(const ZoneSelfAnswer& answer, const TqnGlobalData* globalData) {
  std::vector<std::string> urls;
  if (!answer.hasSubAnswerPathList()) return urls;
  const std::string root = zoneAnswerRoot(answer, globalData, false);
  const auto& pages = answer.getSubAnswerPathList();
  urls.reserve(pages->size());
  for (std::size_t i = 0; i < pages->size(); ++i) {
    const auto* page = dynamic_cast<const ZoneAnswerPath*>(pages->get(i).get());
    if (!page || !page->hasAnswerImg() || page->getAnswerImg().empty()) {
      // The empty entry holds the page's place, so that index i in the result stays page i of the
      // list.
      urls.emplace_back();
      continue;
    }
    urls.push_back(tqn_imageUrl(root, page->getAnswerImg()));
  }
  return urls;
}

unsigned rvx_type(ZoneSelfAnswer& answer) {
  // In the user's own list the flag alone decides, and an absent flag counts as an own upload
  // without being written. A flag of 1 gives kOwnCollection.
  if (fromType(answer) == kFromMyAnswers) {
    answer.setReprintFlag(true);
    return answer.hasFlag() && answer.getFlag() != 0 ? kOwnCollection : kOwnUpload;
  }
  const bool same = answer.hasUserId() && answer.getUserId() == TqnStoredUser::userId();
  // A flag that is already there is kept and does not affect the result, which rests on the user
  // ids alone.
  if (!answer.hasFlag()) answer.setFlag(same ? 0 : 1);
  return same ? kOwnUpload : kSomeoneElses;
}

bool isMy(ZoneSelfAnswer& answer) {
  const unsigned type = rvx_type(answer);
  return type == kOwnUpload || type == kOwnCollection;
}

std::size_t pageCount(const ZoneSelfAnswer& answer) {
  return answer.hasSubAnswerPathList() ? answer.getSubAnswerPathList()->size() : 0;
}

}  // namespace ZoneSelfAnswerExtension

namespace ZoneSelfPaperExtension {

bool fromMyZone(const ZoneSelfPaper& paper) {
  const auto* state = paper.findExtension<TqnPaperReadingState>();
  return state && state->fromMyZone;
}

void setFromMyZone(ZoneSelfPaper& paper, bool value) { paper.extension<TqnPaperReadingState>().fromMyZone = value; }

unsigned rvx_type(ZoneSelfPaper& paper) {
  if (fromMyZone(paper)) {
    paper.setCollectionType(1);
    // Papers use other flag values than answers: 1 stands for an own paper, and an absent flag
    // counts as a collected one, where an answer would count as uploaded.
    return paper.hasFlag() && paper.getFlag() == 1 ? 1 : 2;
  }
  const bool same = paper.hasUserId() && paper.getUserId() == TqnStoredUser::userId();
  if (!paper.hasFlag()) paper.setFlag(same ? 1 : 2);
  return same ? 1 : 3;
}

bool isMy(ZoneSelfPaper& paper) {
  // Asking can set the paper's collection type or flag, since rvx_type runs with all its effects.
  const unsigned type = rvx_type(paper);
  return type == 1 || type == 2;
}

std::size_t pageCount(const ZoneSelfPaper& paper) {
  return paper.hasPaperImgList() ? paper.getPaperImgList()->size() : 0;
}

}  // namespace ZoneSelfPaperExtension
