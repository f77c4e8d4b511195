#include <gtest/gtest.h>

#include <fstream>

#include "platform/foundation/MainQueue.h"
#include "platform/services/ImageOps.h"
#include "platform/services/PhotoLibrary.h"
#include "tests/peer/TempDir.h"

namespace {

using svc::Album;
using svc::PhotoLibrary;

fnd::Image solid(int width, int height, std::uint8_t value) {
  fnd::Image image;
  image.width = width;
  image.height = height;
  image.rgba.assign(static_cast<std::size_t>(width * height) * 4, value);
  return image;
}

class PhotoLibraryTest : public ::testing::Test {
 protected:
  // Writes a picture whose file time is `seconds` after a fixed moment.
  void picture(const std::filesystem::path& relative, int seconds, int width = 40, int height = 30) {
    const auto path = mDir.path() / relative;
    std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(svc::writePng(solid(width, height, 128), path));
    std::filesystem::last_write_time(
        path, std::filesystem::file_time_type{std::chrono::seconds{1700000000 + seconds}});
  }

  std::vector<Album> listAlbums(const PhotoLibrary& library, bool* success = nullptr) {
    std::vector<Album> found;
    bool answered = false;
    library.albums([&](bool ok, std::vector<Album> albums) {
      answered = true;
      if (success) *success = ok;
      found = std::move(albums);
    });
    EXPECT_TRUE(answered);  // before the call returned
    return found;
  }

  fnd::ScopedMainQueue mMain;
  peer::TempDir mDir;
};

TEST_F(PhotoLibraryTest, ListsTheFolderTreeAsAlbumsWithPhotosInCreationOrder) {
  picture("相机胶卷/b.png", 100, 400, 300);
  picture("相机胶卷/a.png", 200);
  picture("相机胶卷/c.png", 50);
  std::ofstream(mDir.path() / "相机胶卷" / "notes.txt") << "not a picture";
  picture("Screenshots/s.png", 10);
  std::filesystem::create_directories(mDir.path() / "Empty");
  picture("Trips/2025/t.png", 5);

  PhotoLibrary library(mDir.path(), "相机胶卷");
  const auto albums = listAlbums(library);
  ASSERT_EQ(albums.size(), 3u);  // folders without pictures (Empty, Trips) are not albums
  EXPECT_EQ(albums[0].name, "相机胶卷");
  EXPECT_EQ(albums[0].type, Album::kUserLibrary);
  EXPECT_EQ(albums[0].count, 3);
  EXPECT_EQ(albums[1].name, "Screenshots");
  EXPECT_EQ(albums[1].type, Album::kRegular);
  EXPECT_EQ(albums[2].name, "2025");

  std::vector<std::string> order;
  library.photos(albums[0], [&](bool ok, std::vector<svc::PhotoAsset> photos) {
    EXPECT_TRUE(ok);
    for (const auto& photo : photos) order.push_back(photo.path.filename().string());
  });
  EXPECT_EQ(order, (std::vector<std::string>{"c.png", "b.png", "a.png"}));  // oldest first, not by name

  // The poster is the first photo, brought down to cover 200 x 200.
  ASSERT_TRUE(albums[0].posterImage);
  EXPECT_EQ(albums[0].posterImage->width, 40);  // c.png is smaller than that: kept as it is
  ASSERT_TRUE(albums[1].posterImage);

  // Another camera-roll name makes another folder the user library.
  const auto renamed = listAlbums(PhotoLibrary(mDir.path(), "Screenshots"));
  ASSERT_FALSE(renamed.empty());
  EXPECT_EQ(renamed[0].name, "Screenshots");
  EXPECT_EQ(renamed[0].type, Album::kUserLibrary);

  // An album that is not from a listing has no photos.
  library.photos(Album{}, [](bool ok, auto photos) {
    EXPECT_FALSE(ok);
    EXPECT_TRUE(photos.empty());
  });
}

TEST_F(PhotoLibraryTest, ThumbnailsKeepProportionsAndFullImagesAreWhole) {
  picture("相机胶卷/big.png", 1, 400, 300);
  PhotoLibrary library(mDir.path(), "相机胶卷");
  const auto asset = listAlbums(library).at(0).photos.at(0);

  struct Case {
    svc::PixelSize asked;
    int width;
    int height;
  };
  for (const auto& c : {Case{{200, 200}, 267, 200}, Case{{100, 50}, 100, 75}, Case{{800, 800}, 400, 300},
                        Case{svc::kMaximumSize, 400, 300}}) {
    library.thumbnail(asset, c.asked, [&](bool ok, auto image) {
      ASSERT_TRUE(ok);
      EXPECT_EQ(image->width, c.width) << c.asked.width;
      EXPECT_EQ(image->height, c.height) << c.asked.height;
    });
  }
  library.image(asset, svc::kMaximumSize, [](bool ok, auto image) {
    ASSERT_TRUE(ok);
    EXPECT_EQ(image->width, 400);
  });
  library.image(svc::PhotoAsset{mDir.path() / "missing.png", {}}, {10, 10}, [](bool ok, auto image) {
    EXPECT_FALSE(ok);
    EXPECT_FALSE(image);
  });
}

TEST(ImageOpsTest, BoxFilterAveragesTheCoveredPixels) {
  fnd::Image source;
  source.width = 4;
  source.height = 2;
  // Left half black, right half white; the top-right pixel red.
  source.rgba.assign(32, 255);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x)
      for (int c = 0; c < 3; ++c) source.rgba[static_cast<std::size_t>((y * 4 + x) * 4 + c)] = 0;
  source.rgba[3 * 4 + 1] = source.rgba[3 * 4 + 2] = 0;

  const auto half = svc::scaleImage(source, 2, 1);
  EXPECT_EQ((std::vector<std::uint8_t>(half.rgba.begin(), half.rgba.begin() + 4)),
            (std::vector<std::uint8_t>{0, 0, 0, 255}));
  // (255 + 255 + 255 + 255) / 4 red, (0 + 255 + 255 + 255) / 4 green and blue.
  EXPECT_EQ((std::vector<std::uint8_t>(half.rgba.begin() + 4, half.rgba.end())),
            (std::vector<std::uint8_t>{255, 191, 191, 255}));
  EXPECT_THROW(svc::scaleImage(source, 8, 2), std::invalid_argument);
}

TEST_F(PhotoLibraryTest, SavingAddsTheNewestPhotoAndReportsLaterOnTheMainQueue) {
  picture("相机胶卷/old.png", 1);
  PhotoLibrary library(mDir.path(), "相机胶卷");
  std::vector<std::optional<std::string>> results;
  library.saveToSavedPhotosAlbum(solid(8, 8, 10), [&](auto error) { results.push_back(error); });
  library.saveToSavedPhotosAlbum(solid(8, 8, 20), [&](auto error) { results.push_back(error); });
  EXPECT_TRUE(results.empty());
  mMain->runUntilIdle();
  ASSERT_EQ(results.size(), 2u);
  EXPECT_FALSE(results[0]);
  EXPECT_FALSE(results[1]);
  EXPECT_EQ(listAlbums(library).at(0).count, 3);  // two saves, two files

  // Saving into a library whose camera roll does not exist yet makes it.
  PhotoLibrary fresh(mDir.path() / "fresh", "Camera Roll");
  fresh.saveToSavedPhotosAlbum(solid(4, 4, 0), [&](auto error) { results.push_back(error); });
  mMain->runUntilIdle();
  EXPECT_FALSE(results.back());
  EXPECT_EQ(listAlbums(fresh).at(0).name, "Camera Roll");
}

TEST_F(PhotoLibraryTest, RefusedAccessListsNothingAndFailsTheSave) {
  picture("相机胶卷/a.png", 1);
  for (auto status : {svc::AuthorizationStatus::Denied, svc::AuthorizationStatus::Restricted}) {
    PhotoLibrary library(mDir.path(), "相机胶卷");
    library.setAuthorizationStatus(status);
    EXPECT_FALSE(library.haveAccessToPhotos());
    bool success = true;
    EXPECT_TRUE(listAlbums(library, &success).empty());
    EXPECT_FALSE(success);
    std::optional<std::string> error;
    library.saveToSavedPhotosAlbum(solid(2, 2, 0), [&](auto e) { error = e; });
    mMain->runUntilIdle();
    EXPECT_TRUE(error);
  }
  PhotoLibrary undecided(mDir.path(), "相机胶卷");
  undecided.setAuthorizationStatus(svc::AuthorizationStatus::NotDetermined);
  EXPECT_TRUE(undecided.haveAccessToPhotos());  // the platform asks on first use
  EXPECT_EQ(listAlbums(undecided).size(), 1u);
}

}  // namespace
