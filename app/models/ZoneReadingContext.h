#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "models/book/ZoneAnswers.h"
#include "models/book/ZonePapers.h"

class TqnDataBase;
class TqnGlobalData;

// What the application keeps on an answer or a paper beside its fields
// while screens hand it around: where it was opened from, whether it is
// stored on the phone, its tick in a recommendation list. Held by the record
// object in memory (never a field: JSON and copies by field do not carry it);
// for whom its page list was loaded and where it was last read come from the
// database's browsing state (TqnBrowsingState). Main thread only.
struct TqnAnswerReadingState {
  unsigned fromType = 0;
  std::optional<bool> hasDownload;
  bool recommendSelected = false;
};

struct TqnPaperReadingState {
  bool fromMyZone = false;
};

// The stored user id (the settings' userId) as a 64-bit number: its leading
// digits, 0 when signed out or not a number.
namespace TqnStoredUser {
std::int64_t userId();
std::int64_t parse(const std::optional<std::string>& text);
}  // namespace TqnStoredUser

namespace ZoneSelfAnswerExtension {

// Reading contexts of `fromType`.
inline constexpr unsigned kFromMyAnswers = 1;
inline constexpr unsigned kFromSearchRecommend = 2;
inline constexpr unsigned kFromHotAnswers = 5;
// Ownership as `rvx_type` tells it.
inline constexpr unsigned kOwnUpload = 1;
inline constexpr unsigned kOwnCollection = 2;
inline constexpr unsigned kSomeoneElses = 3;

unsigned fromType(const ZoneSelfAnswer& answer);
void setFromType(ZoneSelfAnswer& answer, unsigned fromType);

// The downloaded flag; when none is cached, the local database is asked
// (for the signed-in user) and the answer is cached.
bool hasDownload(ZoneSelfAnswer& answer);
void setHasDownload(ZoneSelfAnswer& answer, bool hasDownload);

std::optional<std::int64_t> browsingUserId(const ZoneSelfAnswer& answer);
void setBrowsingUserId(ZoneSelfAnswer& answer, std::optional<std::int64_t> userId);
// 0-based; 0 when never set.
std::int64_t lastReadPage(const ZoneSelfAnswer& answer);

bool recommendSelected(const ZoneSelfAnswer& answer);
void setRecommendSelected(ZoneSelfAnswer& answer, bool selected);

// The cover thumbnail: the root of the answer's type and "cover_photo_thumb"
// (percent-encoded); none without a thumbnail.
std::optional<std::string> coverImageUrl(const ZoneSelfAnswer& answer);
// The page image URLs in page order: the image root of `answer_type` (0 zone
// answers, 1 official, 2 standard, other: no root) followed by each page's
// "answer_img", percent-encoded so that a name can never change what the
// URL asks for. Pages without a name give an empty text.
std::vector<std::string> imageUrlArray(const ZoneSelfAnswer& answer);
std::vector<std::string> imageUrlArray(const ZoneSelfAnswer& answer, const TqnGlobalData* globalData);

// Ownership: 1 the user's own upload, 2 the user's own collection, 3 someone
// else's. Opened from the user's own list (fromType 1) it marks the answer
// collected and answers 2 when "flag" is not 0, else 1. Otherwise it compares
// "user_id" with the stored user id (an answer without "user_id", or a
// signed-out reader, is someone else's) and, when "flag" is absent, sets it
// to 1 for someone else's answer and 0 for an own one.
unsigned rvx_type(ZoneSelfAnswer& answer);
// rvx_type is 1 or 2 (with its side effects).
bool isMy(ZoneSelfAnswer& answer);

// The number of pages of the answer's page list (0 without one).
std::size_t pageCount(const ZoneSelfAnswer& answer);

}  // namespace ZoneSelfAnswerExtension

namespace ZoneSelfPaperExtension {

bool fromMyZone(const ZoneSelfPaper& paper);
void setFromMyZone(ZoneSelfPaper& paper, bool fromMyZone);

// From the user's own zone: marks it collected and answers 1 when "flag" is
// 1, else 2. Otherwise 1 for the user's own paper and 3 for someone else's,
// setting an absent "flag" to 1 (own) or 2.
unsigned rvx_type(ZoneSelfPaper& paper);
bool isMy(ZoneSelfPaper& paper);
std::size_t pageCount(const ZoneSelfPaper& paper);

}  // namespace ZoneSelfPaperExtension

// Percent-encodes everything but the unreserved characters of a URL
// (letters, digits, "-", ".", "_", "~") and, when `keepSlashes`, "/" between
// path segments; a ".." or "." segment is encoded whole.
std::string tqn_percentEncodePath(const std::string& text, bool keepSlashes);
// An image address: the root followed by the file name, which may name
// sub-folders. Only what a URL's path cannot carry is percent-encoded (a
// space, "%", "?", "#", letters beyond ASCII, ...); "/" stays, and a "." or
// ".." segment is encoded whole.
std::string tqn_imageUrl(const std::string& root, const std::string& name);
