/*
 * Runs the downloader and the image loader against a local server and checks what their listeners
 * hear, which files are kept and how often the server was asked. Listener calls arrive on other
 * threads and are gathered in Events, on which the tests wait by total count. Gates hold a
 * transfer or a callback in place, so a test can cancel, stop or destroy the downloader at a known
 * moment. A request normally passes a lookup, which serves a stored file or hands a transfer to
 * the pool; addDownloadTaskWithUrl goes to the pool directly. For images, the answer is posted to
 * the main queue and arrives only when the test runs that queue.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "framework/base/QLog.h"
#include "framework/download/QDownloader.h"
#include "platform/foundation/AppFolders.h"
#include "tests/peer/Gate.h"
#include "tests/peer/StandInServer.h"
#include "tests/peer/TempDir.h"

namespace q_downloader_test {

using namespace std::chrono_literals;

// Long enough for a slow machine; reaching it means a wait has failed, so a test fails instead of
// hanging.
constexpr std::chrono::milliseconds kBound = 10s;  // a bound on every wait, never reached when all is well

// The length is passed because the data holds zero bytes, and a string built from the bare literal
// would end at the first of them. It has to be changed together with the bytes; the same goes for
// the JPEG below.
const std::string kPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x03\x08\x06"
    "\x00\x00\x00\xb9\xea\xde\x81\x00\x00\x00\x16\x49\x44\x41\x54\x08\x99\x63\xf8\xcf\xc0\xf0\x9f\x81\xe1\x7f"
    "\x03\x13\x03\x14\xc0\x19\x00\x4e\x8c\x03\x82\x0f\xd4\x6f\x19\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60"
    "\x82",
    79);
const std::string kJpeg(
    "\xff\xd8\xff\xe0\x00\x10\x4a\x46\x49\x46\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xff\xdb\x00\x43\x00\x10"
    "\x0b\x0c\x0e\x0c\x0a\x10\x0e\x0d\x0e\x12\x11\x10\x13\x18\x28\x1a\x18\x16\x16\x18\x31\x23\x25\x1d\x28\x3a"
    "\x33\x3d\x3c\x39\x33\x38\x37\x40\x48\x5c\x4e\x40\x44\x57\x45\x37\x38\x50\x6d\x51\x57\x5f\x62\x67\x68\x67"
    "\x3e\x4d\x71\x79\x70\x64\x78\x5c\x65\x67\x63\xff\xdb\x00\x43\x01\x11\x12\x12\x18\x15\x18\x2f\x1a\x1a\x2f"
    "\x63\x42\x38\x42\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63"
    "\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63"
    "\x63\x63\xff\xc0\x00\x11\x08\x00\x02\x00\x04\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01\xff\xc4\x00\x1f\x00"
    "\x00\x01\x05\x01\x01\x01\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09"
    "\x0a\x0b\xff\xc4\x00\xb5\x10\x00\x02\x01\x03\x03\x02\x04\x03\x05\x05\x04\x04\x00\x00\x01\x7d\x01\x02\x03"
    "\x00\x04\x11\x05\x12\x21\x31\x41\x06\x13\x51\x61\x07\x22\x71\x14\x32\x81\x91\xa1\x08\x23\x42\xb1\xc1\x15"
    "\x52\xd1\xf0\x24\x33\x62\x72\x82\x09\x0a\x16\x17\x18\x19\x1a\x25\x26\x27\x28\x29\x2a\x34\x35\x36\x37\x38"
    "\x39\x3a\x43\x44\x45\x46\x47\x48\x49\x4a\x53\x54\x55\x56\x57\x58\x59\x5a\x63\x64\x65\x66\x67\x68\x69\x6a"
    "\x73\x74\x75\x76\x77\x78\x79\x7a\x83\x84\x85\x86\x87\x88\x89\x8a\x92\x93\x94\x95\x96\x97\x98\x99\x9a\xa2"
    "\xa3\xa4\xa5\xa6\xa7\xa8\xa9\xaa\xb2\xb3\xb4\xb5\xb6\xb7\xb8\xb9\xba\xc2\xc3\xc4\xc5\xc6\xc7\xc8\xc9\xca"
    "\xd2\xd3\xd4\xd5\xd6\xd7\xd8\xd9\xda\xe1\xe2\xe3\xe4\xe5\xe6\xe7\xe8\xe9\xea\xf1\xf2\xf3\xf4\xf5\xf6\xf7"
    "\xf8\xf9\xfa\xff\xc4\x00\x1f\x01\x00\x03\x01\x01\x01\x01\x01\x01\x01\x01\x01\x00\x00\x00\x00\x00\x00\x01"
    "\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\xff\xc4\x00\xb5\x11\x00\x02\x01\x02\x04\x04\x03\x04\x07\x05\x04"
    "\x04\x00\x01\x02\x77\x00\x01\x02\x03\x11\x04\x05\x21\x31\x06\x12\x41\x51\x07\x61\x71\x13\x22\x32\x81\x08"
    "\x14\x42\x91\xa1\xb1\xc1\x09\x23\x33\x52\xf0\x15\x62\x72\xd1\x0a\x16\x24\x34\xe1\x25\xf1\x17\x18\x19\x1a"
    "\x26\x27\x28\x29\x2a\x35\x36\x37\x38\x39\x3a\x43\x44\x45\x46\x47\x48\x49\x4a\x53\x54\x55\x56\x57\x58\x59"
    "\x5a\x63\x64\x65\x66\x67\x68\x69\x6a\x73\x74\x75\x76\x77\x78\x79\x7a\x82\x83\x84\x85\x86\x87\x88\x89\x8a"
    "\x92\x93\x94\x95\x96\x97\x98\x99\x9a\xa2\xa3\xa4\xa5\xa6\xa7\xa8\xa9\xaa\xb2\xb3\xb4\xb5\xb6\xb7\xb8\xb9"
    "\xba\xc2\xc3\xc4\xc5\xc6\xc7\xc8\xc9\xca\xd2\xd3\xd4\xd5\xd6\xd7\xd8\xd9\xda\xe2\xe3\xe4\xe5\xe6\xe7\xe8"
    "\xe9\xea\xf2\xf3\xf4\xf5\xf6\xf7\xf8\xf9\xfa\xff\xda\x00\x0c\x03\x01\x00\x02\x11\x03\x11\x00\x3f\x00\x86"
    "\x8a\x28\xaf\x00\xf9\x73\xff\xd9",
    632);

// Reads in binary mode so bytes are compared unchanged. A file that cannot be opened gives an
// empty string.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// What listeners heard, from whichever thread; tests wait on it, never sleep.
class Events {
 public:
  struct Event {
    std::string kind;  // "file", a failure's name, "need"
    std::string text;  // the path or the reason
  };

  // The lock is released before the notify, so a woken waiter does not run straight into a mutex
  // that is still held.
  void add(std::string kind, std::string text) {
    {
      std::lock_guard lock(mMutex);
      mEvents.push_back({std::move(kind), std::move(text)});
    }
    mChanged.notify_all();
  }
  // Counts from the start of the test, not from the call: a second request is awaited with 2.
  // Events that came earlier satisfy it at once, and false means the time ran out.
  bool waitFor(std::size_t count) {
    std::unique_lock lock(mMutex);
    return mChanged.wait_for(lock, 10s, [&] { return mEvents.size() >= count; });
  }
  // Returns a copy made under the lock, so a test can walk through it while other threads go on
  // adding.
  std::vector<Event> all() {
    std::lock_guard lock(mMutex);
    return mEvents;
  }
  // Throws when there is no such event, so it is called after a wait for enough of them.
  Event at(std::size_t i) { return all().at(i); }
  std::size_t size() { return all().size(); }

  // The callbacks hold a pointer to this object, so it has to outlive each downloader that was
  // given the listener.
  std::shared_ptr<IQDownloadListener> listener() {
    return std::make_shared<QDownloadListener>(
        [this](QDownloader&, const std::string& path) { add("file", path); },
        [this](QDownloader&, const QDownloadFailure& e) { add(e->name(), e->reason()); });
  }

 private:
  std::mutex mMutex;
  std::condition_variable mChanged;
  std::vector<Event> mEvents;
};

using peer::Gate;

// Set up before any downloader exists: the record database takes its path when made.
class Folders {
 protected:
  // As a base class this is constructed before the members of the fixture, and so before its
  // downloader.
  Folders() { fnd::AppFolders::set(mDir.path() / "Documents", mDir.path() / "Caches"); }
  ~Folders() { fnd::AppFolders::set({}, {}); }
  peer::TempDir mDir;
};

class QDownloaderTest : public ::testing::Test, protected Folders {
 protected:
  // Sets the plain replies. A path without a reply, such as /missing, serves as the failing case.
  QDownloaderTest() {
    mServer.setReply("/file", peer::Reply(200, "hello"));
    mServer.setReply("/other", peer::Reply(200, "other"));
    mServer.setReply("/png", peer::Reply(200, kPng, "image/png"));
    mServer.setReply("/jpg", peer::Reply(200, kJpeg, "image/jpeg"));
    mServer.setReply("/text", peer::Reply(200, "no image here"));
    // Log lines can come from several threads, hence the lock here and in log().
    mPreviousSink = qlog::setSink([this](const std::string& line) {
      std::lock_guard lock(mLogMutex);
      mLog.push_back(line);
    });
  }
  ~QDownloaderTest() override {
    mDownloader.stop();
    // The sink points at this fixture, so it is taken off before mLog and its mutex are destroyed.
    qlog::setSink(mPreviousSink);
  }

  std::string url(const std::string& path) const { return mServer.baseUrl() + path; }
  // "/slow" answers once mSlowGate opens; `arrived` opens when `count` transfers wait there.
  void holdSlowTransfers(int count, Gate& arrived) {
    // The handler keeps a reference to the gate, so the caller's gate must live as long as
    // requests may come. Comparing for equality opens it once, at the arrival numbered count.
    // Addresses such as /slow?0 and /slow?1 reach this same handler.
    mServer.setHandler("/slow", [this, count, &arrived](const peer::RecordedRequest&) {
      if (++mSlowArrived == count) arrived.open();
      mSlowGate.pass();
      return peer::Reply(200, "slow");
    });
  }
  std::vector<std::string> log() {
    std::lock_guard lock(mLogMutex);
    return mLog;
  }
  std::size_t requestsFor(const std::string& path) const {
    std::size_t n = 0;
    for (const auto& r : mServer.requests()) n += r.path == path ? 1 : 0;
    return n;
  }

  Gate mSlowGate;  // outlives the server's threads
  // Runs on through the whole test and is raised on the server's threads, so holdSlowTransfers is
  // meant to be called once per test.
  std::atomic<int> mSlowArrived{0};
  peer::StandInServer mServer;
  std::mutex mLogMutex;
  std::vector<std::string> mLog;
  qlog::Sink mPreviousSink;
  Events mEvents;
  // Declared last and so destroyed first, while the server, the gate and mEvents that its threads
  // may still use exist.
  QDownloader mDownloader;
};

TEST_F(QDownloaderTest, FetchesOnceThenServesTheStoredFile) {
  mDownloader.start();
  mDownloader.downloadWithUrl(url("/file"), mEvents.listener());
  ASSERT_TRUE(mEvents.waitFor(1));
  const auto first = mEvents.at(0);
  ASSERT_EQ(first.kind, "file") << first.text;
  // The file lies directly in the caches folder, under a generated name that tells nothing of the
  // URL.
  EXPECT_EQ(std::filesystem::path(first.text).parent_path(), fnd::AppFolders::caches());
  EXPECT_EQ(std::filesystem::path(first.text).filename().string().size(), 36u);  // a UUID, no extension
  EXPECT_EQ(readAll(first.text), "hello");

  mDownloader.downloadWithUrl(url("/file"), mEvents.listener());
  ASSERT_TRUE(mEvents.waitFor(2));
  EXPECT_EQ(mEvents.at(1).kind, "file");
  EXPECT_EQ(mEvents.at(1).text, first.text);
  // One request for two downloads: the second was answered from the record, as the "exist file"
  // log line shows.
  EXPECT_EQ(requestsFor("/file"), 1u);
  EXPECT_EQ(log(), (std::vector<std::string>{"download file " + url("/file"), "exist file " + first.text}));
}

TEST_F(QDownloaderTest, RecordsOutliveTheDownloaderAndAGoneFileIsFetchedAgain) {
  mDownloader.start();
  mDownloader.downloadWithUrl(url("/file"), mEvents.listener());
  ASSERT_TRUE(mEvents.waitFor(1));
  const std::string path = mEvents.at(0).text;
  {
    // Has no memory of the first download, so giving the same path proves that the record was read
    // from the database.
    QDownloader later;
    later.start();
    later.downloadWithUrl(url("/file"), mEvents.listener());
    ASSERT_TRUE(mEvents.waitFor(2));
    EXPECT_EQ(mEvents.at(1).text, path);
  }
  // The record stays and now points at nothing. The lookup has to check the file as well, or the
  // listener would be given a dead path.
  std::filesystem::remove(path);
  mDownloader.downloadWithUrl(url("/file"), mEvents.listener());
  ASSERT_TRUE(mEvents.waitFor(3));
  EXPECT_EQ(mEvents.at(2).kind, "file");
  EXPECT_NE(mEvents.at(2).text, path);
  EXPECT_EQ(readAll(mEvents.at(2).text), "hello");
  // One request for the first download and one after the removal; the second downloader added
  // none.
  EXPECT_EQ(requestsFor("/file"), 2u);
}

TEST_F(QDownloaderTest, ANewTransferReplacesTheRecordAndItsFile) {
  // Goes straight to the transfer pool, without a lookup and without start(), so the second call
  // fetches again although a file is stored.
  mDownloader.addDownloadTaskWithUrl(url("/file"), mEvents.listener());
  ASSERT_TRUE(mEvents.waitFor(1));
  mDownloader.addDownloadTaskWithUrl(url("/file"), mEvents.listener());
  ASSERT_TRUE(mEvents.waitFor(2));
  EXPECT_NE(mEvents.at(0).text, mEvents.at(1).text);
  // The first file has no record any more, so it would stay on disk for good if the new transfer
  // did not delete it.
  EXPECT_FALSE(std::filesystem::exists(mEvents.at(0).text));
  EXPECT_TRUE(std::filesystem::exists(mEvents.at(1).text));

  mDownloader.start();
  mDownloader.downloadWithUrl(url("/file"), mEvents.listener());
  ASSERT_TRUE(mEvents.waitFor(3));
  // The lookup finds the newer path, so the record was replaced and not merely added to.
  EXPECT_EQ(mEvents.at(2).text, mEvents.at(1).text);
}

TEST_F(QDownloaderTest, WhatBringsNoContentFailsAndIsNotKept) {
  mDownloader.start();
  // An accepted scheme that redirects to a refused one: the scheme has to be checked on the
  // redirect too.
  mServer.setReply("/redirect",
                   peer::Reply(302, "", peer::Reply::kText, {{"Location", "file:///etc/hostname"}}));
  // In order: a port that refuses, a 404, two schemes that are not served, and the redirect. Each
  // is awaited before the next is asked, so event i belongs to URL i.
  const std::vector<std::string> urls = {"http://127.0.0.1:1/closed", url("/missing"), "file:///etc/hostname",
                                         "ftp://127.0.0.1/x", url("/redirect")};
  for (std::size_t i = 0; i < urls.size(); ++i) {
    mDownloader.downloadWithUrl(urls[i], mEvents.listener());
    ASSERT_TRUE(mEvents.waitFor(i + 1));
    EXPECT_EQ(mEvents.at(i).kind, "DownloadEx") << urls[i] << ": " << mEvents.at(i).text;
  }
  // The 404 was not cached: asked again, it goes to the server again.
  mDownloader.downloadWithUrl(url("/missing"), mEvents.listener());
  ASSERT_TRUE(mEvents.waitFor(urls.size() + 1));
  EXPECT_EQ(mEvents.at(urls.size()).kind, "DownloadEx");
  EXPECT_EQ(requestsFor("/missing"), 2u);
  // A body that came with an error, or a partly written file, would be left here.
  EXPECT_TRUE(std::filesystem::is_empty(fnd::AppFolders::caches()));
}

TEST_F(QDownloaderTest, ACancelBeforeTheLookupGivesSilence) {
  mDownloader.start();
  mDownloader.downloadWithUrl(url("/file"), mEvents.listener());
  ASSERT_TRUE(mEvents.waitFor(1));

  // A stored file is handed over on the bookkeeping thread: hold it there.
  Gate gate;
  mDownloader.downloadWithUrl(url("/file"), std::make_shared<QDownloadListener>(
                                                [&](QDownloader&, const std::string&) {
                                                  // Reported before the thread blocks, so the wait
                                                  // below proves that the bookkeeping thread is held.
                                                  mEvents.add("held", "");
                                                  gate.pass();
                                                },
                                                [](QDownloader&, const QDownloadFailure&) {}));
  ASSERT_TRUE(mEvents.waitFor(2));
  mDownloader.downloadWithUrl(url("/other"), mEvents.listener());
  // The lookup for /other is still queued behind the held callback, so this cancel comes before it
  // can run. The next line shows that an unknown URL is harmless.
  mDownloader.cancelDownloadWithUrl(url("/other"));
  mDownloader.cancelDownloadWithUrl(url("/never-asked"));
  gate.open();

  mDownloader.downloadWithUrl(url("/file"), mEvents.listener());  // runs after where /other would have
  ASSERT_TRUE(mEvents.waitFor(3));
  mDownloader.stop();
  // The first file, the held callback and the last file. The cancelled request adds neither a file
  // nor a failure.
  EXPECT_EQ(mEvents.size(), 3u);
  EXPECT_EQ(requestsFor("/other"), 0u);
}

// A request made before start() is dropped, not kept for later: after the start, one event arrives
// and the server has never seen /other.
TEST_F(QDownloaderTest, NothingHappensBeforeStart) {
  mDownloader.downloadWithUrl(url("/other"), mEvents.listener());
  mDownloader.start();
  mDownloader.downloadWithUrl(url("/file"), mEvents.listener());
  ASSERT_TRUE(mEvents.waitFor(1));
  mDownloader.stop();
  EXPECT_EQ(mEvents.size(), 1u);
  EXPECT_EQ(requestsFor("/other"), 0u);
}

TEST_F(QDownloaderTest, TransfersSpreadOverThePool) {
  mServer.setHandler("/slow", [&](const peer::RecordedRequest&) {
    mSlowGate.pass();
    return peer::Reply(200, "slow");
  });
  for (int i = 0; i < 3; ++i)
    mDownloader.addDownloadTaskWithUrl(url("/slow?") + std::to_string(i), mEvents.listener());
  // Nothing can finish while the gate is shut, so three transfers have started three loops.
  // Putting two of them on one loop would leave another idle.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(mDownloader.transferPool().loop(i).isRun()) << i;
  mDownloader.addDownloadTaskWithUrl(url("/slow?3"), mEvents.listener());
  std::size_t queued = 0;
  for (std::size_t i = 0; i < 3; ++i) queued += mDownloader.transferPool().loop(i).getActionCount();
  // A running action is still counted, so three running and one waiting make four.
  EXPECT_EQ(queued, 4u);
  mSlowGate.open();
  ASSERT_TRUE(mEvents.waitFor(4));
  for (const auto& e : mEvents.all()) EXPECT_EQ(e.kind, "file") << e.text;
}

TEST_F(QDownloaderTest, StopAndStartWhileATransferRuns) {
  Gate arrived;
  holdSlowTransfers(1, arrived);
  mDownloader.start();
  mDownloader.downloadWithUrl(url("/slow"), mEvents.listener());
  // From here on the transfer is known to be at the server, so the stop below meets it in
  // mid-flight.
  ASSERT_TRUE(arrived.passWithin(kBound));

  // The transfer is on the network while its loop is stopped and another
  // lookup hands new work to the pool.
  mDownloader.stop();
  // Started again while the old transfer still waits, so the loops must take new work without
  // losing the one in progress.
  mDownloader.start();
  mDownloader.downloadWithUrl(url("/file"), mEvents.listener());
  mSlowGate.open();

  ASSERT_TRUE(mEvents.waitFor(2));
  std::vector<std::string> bodies;
  for (const auto& e : mEvents.all()) {
    ASSERT_EQ(e.kind, "file") << e.text;
    bodies.push_back(readAll(e.text));
  }
  // Either transfer may finish first, so the contents are sorted before they are compared.
  std::sort(bodies.begin(), bodies.end());
  EXPECT_EQ(bodies, (std::vector<std::string>{"hello", "slow"}));
}

TEST_F(QDownloaderTest, AFileThatCannotBeWrittenFailsAndIsNotRecorded) {
  // A file where the caches folder should be: nothing can be written below it.
  const auto blocked = mDir.path() / "NoCaches";
  // The temporary stream closes at the end of the statement, which leaves a regular file where a
  // folder is expected.
  std::ofstream(blocked) << "in the way";
  fnd::AppFolders::set(mDir.path() / "Documents", blocked);
  mDownloader.start();
  mDownloader.downloadWithUrl(url("/file"), mEvents.listener());
  ASSERT_TRUE(mEvents.waitFor(1));
  EXPECT_EQ(mEvents.at(0).kind, "WriteFileEx");
  EXPECT_EQ(mEvents.at(0).text, "写入文件失败");

  // Nothing was recorded: once the folder is back, the URL is fetched again.
  fnd::AppFolders::set(mDir.path() / "Documents", mDir.path() / "Caches");
  mDownloader.downloadWithUrl(url("/file"), mEvents.listener());
  ASSERT_TRUE(mEvents.waitFor(2));
  EXPECT_EQ(mEvents.at(1).kind, "file");
  // The server answered both times. The first body was lost at the write, so without a record the
  // URL had to be fetched anew.
  EXPECT_EQ(requestsFor("/file"), 2u);
}

TEST_F(QDownloaderTest, ACancelledQueuedTransferNeverRuns) {
  Gate allBusy;
  holdSlowTransfers(3, allBusy);
  for (int i = 0; i < 3; ++i)
    mDownloader.addDownloadTaskWithUrl(url("/slow?") + std::to_string(i), mEvents.listener());
  // With each of the three loops held, the next transfer can only queue, which is the state the
  // cancel has to meet.
  ASSERT_TRUE(allBusy.passWithin(kBound));
  mDownloader.addDownloadTaskWithUrl(url("/other"), mEvents.listener());
  mDownloader.cancelDownloadWithUrl(url("/other"));
  mSlowGate.open();
  ASSERT_TRUE(mEvents.waitFor(3));
  // Three answers alone do not prove that the fourth was skipped. Once the loops are idle, a
  // transfer still queued would have run.
  for (std::size_t i = 0; i < 3; ++i) ASSERT_TRUE(mDownloader.transferPool().loop(i).waitForIdle(10s));
  EXPECT_EQ(mEvents.size(), 3u);
  EXPECT_EQ(requestsFor("/other"), 0u);
}

TEST_F(QDownloaderTest, GoesWhileTransfersRunAndMoreAreQueued) {
  Gate allBusy;
  holdSlowTransfers(3, allBusy);
  auto downloader = std::make_unique<QDownloader>();
  downloader->start();
  // Five requests for three loops: three reach the server and the others wait behind them.
  for (int i = 0; i < 5; ++i)
    downloader->downloadWithUrl(url("/slow?") + std::to_string(i), mEvents.listener());
  ASSERT_TRUE(allBusy.passWithin(kBound));
  // The gate opens as the downloader begins to go, so it goes with
  // transfers on the network and more queued.
  Gate going;
  // Destroying the downloader waits for its running transfers, and those wait for the slow gate.
  // Opening it has to happen on another thread, or the reset below would never return.
  std::thread opener([&] {
    going.passWithin(kBound);
    mSlowGate.open();
  });
  going.open();
  downloader.reset();
  // The thread refers to the local gates, so it is joined before they go out of scope.
  opener.join();
  // Running transfers finished and reported; queued ones ran or were dropped.
  EXPECT_GE(mEvents.size(), 3u);
  for (const auto& e : mEvents.all()) EXPECT_EQ(e.kind, "file") << e.text;
}

class QImageLoaderTest : public QDownloaderTest {
 protected:
  // What one load reported. onMain starts as true and turns false at the first call from another
  // thread; it also stays true without a call, so tests check the calls as well.
  struct Heard {
    std::vector<std::string> calls;
    std::shared_ptr<const fnd::Image> image;
    bool onMain = true;
  };

  // Runs the main queue until the loader's answer arrives.
  Heard load(const std::string& path, bool wanted = true) {
    // The callbacks write into this local, so the function stays until the answer has run or the
    // image was turned down.
    Heard heard;
    auto listener = std::make_shared<QImageLoaderListener>(
        [&, wanted](QImageLoader&, const std::string& u) {
          mEvents.add("need", u);
          return wanted;
        },
        [&](QImageLoader&, const std::shared_ptr<const fnd::Image>& image) {
          heard.calls.push_back("succeed");
          heard.image = image;
          heard.onMain = heard.onMain && mMain->isMainThread();
          mMain->quit();
        },
        [&](QImageLoader&, const QDownloadFailure& e) {
          heard.calls.push_back(e->name());
          heard.onMain = heard.onMain && mMain->isMainThread();
          mMain->quit();
        });
    // Taken before the load starts, so the wait below looks for this load's question and not for
    // one from an earlier load.
    const std::size_t before = mEvents.size();
    mLoader->loadBitmapWithUrl(url(path), listener);
    // A wanted image and a failed download both end in a callback that quits the queue. An
    // unwanted image ends in none, so run() would not return; instead the question is awaited and
    // whatever was posted is run.
    if (wanted || path == "/missing") {
      mMain->run();
    } else {
      EXPECT_TRUE(mEvents.waitFor(before + 1));
      mMain->runUntilIdle();
    }
    return heard;
  }

  fnd::ScopedMainQueue mMain;
  // Declared after mMain, so the loader is destroyed while the queue it posts to still exists.
  std::unique_ptr<QImageLoader> mLoader = std::make_unique<QImageLoader>();
};

TEST_F(QImageLoaderTest, DecodesPngAndJpegOnTheMainQueue) {
  mLoader->start();
  const Heard png = load("/png");
  EXPECT_EQ(png.calls, (std::vector<std::string>{"succeed"}));
  ASSERT_TRUE(png.image);
  EXPECT_EQ(png.image->width, 2);
  EXPECT_EQ(png.image->height, 3);
  EXPECT_EQ(png.image->rgba[0], 255);  // first pixel red
  // Pixels take four bytes in the order of the name, so index 7 is 1 * 4 + 3, the alpha of the
  // second pixel.
  EXPECT_EQ(png.image->rgba[7], 128);  // second pixel half transparent
  EXPECT_TRUE(png.onMain);

  const Heard jpeg = load("/jpg");
  EXPECT_EQ(jpeg.calls, (std::vector<std::string>{"succeed"}));
  ASSERT_TRUE(jpeg.image);
  EXPECT_EQ(jpeg.image->width, 4);
  EXPECT_EQ(jpeg.image->height, 2);
  // JPEG is lossy, so the green of the first pixel is held to a lower bound and not to an exact
  // value.
  EXPECT_GT(jpeg.image->rgba[1], 150);  // green
  EXPECT_TRUE(jpeg.onMain);
}

TEST_F(QImageLoaderTest, FailuresAreReportedOnTheMainQueue) {
  mLoader->start();
  // The download itself succeeds here; the failure comes from decoding and carries its own name.
  const Heard text = load("/text");
  EXPECT_EQ(text.calls, (std::vector<std::string>{"ImageDecodeEx"}));
  EXPECT_TRUE(text.onMain);
  const Heard missing = load("/missing");
  EXPECT_EQ(missing.calls, (std::vector<std::string>{"DownloadEx"}));
  EXPECT_TRUE(missing.onMain);
}

TEST_F(QImageLoaderTest, AnImageNoLongerWantedIsNotDelivered) {
  mLoader->start();
  const Heard heard = load("/png", false);
  EXPECT_TRUE(heard.calls.empty());
}

// Both callbacks would call into the loader they are given, so a post that ran after its end would
// touch a destroyed object.
TEST_F(QImageLoaderTest, ALoaderGoneBeforeItsPostsRunCallsNobody) {
  mLoader->start();
  std::vector<std::string> calls;
  auto listener = std::make_shared<QImageLoaderListener>(
      [&](QImageLoader&, const std::string& u) {
        mEvents.add("need", u);
        return true;
      },
      [&](QImageLoader& loader, const std::shared_ptr<const fnd::Image>&) {
        calls.push_back("succeed");
        loader.cancelLoadWithUrl(url("/png"));
      },
      [&](QImageLoader& loader, const QDownloadFailure& e) {
        calls.push_back(e->name());
        loader.cancelLoadWithUrl(url("/missing"));
      });
  mLoader->loadBitmapWithUrl(url("/png"), listener);
  mLoader->loadBitmapWithUrl(url("/missing"), listener);
  // One question comes, for /png, as the failed download asks none. The main queue has not run
  // yet, so no answer can have been delivered.
  ASSERT_TRUE(mEvents.waitFor(1));
  // Going waits for the download threads, so both answers are posted by now.
  mLoader.reset();
  // Runs the posts left behind; they have to notice that the loader is gone.
  mMain->runUntilIdle();
  EXPECT_TRUE(calls.empty());
}

// A plain test without the fixture, which would have made a queue already, so it sets the folders
// and the queue itself and puts them back.
TEST(QImageLoaderQueueTest, MadeOnAnotherThreadBeforeAnyQueueExists) {
  peer::TempDir dir;
  fnd::AppFolders::set(dir.path() / "Documents", dir.path() / "Caches");
  const auto previous = fnd::MainQueue::setMain(nullptr);
  std::unique_ptr<QImageLoader> loader;
  std::string error;
  std::thread([&] {
    // An exception that left the thread would end the whole process, so its text is carried out
    // and shown by the check below.
    try {
      loader = std::make_unique<QImageLoader>();
    } catch (const std::exception& e) {
      error = e.what();
    }
  }).join();
  EXPECT_TRUE(loader) << error;

  // The queue is the one that exists when a load starts.
  {
    peer::StandInServer server;
    server.setReply("/png", peer::Reply(200, kPng, "image/png"));
    fnd::ScopedMainQueue main;
    bool delivered = false;
    // The check above does not stop the test, and without a loader run() would have nothing to end
    // it.
    if (loader) {
      loader->start();
      loader->loadBitmapWithUrl(
          server.baseUrl() + "/png",
          std::make_shared<QImageLoaderListener>([](QImageLoader&, const std::string&) { return true; },
                                                 [&](QImageLoader&, const auto&) {
                                                   delivered = main->isMainThread();
                                                   main->quit();
                                                 },
                                                 [&](QImageLoader&, const auto&) { main->quit(); }));
      main->run();
    }
    EXPECT_TRUE(delivered);
    // Ends the loader while the queue and the server of this block are still alive; it was
    // declared outside and would outlive them.
    loader.reset();
  }
  fnd::MainQueue::setMain(previous);
  fnd::AppFolders::set({}, {});
}

}  // namespace q_downloader_test
