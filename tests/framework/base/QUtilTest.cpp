/*
 * Checks the file, time and UUID helpers against the real file system and clock. The shared
 * fixture gives each test its own directory, collects log lines in mLog and clears the identify
 * code, which is otherwise kept for the whole process. The identify code tests follow it from
 * first creation through storing and reading back to the cases where reading or writing fails. In
 * those cases a usable code must still be returned and one line logged.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "framework/base/QLog.h"
#include "framework/base/QUtil.h"

namespace fs = std::filesystem;

namespace {

// Upper-case hexadecimal only, 36 characters with the hyphens.
const std::regex kUuidForm("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");

// The file must exist, because file_size throws otherwise. Binary mode keeps the bytes as stored.
std::string readAll(const fs::path& p) {
  std::string text(fs::file_size(p), '\0');
  std::ifstream in(p, std::ios::binary);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  return text;
}

// Replaces earlier content. The stream closes on return, so the next reader sees all the bytes.
void writeAll(const fs::path& p, std::string_view text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

// A fresh directory per test, the log captured, and no identify code known yet.
class QUtilFixture : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::path(testing::TempDir()) / "qutil-XXXXXX").string();
    // mkdtemp writes the final name over the X characters in place, so it needs a writable buffer,
    // and mDir is taken only afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    mDir = pattern;
    // The sink captures this fixture, so TearDown must put the previous one back before the object
    // is destroyed.
    mPreviousSink = qlog::setSink([this](const std::string& line) { mLog.push_back(line); });
    // The code outlives a single test; without the reset here, one test would see the code of
    // another.
    QUUIDUtil::resetIdentifyCodeForTesting();
  }
  void TearDown() override {
    QUUIDUtil::resetIdentifyCodeForTesting();
    qlog::setSink(std::move(mPreviousSink));
    std::error_code ec;
    // The error_code form does not report file system errors by throwing, so a failed cleanup does
    // not fail the test.
    fs::remove_all(mDir, ec);
  }

  std::string path(const std::string& name) const { return (mDir / name).string(); }

  fs::path mDir;
  std::vector<std::string> mLog;

 private:
  qlog::Sink mPreviousSink;
};

using QFileTest = QUtilFixture;

TEST_F(QFileTest, MissingPathAndDirectory) {
  const QFile missing(path("missing"));
  // A missing path has length 0 instead of raising an error, so length alone cannot tell it from
  // an empty file.
  EXPECT_EQ(missing.length(), 0);
  EXPECT_FALSE(missing.isFileExist());
  EXPECT_FALSE(missing.isDirectoryExist());
  EXPECT_EQ(missing.getPath(), path("missing"));

  const QFile dir(mDir.string());
  EXPECT_FALSE(dir.isFileExist());
  EXPECT_TRUE(dir.isDirectoryExist());
}

TEST_F(QFileTest, LengthIsTakenOnceAtCreation) {
  writeAll(path("f"), "12345");
  const QFile file(path("f"));
  EXPECT_TRUE(file.isFileExist());
  EXPECT_FALSE(file.isDirectoryExist());
  EXPECT_EQ(file.length(), 5);
  writeAll(path("f"), "1234567890");
  // The object still reports 5 although the file now has 10 bytes; only a new QFile sees the
  // change.
  EXPECT_EQ(file.length(), 5);
  EXPECT_EQ(QFile(path("f")).length(), 10);
}

TEST_F(QFileTest, DeleteReportsAndLogsFailure) {
  writeAll(path("f"), "x");
  EXPECT_TRUE(QFile(path("f")).deleteFile());
  EXPECT_FALSE(fs::exists(path("f")));
  EXPECT_TRUE(mLog.empty());

  // Two failures follow, a path already deleted and a directory that is not empty; each returns
  // false and logs one line.
  EXPECT_FALSE(QFile(path("f")).deleteFile());
  fs::create_directory(path("full"));
  writeAll(path("full/inside"), "x");
  EXPECT_FALSE(QFile(path("full")).deleteFile());
  EXPECT_TRUE(fs::exists(path("full/inside")));

  ASSERT_EQ(mLog.size(), 2u);
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  for (const auto& line : mLog) EXPECT_EQ(line.rfind("Delete Failed With ", 0), 0u) << line;
}

TEST(QTimeUtil, MillisecondsSinceTheEpoch) {
  using namespace std::chrono;
  // The clock is read on both sides of the call, so the result is bounded without a fixed
  // tolerance. This assumes the system clock is not set back meanwhile.
  const auto before = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  const std::int64_t now = QTimeUtil::getTimeMillis();
  const auto after = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  EXPECT_GE(now, before);
  EXPECT_LE(now, after);

  const std::string text = QTimeUtil::getTimeMillisText();
  EXPECT_TRUE(std::regex_match(text, std::regex("[0-9]{13}"))) << text;
  EXPECT_GE(std::stoll(text), now);
}

TEST(QUUIDUtil, UuidForm) {
  const std::string a = QUUIDUtil::getUUID();
  const std::string b = QUUIDUtil::getUUID();
  EXPECT_TRUE(std::regex_match(a, kUuidForm)) << a;
  EXPECT_NE(a, b);

  const std::string name = QUUIDUtil::getUUIDFileName(".jpg");
  // 36 characters of UUID plus the 4 of ".jpg"; the suffix is added as given, with its dot.
  ASSERT_EQ(name.size(), 40u);
  EXPECT_TRUE(std::regex_match(name.substr(0, 36), kUuidForm)) << name;
  EXPECT_EQ(name.substr(36), ".jpg");
}

using IdentifyCode = QUtilFixture;

TEST_F(IdentifyCode, FirstRunWritesSecondRunReadsSameRunKeepsIt) {
  const std::string code = QUUIDUtil::getIdentifyCodeWithPath(path("code"));
  EXPECT_TRUE(std::regex_match(code, kUuidForm)) << code;
  EXPECT_EQ(readAll(path("code")), code);
  // Written through a temporary file that does not stay behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(mDir), fs::directory_iterator()), 1);

  // Same run, another path: the known code, and nothing is written there.
  EXPECT_EQ(QUUIDUtil::getIdentifyCodeWithFile(QFile(path("other"))), code);
  EXPECT_FALSE(fs::exists(path("other")));

  QUUIDUtil::resetIdentifyCodeForTesting();  // the next run of the process
  // With the remembered code gone, only the file can supply the same value again.
  EXPECT_EQ(QUUIDUtil::getIdentifyCodeWithPath(path("code")), code);
  EXPECT_TRUE(mLog.empty());
}

TEST_F(IdentifyCode, AnExistingFileIsTakenWhole) {
  writeAll(path("code"), "设备-42\n");
  // The content is not checked against the UUID form, and even the final newline stays part of the
  // code.
  EXPECT_EQ(QUUIDUtil::getIdentifyCodeWithPath(path("code")), "设备-42\n");
  EXPECT_TRUE(mLog.empty());
}

TEST_F(IdentifyCode, ReadFailureIsLoggedAndANewCodeUsed) {
  // The byte 0xFF never occurs in UTF-8, so this content cannot be read as text.
  writeAll(path("code"), "\xFF\xFE not text");
  const std::string code = QUUIDUtil::getIdentifyCodeWithPath(path("code"));
  EXPECT_TRUE(std::regex_match(code, kUuidForm)) << code;
  EXPECT_EQ(readAll(path("code")), "\xFF\xFE not text") << "the file is left as it was";
  ASSERT_EQ(mLog.size(), 1u);
  EXPECT_EQ(mLog[0].rfind("read identify code error ", 0), 0u) << mLog[0];
  EXPECT_EQ(mLog[0].find(code), std::string::npos) << "the code itself is not logged";
}

TEST_F(IdentifyCode, IoErrorIsAReadFailureNotAnEmptyCode) {
  // A regular file whose reading fails with EIO (offset 0 is not mapped).
  if (!QFile("/proc/self/mem").isFileExist()) GTEST_SKIP() << "no /proc/self/mem";
  const std::string code = QUUIDUtil::getIdentifyCodeWithPath("/proc/self/mem");
  EXPECT_TRUE(std::regex_match(code, kUuidForm)) << code;
  // Exactly one line is expected; a failed write after the failed read would have logged its own.
  ASSERT_EQ(mLog.size(), 1u);
  EXPECT_EQ(mLog[0].rfind("read identify code error ", 0), 0u) << mLog[0];
}

TEST_F(IdentifyCode, WriteFailureIsLoggedAndTheCodeStillUsed) {
  writeAll(path("plain"), "x");
  // The first target has a regular file where a directory is needed, and the second has a parent
  // that does not exist.
  std::vector<std::string> unwritable = {path("plain/code"), path("missing/code")};
  if (::geteuid() != 0) {  // permissions do not stop root
    fs::create_directory(path("readonly"));
    fs::permissions(path("readonly"), fs::perms::owner_read | fs::perms::owner_exec);
    unwritable.push_back(path("readonly/code"));
  }
  for (const std::string& target : unwritable) {
    SCOPED_TRACE(target);
    // Without the reset, the code from the previous target would be returned and no write would be
    // tried.
    QUUIDUtil::resetIdentifyCodeForTesting();
    mLog.clear();
    std::string code;
    ASSERT_NO_THROW(code = QUUIDUtil::getIdentifyCodeWithPath(target));
    EXPECT_TRUE(std::regex_match(code, kUuidForm)) << code;
    EXPECT_FALSE(fs::exists(target));
    ASSERT_EQ(mLog.size(), 1u);
    EXPECT_EQ(mLog[0].rfind("write identify code error ", 0), 0u) << mLog[0];
    // Nothing was stored, so this equality can come only from the code remembered in the process.
    EXPECT_EQ(QUUIDUtil::getIdentifyCodeWithPath(target), code) << "kept for the rest of the run";
  }
  // Removing entries from a directory needs write permission on it, so that is given back before
  // TearDown clears the tree.
  if (fs::exists(path("readonly"))) fs::permissions(path("readonly"), fs::perms::owner_all);
}

}  // namespace
