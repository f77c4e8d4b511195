#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "framework/base/QException.h"
#include "framework/db/AQSQLiteOpenHelper.h"
#include "framework/runloop/QRunLoop.h"
#include "platform/foundation/ImageFile.h"
#include "platform/foundation/MainQueue.h"

class QDownloader;
class QImageLoader;

// A failure handed to a listener (never raised): "DownloadEx" for a transfer
// that brought no content, "WriteFileEx" when the file could not be written.
using QDownloadFailure = std::shared_ptr<const QException>;

class IQDownloadListener {
 public:
  virtual ~IQDownloadListener() = default;
  virtual void readFile(QDownloader& downloader, const std::string& path) = 0;
  virtual void failed(QDownloader& downloader, const QDownloadFailure& exception) = 0;
};

class QDownloadListener final : public IQDownloadListener {
 public:
  using ReadFileBlock = std::function<void(QDownloader&, const std::string&)>;
  using FailedBlock = std::function<void(QDownloader&, const QDownloadFailure&)>;

  // Both blocks are required (std::invalid_argument otherwise).
  QDownloadListener(ReadFileBlock readFileBlock, FailedBlock failedBlock);
  void readFile(QDownloader& downloader, const std::string& path) override { mReadFile(downloader, path); }
  void failed(QDownloader& downloader, const QDownloadFailure& exception) override {
    mFailed(downloader, exception);
  }

 private:
  ReadFileBlock mReadFile;
  FailedBlock mFailed;
};

// Which URL went to which file: the database "DownloadDB", version 1.
class QDownloadDB final : public AQDBOperator {
 public:
  QDownloadDB() : AQDBOperator("DownloadDB", 1) {}

  void onCreate(QSQLiteDatabase& db) override;
  void onUpgrade(QSQLiteDatabase&, std::uint64_t, std::uint64_t) override {}

  void addRecordWithUrl(const std::string& url, const std::string& path);
  void deleteRecordWithUrl(const std::string& url);
  std::optional<std::string> getPathWithUrl(const std::string& url);
};

// Fetches URLs into files in the caches folder (named by UUIDs) and
// remembers them, so a URL fetched once is served from its file. Lookups run
// on a bookkeeping loop, transfers on a pool of three loops; the listener is
// called on those threads. Only http and https URLs are fetched, and only a
// 2xx reply counts as content.
class QDownloader {
 public:
  // No clock: the wall clock (the loops take it).
  explicit QDownloader(std::shared_ptr<fnd::Clock> clock = nullptr);
  ~QDownloader();
  QDownloader(const QDownloader&) = delete;
  QDownloader& operator=(const QDownloader&) = delete;

  void start();
  void stop();

  // Dropped silently on a downloader that is not started.
  void downloadWithUrl(const std::string& url, std::shared_ptr<IQDownloadListener> listener);
  // Takes back the URL's pending lookup and transfer; a running transfer goes on.
  void cancelDownloadWithUrl(const std::string& url);
  void addDownloadTaskWithUrl(const std::string& url, std::shared_ptr<IQDownloadListener> listener);

  QRunLoopPool& transferPool() { return mPool; }

 private:
  void lookup(const std::string& url, const std::shared_ptr<IQDownloadListener>& listener);
  void transfer(const std::string& url, const std::shared_ptr<IQDownloadListener>& listener);

  // Declared before the loops, so the loops' threads are joined before
  // anything they use goes.
  //
  // Two locks, never held together: mMutex guards the maps and the database
  // and is taken by the loops' threads; mPoolMutex serialises the calls into
  // the pool (which is for one caller at a time) and is never taken on a
  // transfer. So no thread holds a lock a transfer waits for while it calls
  // into the pool.
  std::mutex mMutex;
  std::mutex mPoolMutex;
  QDownloadDB mDB;
  std::map<std::string, std::shared_ptr<QRunnable>> mLookups;
  std::map<std::string, std::shared_ptr<QRunLoopPoolRunnable>> mTransfers;
  QRunLoopPool mPool;
  QRunLoop mLoop;
};

class IQImageLoaderListener {
 public:
  virtual ~IQImageLoaderListener() = default;
  // Asked on a download thread once the file is there: is the image still wanted?
  virtual bool needLoadWithUrl(QImageLoader& loader, const std::string& url) = 0;
  // On the main thread.
  virtual void loadSucceedWithImage(QImageLoader& loader, const std::shared_ptr<const fnd::Image>& image) = 0;
  virtual void loadFailedWithException(QImageLoader& loader, const QDownloadFailure& exception) = 0;
};

class QImageLoaderListener final : public IQImageLoaderListener {
 public:
  using NeedLoadBlock = std::function<bool(QImageLoader&, const std::string&)>;
  using SucceedBlock = std::function<void(QImageLoader&, const std::shared_ptr<const fnd::Image>&)>;
  using FailedBlock = std::function<void(QImageLoader&, const QDownloadFailure&)>;

  // All three blocks are required (std::invalid_argument otherwise).
  QImageLoaderListener(NeedLoadBlock needLoad, SucceedBlock succeed, FailedBlock failed);
  bool needLoadWithUrl(QImageLoader& loader, const std::string& url) override {
    return mNeedLoad(loader, url);
  }
  void loadSucceedWithImage(QImageLoader& loader, const std::shared_ptr<const fnd::Image>& image) override {
    mSucceed(loader, image);
  }
  void loadFailedWithException(QImageLoader& loader, const QDownloadFailure& exception) override {
    mFailed(loader, exception);
  }

 private:
  NeedLoadBlock mNeedLoad;
  SucceedBlock mSucceed;
  FailedBlock mFailed;
};

// Fetches images through a downloader, decodes them on the download thread
// and delivers them, or the failure, on the main queue that exists when the
// load starts. A body that is no image is a failure ("ImageDecodeEx").
//
// Used and destroyed on the main thread (it may be made on any): answers
// still on the queue when the loader goes are dropped, never delivered with
// a gone loader.
class QImageLoader {
 public:
  explicit QImageLoader(std::shared_ptr<fnd::Clock> clock = nullptr);
  QImageLoader(const QImageLoader&) = delete;
  QImageLoader& operator=(const QImageLoader&) = delete;

  void start() { mDownloader.start(); }
  void stop() { mDownloader.stop(); }
  // Takes the process's main queue (std::logic_error on a thread other than
  // the initial one while no queue is installed).
  void loadBitmapWithUrl(const std::string& url, std::shared_ptr<IQImageLoaderListener> listener);
  void cancelLoadWithUrl(const std::string& url) { mDownloader.cancelDownloadWithUrl(url); }

 private:
  // Lives as long as the loader; posts hold it weakly and check it on the
  // main thread. Declared first, so it goes after the downloader's threads.
  std::shared_ptr<QImageLoader*> mSelf;
  QDownloader mDownloader;
};
