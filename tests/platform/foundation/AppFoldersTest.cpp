#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/foundation/AppFolders.h"
#include "tests/peer/TempDir.h"

namespace {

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

}  // namespace
