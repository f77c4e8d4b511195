#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/PhotoSources.h"
#include "platform/ui/Image.h"

// One album of the photo library as the screens see it.
class AlbumModel {
 public:
  std::string name;
  ui::ImagePtr posterImage;
  std::int64_t count = 0;
  // From system version 8 the collection's subtype (209 the user library); 0 before.
  std::int64_t type = 0;
  // The album's photos (from system version 8) and the album itself (before).
  std::shared_ptr<svc::PHFetchResult> fetRes;
  std::shared_ptr<svc::ALAssetsGroup> group;

  // `fetRes` or `group`, by the system version.
  svc::PhotoObjectPtr collection() const;
  void setCollection(const svc::PhotoObjectPtr& collection);
  // Before system version 8 the group's address up to its first "&"; none
  // from 8 on. What the setter stores is kept but not read back.
  std::optional<std::string> URL() const;
  void setURL(std::optional<std::string> url) { url_ = std::move(url); }

 private:
  std::optional<std::string> url_;
};
using AlbumModelPtr = std::shared_ptr<AlbumModel>;

// One photo of either source, `photoObj` being the running system's one.
class PhotoModel {
 public:
  std::shared_ptr<svc::ALAsset> alAsset;
  std::shared_ptr<svc::PHAsset> phAsset;

  svc::PhotoObjectPtr photoObj() const;
  void setPhotoObj(const svc::PhotoObjectPtr& photo);
};

namespace photoanswers {
using Image = std::function<void(bool success, ui::ImagePtr image)>;
using Albums = std::function<void(bool success, std::vector<AlbumModelPtr> albums)>;
using Photos = std::function<void(bool success, std::vector<svc::PhotoObjectPtr> photos)>;
using Url = std::function<void(bool success, std::optional<std::string> url)>;
using Group = std::function<void(bool success, std::shared_ptr<svc::ALAssetsGroup> group)>;
}  // namespace photoanswers

// The newer source (system version 8 and later). Everything but the URL
// answers before the call returns.
class PHSourceManager {
 public:
  static constexpr int kPosterSide = 200;

  PHSourceManager();

  bool haveAccessToPhotos() const;
  // Exact and of high quality; (NO, nil) for anything but a PHAsset.
  void getImageForPHAsset(const svc::PhotoObjectPtr& asset, svc::PixelSize size, const photoanswers::Image& answer) const;
  // Quick; (NO, nil) for anything but a PHAsset.
  void getThumbnailImageForPHAsset(const svc::PhotoObjectPtr& asset, svc::PixelSize size,
                                   const photoanswers::Image& answer) const;
  // The picture's full-size file, answered later.
  void getURLForPHAsset(const svc::PhotoObjectPtr& asset, photoanswers::Url answer) const;
  // The user library first, then the albums; albums without photos are left out.
  void getAlbumsWithCompletion(const photoanswers::Albums& answer) const;
  // 200 x 200 from the album's first photo.
  void getPosterImageForAlbumObj(const AlbumModel& album, const photoanswers::Image& answer) const;
  void getPhotosWithGroup(const AlbumModel& album, const photoanswers::Photos& answer) const;

  const std::shared_ptr<svc::PHImageManager>& manager() const { return manager_; }

 private:
  // (NO, nil) for anything but a PHAsset.
  void request(const svc::PhotoObjectPtr& asset, svc::PixelSize size, bool exact,
               const photoanswers::Image& answer) const;

  std::shared_ptr<svc::PHImageManager> manager_;
};

// The older source (before system version 8). The album listing answers
// later, the rest from within the call.
class AssetSourceManager {
 public:
  AssetSourceManager();

  bool haveAccessToPhotos() const;
  // Every group with photos, the last one enumerated first; kept as
  // `assetGroups`. Refused access answers (NO, nil); other failures nothing.
  void getAlbumsWithCompletion(photoanswers::Albums answer);
  // Newest first; stops early while `stopEnumeratePhoto` is set.
  void getPhotosWithGroup(const AlbumModel& album, const photoanswers::Photos& answer) const;
  void groupForURL(const std::string& url, photoanswers::Group answer) const;
  void getThumbnailPhotoWithAsset(const svc::PhotoObjectPtr& asset, const photoanswers::Image& answer) const;
  void getPhotoWithAsset(const svc::PhotoObjectPtr& asset, const photoanswers::Image& answer) const;
  void getPosterImageForAlbumModel(const AlbumModel& album, const photoanswers::Image& answer) const;

  bool stopEnumeratePhoto() const { return stopEnumeratePhoto_; }
  void setStopEnumeratePhoto(bool stop) { stopEnumeratePhoto_ = stop; }
  const std::vector<AlbumModelPtr>& assetGroups() const { return assetGroups_; }
  const std::shared_ptr<svc::ALAssetsLibrary>& assetLibary() const { return assetLibary_; }

 private:
  std::shared_ptr<svc::ALAssetsLibrary> assetLibary_;
  std::vector<AlbumModelPtr> assetGroups_;
  bool stopEnumeratePhoto_ = false;
};

// The photo library behind one facade, by the device's system version: from
// 8 the newer source, below 8 the older one. Photos are the sources' own
// asset objects. Main thread only.
class PhotoManager {
 public:
  static PhotoManager& sharedInstance();
  // Whether the newer source is used (system version 8 and later).
  static bool usesNewSource();

  // The older source gives its square thumbnail whatever the size.
  void getThumbnailForAssetObj(const svc::PhotoObjectPtr& asset, svc::PixelSize size,
                               const photoanswers::Image& answer) const;
  void getURLForAssetObj(const svc::PhotoObjectPtr& asset, photoanswers::Url answer) const;
  void getAlbumsWithCompletion(photoanswers::Albums answer);
  void getPosterImageForAlbumObj(const AlbumModel& album, const photoanswers::Image& answer) const;
  void getPhotosWithGroup(const AlbumModel& album, const photoanswers::Photos& answer) const;
  // The older source gives its full-screen picture whatever the size.
  void getImageForPhotoObj(const svc::PhotoObjectPtr& asset, svc::PixelSize size,
                           const photoanswers::Image& answer) const;
  void stopEnumeratePhoto(bool stop) { asManager_.setStopEnumeratePhoto(stop); }
  bool haveAccessToPhotos() const;

  AssetSourceManager& asManager() { return asManager_; }
  PHSourceManager& phManager() { return phManager_; }

 private:
  AssetSourceManager asManager_;
  PHSourceManager phManager_;
};
