/*
 * Reads albums, thumbnails and full pictures from a photo library and turns its bitmaps into UI
 * images, smoothing over the difference between systems below version 8 and later ones. Each
 * request goes through library(), which prefers an override over the shared library. Callers list
 * the albums first and then pass an album, or one of its assets, back in to get photos and
 * pictures.
 */
#include "features/school/photo/PhotoManager.h"

#include <algorithm>

#include "app/utils/ImageExtension.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/MainQueue.h"

namespace {

// Returns a reference to the one static pointer, so setLibrary can assign through it. Null selects
// the shared library.
svc::PhotoLibrary*& libraryOverride() {
  static svc::PhotoLibrary* library = nullptr;
  return library;
}

// The older source's square thumbnail side.
constexpr int kSquareSide = 150;

ui::ImagePtr uiImage(const std::shared_ptr<const fnd::Image>& bitmap) {
  return bitmap ? ui::Image::fromBitmap(bitmap) : nullptr;
}

}  // namespace

PhotoManager& PhotoManager::sharedInstance() {
  static PhotoManager manager;
  return manager;
}

void PhotoManager::setLibrary(svc::PhotoLibrary* library) { libraryOverride() = library; }

svc::PhotoLibrary& PhotoManager::library() {
  return libraryOverride() ? *libraryOverride() : svc::PhotoLibrary::shared();
}

bool PhotoManager::usesNewSource() { return fnd::Device::current().systemVersionNumber() >= 8; }

bool PhotoManager::haveAccessToPhotos() const { return library().haveAccessToPhotos(); }

void PhotoManager::getPosterImageForAlbumObj(const AlbumModel& album, const ImageAnswer& answer) const {
  if (album.collection.photos.empty()) {
    answer(false, nullptr);
    return;
  }
  // The callback holds `answer` by reference, so it depends on the library calling back before
  // image() returns. The thumbnail and picture requests below depend on the same.
  library().image(album.collection.photos.front(), {kPosterSide, kPosterSide},
                  [&answer](bool success, std::shared_ptr<const fnd::Image> image) {
                    answer(success && image, uiImage(image));
                  });
}

void PhotoManager::getAlbumsWithCompletion(AlbumsAnswer answer) const {
  const bool newer = usesNewSource();
  std::vector<AlbumModelPtr> found;
  bool allowed = false;
  // The locals are captured by reference and read right after the call, so the listing has to be
  // complete when albums() returns.
  library().albums([&](bool success, std::vector<svc::Album> albums) {
    allowed = success;
    for (auto& album : albums) {
      auto model = std::make_shared<AlbumModel>();
      model->name = album.name;
      model->count = static_cast<std::int64_t>(album.photos.size());
      model->type = newer ? album.type : 0;
      if (!newer) std::reverse(album.photos.begin(), album.photos.end());  // newest first
      // The library made the 200 x 200 poster from the album's first photo.
      model->posterImage = uiImage(album.posterImage);
      // Moved last, because the name, the photo count and the poster are read from `album` above.
      model->collection = std::move(album);
      found.push_back(std::move(model));
    }
  });
  if (newer) {
    answer(allowed, allowed ? std::move(found) : std::vector<AlbumModelPtr>{});
    return;
  }
  // The older library enumerates its groups later, the last one first.
  std::reverse(found.begin(), found.end());
  fnd::postToMain([answer = std::move(answer), allowed, found = std::move(found)]() mutable {
    answer(allowed, allowed ? std::move(found) : std::vector<AlbumModelPtr>{});
  });
}

void PhotoManager::getPhotosWithGroup(const AlbumModel& album, const PhotosAnswer& answer) const {
  // An album without a folder is a failure, while one with a folder but no photos succeeds with an
  // empty list.
  if (album.collection.folder.empty()) {
    answer(false, {});
    return;
  }
  answer(true, album.collection.photos);
}

void PhotoManager::getThumbnailForAssetObj(const svc::PhotoAsset& asset, svc::PixelSize size,
                                           const ImageAnswer& answer) const {
  const bool newer = usesNewSource();
  // Below version 8 the caller's size is dropped and 150 x 150 is asked for, then enforced again
  // on the result.
  const svc::PixelSize asked = newer ? size : svc::PixelSize{kSquareSide, kSquareSide};
  library().thumbnail(asset, asked, [&answer, newer](bool success, std::shared_ptr<const fnd::Image> image) {
    auto picture = uiImage(image);
    // The older library's thumbnails are square.
    if (!newer && picture) {
      picture = TqnImageUtil::thumbnailWithImageWithoutScale(picture, {kSquareSide, kSquareSide});
    }
    answer(success && picture, picture);
  });
}

void PhotoManager::getImageForPhotoObj(const svc::PhotoAsset& asset, svc::PixelSize size,
                                       const ImageAnswer& answer) const {
  // The older source gives its full-screen picture whatever the size.
  const svc::PixelSize asked = usesNewSource() ? size : svc::kMaximumSize;
  library().image(asset, asked, [&answer](bool success, std::shared_ptr<const fnd::Image> image) {
    answer(success && image, uiImage(image));
  });
}
