/*
 * Serves a URL from a file recorded earlier or fetches it, and on top of that loads images. A
 * request goes to the bookkeeping loop, where lookup asks the database: a hit is answered there, a
 * miss queues a transfer on the pool. The transfer writes the body to a new file, records it and
 * then answers the listener. The image loader decodes on the answering thread and posts the
 * outcome to the main queue. start has to come before downloadWithUrl, which drops requests while
 * the loop is not running.
 */
#include "framework/download/QDownloader.h"


#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "framework/base/QLog.h"
#include "framework/base/QUtil.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/net/HttpClient.h"

namespace {

QDownloadFailure failure(const char* name, std::string reason) {
  return std::make_shared<const QException>(name, std::move(reason));
}

bool isWebUrl(const std::string& url) {
  const auto colon = url.find("://");
  if (colon == std::string::npos) return false;
  std::string scheme = url.substr(0, colon);
  // The cast matters because tolower is undefined for negative values, which a plain char can
  // hold.
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme == "http" || scheme == "https";
}

}  // namespace

QDownloadListener::QDownloadListener(ReadFileBlock readFileBlock, FailedBlock failedBlock)
    : mReadFile(std::move(readFileBlock)), mFailed(std::move(failedBlock)) {
  // Checked here so that a missing block shows up where the listener is made, not later on a
  // download thread.
  if (!mReadFile || !mFailed) throw std::invalid_argument("QDownloadListener needs both blocks");
}

// ---- QDownloadDB ----

void QDownloadDB::onCreate(QSQLiteDatabase& db) {
  db.execSQL("CREATE TABLE record (url VARCHAR PRIMARY KEY, path VARCHAR);");
}

void QDownloadDB::addRecordWithUrl(const std::string& url, const std::string& path) {
  // url is the primary key, so a new path for a known URL replaces its row and each URL keeps one
  // file.
  getProcessor().replace("REPLACE INTO record (url, path) VALUES (?, ?);", {url, path});
}

void QDownloadDB::deleteRecordWithUrl(const std::string& url) {
  getProcessor().remove("DELETE FROM record WHERE url=?;", {url});
}

std::optional<std::string> QDownloadDB::getPathWithUrl(const std::string& url) {
  QDBSingleQueryReader<std::optional<std::string>> reader(
      [](QSQLiteCursor& cursor) { return cursor.getString(0); });
  // A URL without a row and a row whose path is NULL both come back as nullopt.
  if (!getProcessor().select("SELECT path FROM record WHERE url=?;", {url}, &reader)) return std::nullopt;
  return reader.value();
}

// ---- QDownloader ----

QDownloader::QDownloader(std::shared_ptr<fnd::Clock> clock) : mPool(3, clock), mLoop(clock) {}

QDownloader::~QDownloader() { stop(); }

void QDownloader::start() { mLoop.start(); }

void QDownloader::stop() {
  // The loop stops before the pool because its lookups are what queue transfers there.
  mLoop.stop();
  {
    // mMutex is not held while the pool stops, since a transfer still running needs it to finish.
    std::lock_guard poolLock(mPoolMutex);
    mPool.stop();
  }
  std::lock_guard lock(mMutex);
  mLookups.clear();
  mTransfers.clear();
}

void QDownloader::downloadWithUrl(const std::string& url, std::shared_ptr<IQDownloadListener> listener) {
  if (!listener || !mLoop.isRun()) return;
  auto runnable = std::make_shared<QRunnable>([this, url, listener] { lookup(url, listener); });
  {
    std::lock_guard lock(mMutex);
    // Stored before it is queued, so that lookup, which may run at once, finds its own entry to
    // erase.
    mLookups[url] = runnable;
  }
  mLoop.addAction(runnable->block());
}

void QDownloader::cancelDownloadWithUrl(const std::string& url) {
  std::shared_ptr<QRunnable> lookup;
  std::shared_ptr<QRunLoopPoolRunnable> transfer;
  // The pool lock first, so a transfer being queued is either wholly queued
  // or not yet stored when it is looked for here.
  std::lock_guard poolLock(mPoolMutex);
  {
    std::lock_guard lock(mMutex);
    if (auto it = mLookups.find(url); it != mLookups.end()) {
      lookup = it->second;
      mLookups.erase(it);
    }
    if (auto it = mTransfers.find(url); it != mTransfers.end()) {
      transfer = it->second;
      mTransfers.erase(it);
    }
  }
  // mMutex is released by now because the loop's and pool's threads take it in lookup and
  // transfer. mPoolMutex stays held, as the pool takes one caller at a time.
  if (lookup) mLoop.removeAction(lookup->block());
  if (transfer) mPool.removeAction(*transfer);
}

// Called directly, this skips the lookup: the URL is fetched even when a file is recorded for it,
// and a successful transfer then replaces that record.
void QDownloader::addDownloadTaskWithUrl(const std::string& url,
                                         std::shared_ptr<IQDownloadListener> listener) {
  if (!listener) return;
  auto runnable = std::make_shared<QRunLoopPoolRunnable>([this, url, listener] { transfer(url, listener); });
  // Where both locks are needed, here and in cancelDownloadWithUrl, mPoolMutex comes before
  // mMutex; mixing the order could deadlock.
  std::lock_guard poolLock(mPoolMutex);
  {
    std::lock_guard lock(mMutex);
    mTransfers[url] = runnable;
  }
  mPool.addAction(*runnable);
}

void QDownloader::lookup(const std::string& url, const std::shared_ptr<IQDownloadListener>& listener) {
  std::optional<std::string> path;
  try {
    // The lock ends with the try block. The listener and addDownloadTaskWithUrl are called after
    // it, and the latter locks mMutex itself, which a std::mutex does not allow twice on one
    // thread.
    std::lock_guard lock(mMutex);
    mLookups.erase(url);
    path = mDB.getPathWithUrl(url);
    if (path && !QFile(*path).isFileExist()) {
      // The file went (the caches folder may be emptied): fetch it again.
      mDB.deleteRecordWithUrl(url);
      // From here on the stale record counts as a miss and leads to a new transfer.
      path.reset();
    }
  } catch (const QException& e) {
    listener->failed(*this, failure("DownloadEx", e.reason()));
    return;
  }
  if (path) {
    qlog::debug("exist file " + *path);
    listener->readFile(*this, *path);
    return;
  }
  qlog::debug("download file " + url);
  addDownloadTaskWithUrl(url, listener);
}

void QDownloader::transfer(const std::string& url, const std::shared_ptr<IQDownloadListener>& listener) {
  {
    std::lock_guard lock(mMutex);
    mTransfers.erase(url);
  }
  // Tested here rather than at the request, so transfers queued directly are covered too.
  if (!isWebUrl(url)) {
    listener->failed(*this, failure("DownloadEx", "only http and https URLs are fetched"));
    return;
  }
  net::RequestOptions options;
  options.followRedirects = true;  // same scheme only
  const net::HttpResult result = net::HttpClient::get(url, options);
  if (result.failed()) {
    listener->failed(*this, failure("DownloadEx", result.errorText));
    return;
  }
  // A reply may arrive and still bring no content: 200 and 204 pass, 304 and 404 are failures.
  if (result.status < 200 || result.status > 299) {
    listener->failed(*this, failure("DownloadEx", "HTTP status " + std::to_string(result.status)));
    return;
  }
  // A new name for each transfer leaves the previous file untouched until the new one is recorded.
  const std::string path = (fnd::AppFolders::caches() / QUUIDUtil::getUUID()).string();
  if (!fnd::writeFileAtomically(path, result.body)) {
    listener->failed(*this, failure("WriteFileEx", "写入文件失败"));
    return;
  }
  try {
    std::lock_guard lock(mMutex);
    // The old path is read before the record is replaced, and its file is deleted after. If the
    // replacement raises, the old record still points at an existing file. Holding mMutex
    // throughout keeps lookup from seeing a half-made change.
    const std::optional<std::string> old = mDB.getPathWithUrl(url);
    mDB.addRecordWithUrl(url, path);
    if (old && *old != path) QFile(*old).deleteFile();  // nothing refers to it any more
  } catch (const QException& e) {
    std::error_code ec;
    // A file without a record would not be found by any later lookup, so it is taken away again.
    std::filesystem::remove(path, ec);
    listener->failed(*this, failure("WriteFileEx", e.reason()));
    return;
  }
  // No lock is held here, so the listener may call back into the downloader.
  listener->readFile(*this, path);
}

// ---- QImageLoader ----

QImageLoaderListener::QImageLoaderListener(NeedLoadBlock needLoad, SucceedBlock succeed, FailedBlock failed)
    : mNeedLoad(std::move(needLoad)), mSucceed(std::move(succeed)), mFailed(std::move(failed)) {
  if (!mNeedLoad || !mSucceed || !mFailed)
    throw std::invalid_argument("QImageLoaderListener needs all three blocks");
}

QImageLoader::QImageLoader(std::shared_ptr<fnd::Clock> clock)
    : mSelf(std::make_shared<QImageLoader*>(this)), mDownloader(std::move(clock)) {}

void QImageLoader::loadBitmapWithUrl(const std::string& url,
                                     std::shared_ptr<IQImageLoaderListener> listener) {
  if (!listener) return;
  // Held weakly, so a pending download does not keep the queue alive; once the queue is gone the
  // answer is dropped.
  std::weak_ptr<fnd::MainQueue> queue = fnd::MainQueue::main();
  std::weak_ptr<QImageLoader*> self = mSelf;
  // On the main thread: the loader, unless it went meanwhile.
  const auto deliver = [self](const std::function<void(QImageLoader&)>& answer) {
    // This check and the loader's destruction share the main thread, so the loader cannot go
    // between the lock and the answer.
    if (const auto loader = self.lock()) answer(**loader);
  };
  auto readFile = [this, url, listener, queue, deliver](QDownloader&, const std::string& path) {
    // On a download thread, which the loader's destructor waits for: the loader is here.
    if (!listener->needLoadWithUrl(*this, url)) return;
    // Decoding stays on this thread to spare the main one. A listener that no longer wants the
    // image has left above, and gets neither success nor failure.
    auto image = fnd::decodeImageFile(path);
    auto main = queue.lock();
    if (!main) return;
    if (image) {
      main->post([deliver, listener, image] {
        deliver([&](QImageLoader& loader) { listener->loadSucceedWithImage(loader, image); });
      });
    } else {
      auto exception = failure("ImageDecodeEx", "not an image: " + url);
      main->post([deliver, listener, exception] {
        deliver([&](QImageLoader& loader) { listener->loadFailedWithException(loader, exception); });
      });
    }
  };
  // Failures are posted without asking needLoadWithUrl, so a listener that has lost interest can
  // still receive one.
  auto failed = [listener, queue, deliver](QDownloader&, const QDownloadFailure& exception) {
    if (auto main = queue.lock()) {
      main->post([deliver, listener, exception] {
        deliver([&](QImageLoader& loader) { listener->loadFailedWithException(loader, exception); });
      });
    }
  };
  mDownloader.downloadWithUrl(url, std::make_shared<QDownloadListener>(readFile, failed));
}
