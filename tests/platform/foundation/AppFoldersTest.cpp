#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/KeyedArchive.h"
#include "tests/peer/TempDir.h"

namespace app_folders_test {

mode_t modeOf(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

TEST(AppFoldersTest, ScratchFoldersLieUnderTheDataRootUnlessReplaced) {
  peer::TempDir dir;
  const char* previous = std::getenv("TQN_HOME");
  const std::optional<std::string> kept = previous ? std::optional<std::string>(previous) : std::nullopt;
  setenv("TQN_HOME", dir.path().c_str(), 1);
  // By default all four folders share the one data root.
  EXPECT_EQ(fnd::AppFolders::temporary(), dir.path() / "tmp");
  EXPECT_EQ(fnd::AppFolders::upload(), dir.path() / "Upload");
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "Upload"));
  if (kept) {
    setenv("TQN_HOME", kept->c_str(), 1);
  } else {
    unsetenv("TQN_HOME");
  }

  fnd::AppFolders::setScratch(dir.path() / "tmp", dir.path() / "up" / "load");
  EXPECT_EQ(fnd::AppFolders::temporary(), dir.path() / "tmp");
  EXPECT_TRUE(std::filesystem::is_directory(fnd::AppFolders::upload()));
  fnd::AppFolders::setScratch({}, {});
  EXPECT_NE(fnd::AppFolders::temporary(), dir.path() / "tmp");
}

TEST(AppFoldersTest, WhatTheApplicationMakesIsItsUsersAloneWhateverTheUmask) {
  peer::TempDir dir;
  const mode_t before = modeOf(dir.path());
  const mode_t umask = ::umask(0);  // the widest there is
  fnd::AppFolders::set(dir.path() / "home" / "Documents", dir.path() / "home" / "Caches");
  const auto documents = fnd::AppFolders::documents();
  EXPECT_TRUE(fnd::makePrivateDirectories(dir.path() / "home" / "Caches" / "ImageCache" / "a"));
  ASSERT_TRUE(fnd::writeFileAtomically(documents / "plain", "x"));
  ASSERT_TRUE(fnd::KeyedArchiver::archiveToFile(fnd::ArchiveValue("v"), documents / "archive"));
  ::umask(umask);
  fnd::AppFolders::set({}, {});

  for (const char* folder : {"home", "home/Documents", "home/Caches", "home/Caches/ImageCache/a"}) {
    EXPECT_EQ(modeOf(dir.path() / folder), 0700u) << folder;
  }
  EXPECT_EQ(modeOf(documents / "plain"), 0600u);
  EXPECT_EQ(modeOf(documents / "archive"), 0600u);
  // A folder that was there keeps its mode; a file where a folder should be is no folder.
  EXPECT_EQ(modeOf(dir.path()), before);
  EXPECT_FALSE(fnd::makePrivateDirectories(documents / "plain"));
  EXPECT_FALSE(fnd::makePrivateDirectories(documents / "plain" / "below"));
}

}  // namespace app_folders_test
