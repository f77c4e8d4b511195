#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Keychain.h"
#include "platform/foundation/Log.h"
#include "tests/peer/TempDir.h"

namespace keychain_test {

mode_t storedModeOf(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// Both stores keep the same contract.
class KeychainContractTest : public ::testing::TestWithParam<bool> {
 protected:
  KeychainContractTest() {
    if (GetParam()) {
      keychain_ = std::make_shared<fnd::FileKeychain>(dir_.path() / "Keychain");
    } else {
      keychain_ = std::make_shared<fnd::MemoryKeychain>();
    }
  }
  peer::TempDir dir_;
  std::shared_ptr<fnd::Keychain> keychain_;
};

TEST_P(KeychainContractTest, ItemsAreKeptByServiceAndAccountAndReplaced) {
  const std::string binary("a\0b\xff", 4);
  EXPECT_FALSE(keychain_->load("app", "app").has_value());
  ASSERT_TRUE(keychain_->save("app", "app", "first"));
  ASSERT_TRUE(keychain_->save("app", "other", binary));
  ASSERT_TRUE(keychain_->save("other", "app", "third"));
  ASSERT_TRUE(keychain_->save("app", "app", "replaced"));

  EXPECT_EQ(keychain_->load("app", "app"), "replaced");
  EXPECT_EQ(keychain_->load("app", "other"), binary);
  EXPECT_EQ(keychain_->load("other", "app"), "third");
  EXPECT_FALSE(keychain_->load("other", "other").has_value());
}

TEST_P(KeychainContractTest, RemoveDeletesOneItemOnly) {
  ASSERT_TRUE(keychain_->save("app", "a", "1"));
  ASSERT_TRUE(keychain_->save("app", "b", "2"));
  EXPECT_TRUE(keychain_->remove("app", "a"));
  EXPECT_FALSE(keychain_->remove("app", "a"));
  EXPECT_FALSE(keychain_->load("app", "a").has_value());
  EXPECT_EQ(keychain_->load("app", "b"), "2");
}

INSTANTIATE_TEST_SUITE_P(Stores, KeychainContractTest, ::testing::Values(false, true),
                         [](const auto& param) { return param.param ? "File" : "Memory"; });

class FileKeychainTest : public ::testing::Test {
 protected:
  peer::TempDir dir_;
  std::filesystem::path folder_ = dir_.path() / "Keychain";
};

TEST_F(FileKeychainTest, FolderAndFileAreForTheUserOnlyWhateverTheUmask) {
  mode_t previous = ::umask(0);
  fnd::FileKeychain keychain(folder_);
  bool saved = keychain.save("app", "app", "password");
  ::umask(previous);
  ASSERT_TRUE(saved);
  EXPECT_EQ(storedModeOf(folder_), 0700u);
  EXPECT_EQ(storedModeOf(keychain.file()), 0600u);

  // Widened by someone: the next write puts the modes right again.
  std::filesystem::permissions(folder_, std::filesystem::perms::all);
  std::filesystem::permissions(keychain.file(), std::filesystem::perms::all);
  ASSERT_TRUE(keychain.save("app", "app", "changed"));
  EXPECT_EQ(storedModeOf(folder_), 0700u);
  EXPECT_EQ(storedModeOf(keychain.file()), 0600u);
}

TEST_F(FileKeychainTest, ItemsOutliveTheStoreObject) {
  ASSERT_TRUE(fnd::FileKeychain(folder_).save("app", "app", "kept"));
  EXPECT_EQ(fnd::FileKeychain(folder_).load("app", "app"), "kept");
}

TEST_F(FileKeychainTest, DamagedFileReadsAsEmptyAndIsReplacedOnSaveWithoutLoggingSecrets) {
  std::vector<std::string> log;
  auto previous = fnd::setLogSink([&](const std::string& line) { log.push_back(line); });
  fnd::FileKeychain keychain(folder_);
  ASSERT_TRUE(keychain.save("app", "app", "old-secret"));
  std::ofstream(keychain.file(), std::ios::trunc) << "bplist00 damaged";

  EXPECT_FALSE(keychain.load("app", "app").has_value());
  ASSERT_TRUE(keychain.save("app", "app", "new-secret"));
  EXPECT_EQ(keychain.load("app", "app"), "new-secret");
  fnd::setLogSink(previous);
  for (const auto& line : log) EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

TEST_F(FileKeychainTest, FileWhoseNamesHoldAZeroCharacterReadsAsEmpty) {
  fnd::FileKeychain keychain(folder_);
  ASSERT_TRUE(keychain.save("app", "app", "secret"));
  ASSERT_TRUE(keychain.save("服务A", "app", "other"));
  auto previous = fnd::setLogSink([](const std::string&) {});
  // The service name is written as UTF-16: its "A" becomes U+0000.
  std::ifstream in(keychain.file(), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto at = bytes.find(std::string("\x67\x0d\x52\xa1\x00\x41", 6));
  ASSERT_NE(at, std::string::npos);
  bytes[at + 5] = '\0';
  std::ofstream(keychain.file(), std::ios::binary | std::ios::trunc) << bytes;

  EXPECT_FALSE(keychain.load("app", "app").has_value());
  ASSERT_TRUE(keychain.save("app", "app", "again"));
  EXPECT_EQ(keychain.load("app", "app"), "again");
  fnd::setLogSink(previous);
}

TEST(KeychainSharedTest, InstalledStoreIsTheSharedOne) {
  auto memory = std::make_shared<fnd::MemoryKeychain>();
  fnd::Keychain::setShared(memory);
  EXPECT_EQ(fnd::Keychain::shared(), memory);
  fnd::Keychain::setShared(nullptr);
}

}  // namespace keychain_test
