#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "models/book/ZoneAnswers.h"
#include "models/book/ZonePapers.h"
#include "models/community/AdvertsAndStatistics.h"
#include "models/community/AdviceMessagesSharing.h"
#include "models/community/RelaxArticles.h"
#include "models/community/UserAccounts.h"
#include "services/storage/TqnSQLTool.h"
#include "services/storage/TqnSQLite.h"

// Properties the application keeps on an answer or a paper beside its
// fields (never written to JSON): for whom its page list was loaded, and,
// from the browsing history, when and where it was last read.
struct TqnBrowsingState {
  std::optional<std::int64_t> browsingUserId;
  std::optional<std::chrono::sys_seconds> readDate;
  std::int64_t lastReadPage = 0;
};

// The friend-request state the message centre keeps on a message (0 until set).
struct TqnMessageFriendState {
  unsigned friendType = 0;
};

// The row protocol of the records the local database stores: a record made
// from the current row of a result set, and the record's column map. Reading
// never raises: an absent field is written as "" or 0, and a model_info that
// cannot be read counts as empty.
template <class T>
struct TqnDBProtocol;

namespace tqn_json {
// The model's JSON text; "" when it cannot be written.
std::string write(const AQBaseModel& model);
// A new T read from the text; a new empty T when the text is empty or unreadable.
template <class T>
std::shared_ptr<T> readOrEmpty(std::string_view text);
// nullptr when the text is empty or unreadable.
template <class T>
std::shared_ptr<T> readOrNull(std::string_view text);
// Reads into the given model; false (model unspecified) when unreadable.
bool readInto(std::string_view text, const QModelPtr& model);
}  // namespace tqn_json

template <class T>
std::shared_ptr<T> tqn_json::readOrNull(std::string_view text) {
  if (text.empty()) return nullptr;
  auto model = std::make_shared<T>();
  return readInto(text, model) ? model : nullptr;
}

template <class T>
std::shared_ptr<T> tqn_json::readOrEmpty(std::string_view text) {
  auto model = readOrNull<T>(text);
  return model ? model : std::make_shared<T>();
}

template <>
struct TqnDBProtocol<TqnUser> {
  static_assert(TqnUser::kAdoptsRowProtocol);
  // nullptr for an empty or unreadable model_info.
  static std::shared_ptr<TqnUser> initWithResultSet(const TqnResultSet& row);
  // Row 1, the user's JSON without its password.
  static TqnColumnValues columnValues(const TqnUser& user);
};

template <>
struct TqnDBProtocol<TqnStatisticsDay> {
  static_assert(TqnStatisticsDay::kAdoptsRowProtocol);
  static std::shared_ptr<TqnStatisticsDay> initWithResultSet(const TqnResultSet& row);
  static TqnColumnValues columnValues(const TqnStatisticsDay& day);
};

template <>
struct TqnDBProtocol<RelaxArticleBaseList> {
  static_assert(RelaxArticleBaseList::kAdoptsRowProtocol);
  static std::shared_ptr<RelaxArticleBaseList> initWithResultSet(const TqnResultSet& row);
  // The store adds category_id.
  static TqnColumnValues columnValues(const RelaxArticleBaseList& list);
};

template <>
struct TqnDBProtocol<RelaxCategoryList> {
  static_assert(RelaxCategoryList::kAdoptsRowProtocol);
  static std::shared_ptr<RelaxCategoryList> initWithResultSet(const TqnResultSet& row);
  static TqnColumnValues columnValues(const RelaxCategoryList& list);
};

template <>
struct TqnDBProtocol<TqnMessage> {
  static std::shared_ptr<TqnMessage> initWithResultSet(const TqnResultSet& row);
  static TqnColumnValues columnValues(const TqnMessage& message);
};

template <>
struct TqnDBProtocol<ZoneSelfAnswer> {
  static std::shared_ptr<ZoneSelfAnswer> initWithResultSet(const TqnResultSet& row);
  // `now`: seconds since 1970, the row's update_time.
  static TqnColumnValues columnValues(const ZoneSelfAnswer& answer, double now);
};

template <>
struct TqnDBProtocol<ZoneSelfPaper> {
  static std::shared_ptr<ZoneSelfPaper> initWithResultSet(const TqnResultSet& row);
  static TqnColumnValues columnValues(const ZoneSelfPaper& paper, double now);
};
