#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Clock.h"

// Network time: the local clock plus an offset measured from the Date header
// of a public web server, so request timestamps stay close to the servers'
// clock. Requests ask for the time with getInternetDate; the server's code 105
// (timestamp refused) asks for a fresh measurement with requestUpdate.
//
// One lock guards the offset, the refresh flag and the back-off. A request
// waits only for a measurement the time server is known to answer (the
// first, or one after a 105 while it answers): once a fetch has failed,
// every request is signed at once with the local time plus the last offset,
// while the measurement is retried in the background, each retry after a
// longer back-off, until one succeeds.
class TqnNetTime : public std::enable_shared_from_this<TqnNetTime> {
 public:
  // Where the offset lives between runs (the settings archive); the default
  // keeps it in memory.
  struct OffsetStore {
    std::function<std::optional<double>()> load;  // seconds, server minus local
    std::function<void(double)> save;
  };
  // Fetches the URL's "Date" header and calls back exactly once, on any
  // thread, with the header value or nullopt when the transfer failed or had
  // no Date. The default runs net::HttpClient on a thread of its own.
  using DateFetch =
      std::function<void(const std::string& url, std::function<void(std::optional<std::string>)> done)>;
  using Completion = std::function<void(std::int64_t millis)>;

  static constexpr const char* kUrlSetting = "server.netTime";
  static constexpr std::int64_t kFirstBackOffMillis = 1000;
  static constexpr std::int64_t kMaxBackOffMillis = 5 * 60 * 1000;

  // Always held by a std::shared_ptr: fetches in flight keep it alive.
  // `url` is the plain-HTTP form; the scheme rule of the transport flag is
  // applied by the caller (TqnServerConfig).
  TqnNetTime(std::shared_ptr<const fnd::Clock> clock, std::string url, DateFetch fetch = {},
             OffsetStore store = {});
  TqnNetTime(const TqnNetTime&) = delete;
  TqnNetTime& operator=(const TqnNetTime&) = delete;

  // The process's instance; set once at start (tests set their own).
  static std::shared_ptr<TqnNetTime> shared();
  static void setShared(std::shared_ptr<TqnNetTime> netTime);

  // Delivers the network time in milliseconds since 1970 exactly once: at
  // once on this thread when the offset is known and fresh or the last
  // fetch failed, else on the fetch's thread. Concurrent callers share one
  // fetch.
  void getInternetDate(Completion completion);
  // The code-105 path: marks the offset stale and starts one measurement.
  void requestUpdate();

  // Code 105 from the server: the timestamp was refused. Installed at start:
  // every listener's failure first passes here; a 105 marks the shared
  // instance's offset stale, starts one measurement and shows the server's
  // text once (`showText`, on the delivering thread), then the listener's
  // own failure handling runs.
  static constexpr std::int64_t kCodeStaleTimestamp = 105;
  static void installStaleTimestampHook(std::function<void(const std::string&)> showText);

  std::optional<double> offsetSeconds() const;
  bool needsUpdate() const;
  std::size_t fetchCount() const;

  // The Date header value ("Mon, 14 Dec 2026 02:57:07 GMT") as milliseconds
  // since 1970; nullopt for anything that is not exactly that form.
  static std::optional<std::int64_t> parseDateHeader(std::string_view value);
  // The default fetch, on net::HttpClient with a 20 second limit.
  static DateFetch httpDateFetch();

 private:
  void startFetchLocked();
  void fetched(std::optional<std::string> date);
  std::int64_t localMillis() const { return mClock->wallMillis(); }
  std::int64_t withOffsetLocked(std::int64_t local) const;

  const std::shared_ptr<const fnd::Clock> mClock;
  const std::string mUrl;
  const DateFetch mFetch;
  const OffsetStore mStore;

  mutable std::mutex mMutex;
  std::optional<double> mOffset;
  bool mNeedUpdate = false;
  bool mFetching = false;
  std::vector<Completion> mWaiting;
  std::int64_t mBackOffMillis = 0;
  std::int64_t mRetryAtMillis = 0;  // steady milliseconds; no fetch before
  std::size_t mFetchCount = 0;
};
