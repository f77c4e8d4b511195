#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/services/PhotoLibrary.h"
#include "platform/ui/Image.h"

// One album of the photo library as the screens see it.
class AlbumModel {
 public:
  std::string name;
  ui::ImagePtr posterImage;
  std::int64_t count = 0;
  // From system version 8 the album's kind (209 the user library); 0 before.
  std::int64_t type = 0;
  // The album itself: its folder and photos in the source's order.
  svc::Album collection;
};
using AlbumModelPtr = std::shared_ptr<AlbumModel>;

// The photo library behind one facade, by the device's system version: from
// 8 the newer source (the user library first, photos oldest first, answers
// before the call returns); below 8 the older one (the listing answered
// later from the main queue with the last group first, photos newest first,
// square thumbnails). Photos are the library's own assets. Main thread only.
class PhotoManager {
 public:
  using ImageAnswer = std::function<void(bool success, ui::ImagePtr image)>;
  using AlbumsAnswer = std::function<void(bool success, std::vector<AlbumModelPtr> albums)>;
  using PhotosAnswer = std::function<void(bool success, std::vector<svc::PhotoAsset> photos)>;

  static constexpr int kPosterSide = 200;

  static PhotoManager& sharedInstance();
  // The library read (null: the application's); for tests.
  static void setLibrary(svc::PhotoLibrary* library);

  // Whether the newer source is used (system version 8 and later).
  static bool usesNewSource();

  bool haveAccessToPhotos() const;
  void getAlbumsWithCompletion(AlbumsAnswer answer) const;
  void getPhotosWithGroup(const AlbumModel& album, const PhotosAnswer& answer) const;
  void getPosterImageForAlbumObj(const AlbumModel& album, const ImageAnswer& answer) const;
  // Quick; the older source gives its square thumbnail whatever the size.
  void getThumbnailForAssetObj(const svc::PhotoAsset& asset, svc::PixelSize size, const ImageAnswer& answer) const;
  // Exact; svc::kMaximumSize gives the picture at the source's largest size.
  void getImageForPhotoObj(const svc::PhotoAsset& asset, svc::PixelSize size, const ImageAnswer& answer) const;

 private:
  static svc::PhotoLibrary& library();
};
