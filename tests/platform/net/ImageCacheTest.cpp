#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/foundation/AtomicFile.h"
#include "platform/net/ImageCache.h"
#include "tests/peer/TempDir.h"
#include "tests/platform/net/ImageDownloaderTestImages.h"

namespace {

using net::ImageCache;
using net::ImageCacheType;

TEST(ImageCacheKeyTest, SignedUrlsAreCutBeforeTheirFirstAuthKey) {
  struct Row {
    std::string url;
    std::string key;
  };
  const std::vector<Row> rows = {
      {"http://img.test:8080/book/1.jpg?auth_key=1500000000300-0-0-0123456789abcdef0123456789abcdef",
       "http://img.test:8080/book/1.jpg"},
      {"http://img.test/book/1.jpg", "http://img.test/book/1.jpg"},
      // The signature is appended with "?" whatever the URL holds already.
      {"http://img.test/p?w=100?auth_key=1-0-0-aa", "http://img.test/p?w=100"},
      {"http://img.test/p?auth_key=1-0-0-aa?auth_key=2-0-0-bb", "http://img.test/p"},
      // Only the signature's own form counts.
      {"http://img.test/p?w=1&auth_key=1-0-0-aa", "http://img.test/p?w=1&auth_key=1-0-0-aa"},
      {"", ""},
  };
  for (const Row& row : rows) EXPECT_EQ(net::urlWithoutAuthKey(row.url), row.key) << row.url;
}

class ImageCacheTest : public testing::Test {
 protected:
  std::filesystem::path folder() const { return dir_.path() / "images"; }

  std::vector<std::string> fileNames() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder())) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  peer::TempDir dir_;
  ImageCache cache_{folder()};
};

TEST_F(ImageCacheTest, TheFilterTurnsUrlsIntoKeysAndCanBeChanged) {
  EXPECT_EQ(cache_.cacheKeyForUrl("http://a.test/x?auth_key=1"), "http://a.test/x?auth_key=1");
  cache_.setCacheKeyFilter(net::urlWithoutAuthKey);
  EXPECT_EQ(cache_.cacheKeyForUrl("http://a.test/x?auth_key=1"), "http://a.test/x");
  cache_.setCacheKeyFilter(nullptr);
  EXPECT_EQ(cache_.cacheKeyForUrl("http://a.test/x?auth_key=1"), "http://a.test/x?auth_key=1");
}

TEST_F(ImageCacheTest, LookupIsMemoryFirstThenDiskAndFilesAreNamedByTheKeysHash) {
  const std::string key = "http://img.test/covers/数学.png";
  const std::string bytes = testimages::png(3, 2, 0xff0000);
  ASSERT_TRUE(cache_.storeBytes(key, bytes));

  auto hit = cache_.query(key);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.type, ImageCacheType::Memory);
  EXPECT_EQ(hit.image->width, 3);
  EXPECT_EQ(hit.image->height, 2);
  EXPECT_EQ(hit.image->rgba[0], 0xff);  // red
  EXPECT_EQ(hit.image->rgba[1], 0x00);

  cache_.clearMemory();
  EXPECT_EQ(cache_.memoryCost(), 0u);
  hit = cache_.query(key);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.type, ImageCacheType::Disk);
  EXPECT_EQ(cache_.query(key).type, ImageCacheType::Memory) << "a disk hit is kept in memory";

  // A fresh cache over the same folder (the next run) finds it too.
  ImageCache nextRun(folder());
  EXPECT_EQ(nextRun.query(key).type, ImageCacheType::Disk);

  EXPECT_EQ(ImageCache::fileNameForKey("abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(fileNames(), std::vector<std::string>{ImageCache::fileNameForKey(key)});
  std::string onDisk;
  ASSERT_TRUE(fnd::readWholeFile(cache_.diskPathForKey(key), onDisk));
  EXPECT_EQ(onDisk, bytes) << "the bytes as given, not re-encoded";
  EXPECT_EQ((std::filesystem::status(cache_.diskPathForKey(key)).permissions() & std::filesystem::perms::all),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(ImageCacheTest, RemovingOneTakesItFromMemoryAndDiskAndLeavesTheOthers) {
  ASSERT_TRUE(cache_.storeBytes("a", testimages::png(2, 2)));
  ASSERT_TRUE(cache_.storeBytes("b", testimages::png(2, 2)));
  cache_.remove("a");
  EXPECT_FALSE(cache_.query("a"));
  EXPECT_FALSE(std::filesystem::exists(cache_.diskPathForKey("a")));
  EXPECT_EQ(cache_.query("b").type, ImageCacheType::Memory);
  cache_.clearMemory();
  EXPECT_EQ(cache_.query("b").type, ImageCacheType::Disk);
  cache_.remove("never stored");  // no effect, no failure
}

TEST_F(ImageCacheTest, DiskSizeCountsTheStoredBytesAndClearingDiskEmptiesItButNotMemory) {
  EXPECT_EQ(cache_.diskSize(), 0u) << "no folder yet";
  const std::string small = testimages::png(4, 4);
  const std::string large = testimages::png(64, 64, 0, true);
  ASSERT_TRUE(cache_.storeBytes("small", small));
  ASSERT_TRUE(cache_.storeBytes("large", large));
  ASSERT_TRUE(cache_.storeBytes("small", small));  // replaced, not counted twice
  EXPECT_EQ(cache_.diskSize(), small.size() + large.size());
  EXPECT_EQ(cache_.diskCount(), 2u);

  cache_.clearDisk();
  EXPECT_EQ(cache_.diskSize(), 0u);
  EXPECT_EQ(cache_.diskCount(), 0u);
  EXPECT_TRUE(fileNames().empty());
  EXPECT_EQ(cache_.query("large").type, ImageCacheType::Memory) << "memory is cleared on its own";
  cache_.clearMemory();
  EXPECT_FALSE(cache_.query("large"));
}

TEST_F(ImageCacheTest, MemoryIsBoundedByPixelBytesLeastRecentlyUsedFirstOut) {
  // Room for two 16 x 16 pictures (1 KiB of pixels each, plus a little), not three.
  ImageCache cache(folder(), 2 * (16 * 16 * 4 + sizeof(fnd::Image)));
  for (const char* key : {"a", "b"}) ASSERT_TRUE(cache.storeBytes(key, testimages::png(16, 16)));
  ASSERT_NE(cache.imageFromMemory("a"), nullptr);  // "a" is now the most recent
  ASSERT_TRUE(cache.storeBytes("c", testimages::png(16, 16)));
  EXPECT_NE(cache.imageFromMemory("a"), nullptr);
  EXPECT_EQ(cache.imageFromMemory("b"), nullptr) << "the least recently used went";
  EXPECT_NE(cache.imageFromMemory("c"), nullptr);
  EXPECT_LE(cache.memoryCost(), cache.memoryCostLimit());
  EXPECT_EQ(cache.query("b").type, ImageCacheType::Disk) << "still on disk";

  // A picture larger than the whole bound is kept on disk only.
  ASSERT_TRUE(cache.storeBytes("huge", testimages::png(64, 64)));
  EXPECT_EQ(cache.imageFromMemory("huge"), nullptr);
  EXPECT_NE(cache.imageFromMemory("b"), nullptr) << "and pushed nothing out";
  EXPECT_NE(cache.imageFromMemory("c"), nullptr);
  EXPECT_EQ(cache.query("huge").type, ImageCacheType::Disk);
}

TEST_F(ImageCacheTest, BytesThatAreNoPictureAreRefusedAndADamagedFileIsAMissThatGoes) {
  EXPECT_FALSE(cache_.storeBytes("html", "<html>not found</html>"));
  EXPECT_FALSE(cache_.query("html"));
  EXPECT_EQ(cache_.diskSize(), 0u);

  ASSERT_TRUE(cache_.storeBytes("k", testimages::png(2, 2)));
  cache_.clearMemory();
  std::ofstream(cache_.diskPathForKey("k"), std::ios::binary | std::ios::trunc) << "\x89PNG truncated";
  EXPECT_FALSE(cache_.query("k"));
  EXPECT_FALSE(std::filesystem::exists(cache_.diskPathForKey("k")));
}

}  // namespace
