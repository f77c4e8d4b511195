#include "services/request/TqnNetTime.h"

#include <array>
#include <cmath>
#include <system_error>
#include <thread>
#include <utility>

#include "framework/Request/QReqTaskListener.h"
#include "framework/base/QLog.h"
#include "platform/net/HttpClient.h"

namespace {
std::mutex gSharedMutex;
std::shared_ptr<TqnNetTime> gShared;

bool digits(std::string_view s) {
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return !s.empty();
}

int number(std::string_view s) {
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

// Days from 1970-01-01 to a proleptic Gregorian date.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}
}  // namespace

TqnNetTime::TqnNetTime(std::shared_ptr<const fnd::Clock> clock, std::string url, DateFetch fetch,
                       OffsetStore store)
    : mClock(std::move(clock)),
      mUrl(std::move(url)),
      mFetch(fetch ? std::move(fetch) : httpDateFetch()),
      mStore(std::move(store)) {
  if (mStore.load) mOffset = mStore.load();
}

std::shared_ptr<TqnNetTime> TqnNetTime::shared() {
  std::lock_guard lock(gSharedMutex);
  return gShared;
}

void TqnNetTime::setShared(std::shared_ptr<TqnNetTime> netTime) {
  std::lock_guard lock(gSharedMutex);
  gShared = std::move(netTime);
}

std::int64_t TqnNetTime::withOffsetLocked(std::int64_t local) const {
  if (!mOffset) return local;
  const auto shifted = static_cast<std::int64_t>(std::trunc(static_cast<double>(local) + *mOffset * 1000.0));
  // A time at the epoch itself means nothing was measured.
  return shifted == 0 ? local : shifted;
}

void TqnNetTime::getInternetDate(Completion completion) {
  std::int64_t now = 0;
  {
    std::lock_guard lock(mMutex);
    const bool fresh = mOffset && !mNeedUpdate;
    // The last measurement failed: the time server is out of reach, and no
    // request waits for it. The measurement is tried again in the
    // background once the back-off has run out.
    const bool unreachable = mBackOffMillis > 0;
    if (!fresh && unreachable) {
      const std::int64_t steady = mClock->now().time_since_epoch().count();
      if (!mFetching && steady >= mRetryAtMillis) startFetchLocked();
    } else if (!fresh) {
      if (completion) mWaiting.push_back(std::move(completion));
      if (!mFetching) startFetchLocked();
      return;
    }
    now = withOffsetLocked(localMillis());
  }
  if (completion) completion(now);
}

void TqnNetTime::requestUpdate() {
  std::lock_guard lock(mMutex);
  mNeedUpdate = true;
  // A 105 is news: the back-off of an earlier failure does not hold up this
  // measurement (requests still do not wait for it while the server is out
  // of reach).
  if (!mFetching) startFetchLocked();
}

void TqnNetTime::startFetchLocked() {
  mFetching = true;
  ++mFetchCount;
  try {
    mFetch(mUrl,
           [self = shared_from_this()](std::optional<std::string> date) { self->fetched(std::move(date)); });
  } catch (const std::exception& e) {
    qlog::write(std::string("network time fetch not started: ") + e.what());
    // Delivered on a thread of its own: the caller holds the lock.
    std::thread([self = shared_from_this()] { self->fetched(std::nullopt); }).detach();
  }
}

void TqnNetTime::fetched(std::optional<std::string> date) {
  std::vector<Completion> waiting;
  std::int64_t result = 0;
  std::optional<double> toSave;
  {
    std::lock_guard lock(mMutex);
    const std::int64_t local = localMillis();
    const std::optional<std::int64_t> server = date ? parseDateHeader(*date) : std::nullopt;
    if (server && *server != 0) {
      mOffset = static_cast<double>(*server - local) / 1000.0;
      toSave = mOffset;
      mNeedUpdate = false;
      mBackOffMillis = 0;
      result = *server;
    } else {
      // Nothing measured: keep the old offset (and the flag), sign with it,
      // and let the next fetch wait a growing while.
      mBackOffMillis =
          mBackOffMillis == 0 ? kFirstBackOffMillis : std::min(mBackOffMillis * 2, kMaxBackOffMillis);
      mRetryAtMillis = mClock->now().time_since_epoch().count() + mBackOffMillis;
      result = withOffsetLocked(local);
    }
    mFetching = false;
    waiting.swap(mWaiting);
  }
  if (toSave && mStore.save) mStore.save(*toSave);
  for (auto& completion : waiting) completion(result);
}

std::optional<double> TqnNetTime::offsetSeconds() const {
  std::lock_guard lock(mMutex);
  return mOffset;
}

bool TqnNetTime::needsUpdate() const {
  std::lock_guard lock(mMutex);
  return mNeedUpdate;
}

std::size_t TqnNetTime::fetchCount() const {
  std::lock_guard lock(mMutex);
  return mFetchCount;
}

std::optional<std::int64_t> TqnNetTime::parseDateHeader(std::string_view value) {
  // "Mon, 14 Dec 2026 02:57:07 GMT": the weekday and the zone are cut off,
  // the rest must be "dd MMM yyyy HH:mm:ss".
  if (value.size() < 9) return std::nullopt;
  const std::string_view v = value.substr(5, value.size() - 9);
  if (value.substr(value.size() - 4) != " GMT") return std::nullopt;
  if (v.size() != 20 || v[2] != ' ' || v[6] != ' ' || v[11] != ' ' || v[14] != ':' || v[17] != ':') {
    return std::nullopt;
  }
  static constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  unsigned month = 0;
  for (unsigned i = 0; i < kMonths.size(); ++i) {
    if (v.substr(3, 3) == kMonths[i]) month = i + 1;
  }
  const std::string_view dd = v.substr(0, 2), yyyy = v.substr(7, 4), hh = v.substr(12, 2),
                         mi = v.substr(15, 2), ss = v.substr(18, 2);
  if (month == 0 || !digits(dd) || !digits(yyyy) || !digits(hh) || !digits(mi) || !digits(ss))
    return std::nullopt;
  const int day = number(dd), hour = number(hh), minute = number(mi), second = number(ss);
  static constexpr std::array<int, 12> kDays = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (day < 1 || day > kDays[month - 1] || hour > 23 || minute > 59 || second > 60) return std::nullopt;
  const std::int64_t days = daysFromCivil(number(yyyy), month, static_cast<unsigned>(day));
  return ((days * 24 + hour) * 60 + minute) * 60000 + static_cast<std::int64_t>(second) * 1000;
}

TqnNetTime::DateFetch TqnNetTime::httpDateFetch() {
  return [](const std::string& url, std::function<void(std::optional<std::string>)> done) {
    // Until the shared HTTP session takes this over: one plain thread a fetch.
    std::thread([url, done = std::move(done)] {
      net::RequestOptions options;
      options.connectTimeout = std::chrono::milliseconds(20000);
      options.idleTimeout = std::chrono::seconds(20);
      // Requests wait for this fetch: a Date server that trickles must not hold them.
      options.totalTimeout = std::chrono::seconds(20);
      // Any reply's Date serves, a redirect's too: nothing is followed.
      options.followRedirects = false;
      const net::HttpResult result = net::HttpClient::get(url, options);
      done(result.failed() ? std::nullopt : result.headers.find("Date"));
    }).detach();
  };
}

void TqnNetTime::installStaleTimestampHook(std::function<void(const std::string&)> showText) {
  QReqTaskListener::replaceTaskFailed(
      [showText = std::move(showText)](QReqTaskListener& listener, std::int64_t code,
                                       const std::optional<std::string>& description,
                                       const std::shared_ptr<QReqResultContext>& context) {
        if (code == kCodeStaleTimestamp) {
          if (const auto netTime = shared()) netTime->requestUpdate();
          if (showText && description) showText(*description);
        }
        listener.taskFailedDefault(code, description, context);
      });
}
