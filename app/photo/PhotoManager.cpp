/*
 * Gives the screens one way to the photo library over two system sources, the newer one from
 * system version 8 on. Albums come first: each AlbumModel carries its source's handle,
 * getPhotosWithGroup turns that handle into photo objects, and these go back in for thumbnails,
 * pictures or addresses. Handles are cast back to their source's own class, and one that does not
 * fit is answered with false. Results arrive through callbacks, some during the call and some
 * possibly after it, which decides whether a callback is borrowed or kept.
 */
#include "app/photo/PhotoManager.h"

#include "platform/foundation/Device.h"

namespace {

ui::ImagePtr uiImage(const std::shared_ptr<const fnd::Image>& bitmap) {
  return bitmap ? ui::Image::fromBitmap(bitmap) : nullptr;
}

ui::ImageOrientation orientationOf(int assetOrientation) {
  // The older source numbers its orientations in the order of ui::ImageOrientation.
  if (assetOrientation < 0 || assetOrientation > static_cast<int>(ui::ImageOrientation::RightMirrored)) {
    return ui::ImageOrientation::Up;
  }
  return static_cast<ui::ImageOrientation>(assetOrientation);
}

}  // namespace

// ---- AlbumModel, PhotoModel

namespace {

// The object of the running system's source, of the pair kept for both.
template <class Newer, class Older>
svc::PhotoObjectPtr ofThisSystem(const std::shared_ptr<Newer>& newer, const std::shared_ptr<Older>& older) {
  if (PhotoManager::usesNewSource()) return newer;
  return older;
}

template <class Newer, class Older>
void keepForThisSystem(const svc::PhotoObjectPtr& object, std::shared_ptr<Newer>& newer, std::shared_ptr<Older>& older) {
  if (PhotoManager::usesNewSource()) {
    // An object of the wrong class casts to null and so clears what was kept. The other source's
    // pointer is left alone.
    newer = std::dynamic_pointer_cast<Newer>(object);
  } else {
    older = std::dynamic_pointer_cast<Older>(object);
  }
}

}  // namespace

svc::PhotoObjectPtr AlbumModel::collection() const { return ofThisSystem(fetRes, group); }

void AlbumModel::setCollection(const svc::PhotoObjectPtr& collection) { keepForThisSystem(collection, fetRes, group); }

std::optional<std::string> AlbumModel::URL() const {
  if (PhotoManager::usesNewSource() || !group) return std::nullopt;
  const std::string url = group->url();
  // Cuts the address at its first "&": "x?id=5&filter=1" becomes "x?id=5". Without an "&", find
  // gives npos and substr keeps the whole text.
  return url.substr(0, url.find('&'));
}

svc::PhotoObjectPtr PhotoModel::photoObj() const { return ofThisSystem(phAsset, alAsset); }

void PhotoModel::setPhotoObj(const svc::PhotoObjectPtr& photo) { keepForThisSystem(photo, phAsset, alAsset); }

// ---- the newer source

PHSourceManager::PHSourceManager() : manager_(std::make_shared<svc::PHImageManager>()) {}

bool PHSourceManager::haveAccessToPhotos() const { return svc::allowsUse(svc::PHPhotoLibrary::authorizationStatus()); }

// The common path for pictures, thumbnails and posters of the newer source; `exact` chooses size
// and quality over speed.
void PHSourceManager::request(const svc::PhotoObjectPtr& asset, svc::PixelSize size, bool exact,
                              const photoanswers::Image& answer) const {
  const auto photo = std::dynamic_pointer_cast<svc::PHAsset>(asset);
  if (!photo) {
    answer(false, nullptr);
    return;
  }
  svc::PHImageRequestOptions options;
  // The handler below holds `answer` by reference, which is valid only while this call runs. An
  // asynchronous request would need its own copy.
  options.synchronous = true;
  options.resizeMode = exact ? svc::PHImageRequestOptionsResizeMode::Exact : svc::PHImageRequestOptionsResizeMode::Fast;
  options.deliveryMode = exact ? svc::PHImageRequestOptionsDeliveryMode::HighQualityFormat
                               : svc::PHImageRequestOptionsDeliveryMode::FastFormat;
  // True here means that the object was a photo of this source; the image can still be null when
  // no bitmap came. AspectFill covers the whole size asked for, so a picture of another shape can
  // exceed it on one side.
  manager_->requestImageForAsset(*photo, size, svc::PHImageContentMode::AspectFill, options,
                                 [&answer](std::shared_ptr<const fnd::Image> image) { answer(true, uiImage(image)); });
}

void PHSourceManager::getImageForPHAsset(const svc::PhotoObjectPtr& asset, svc::PixelSize size,
                                         const photoanswers::Image& answer) const {
  request(asset, size, true, answer);
}

void PHSourceManager::getThumbnailImageForPHAsset(const svc::PhotoObjectPtr& asset, svc::PixelSize size,
                                                  const photoanswers::Image& answer) const {
  request(asset, size, false, answer);
}

void PHSourceManager::getURLForPHAsset(const svc::PhotoObjectPtr& asset, photoanswers::Url answer) const {
  const auto photo = std::dynamic_pointer_cast<svc::PHAsset>(asset);
  if (!photo) {
    answer(false, std::nullopt);
    return;
  }
  // The callback is moved into the block because the address may arrive after this method has
  // returned.
  photo->requestContentEditingInput(
      [answer = std::move(answer)](std::optional<std::string> url) { answer(true, std::move(url)); });
}

void PHSourceManager::getPosterImageForAlbumObj(const AlbumModel& album, const photoanswers::Image& answer) const {
  const auto photos = std::dynamic_pointer_cast<svc::PHFetchResult>(album.collection());
  const auto first = photos ? photos->firstObject() : nullptr;
  // Covers both a handle of the other source and an album without photos.
  if (!first) {
    answer(false, nullptr);
    return;
  }
  // The request's own flag is ignored, since it can be true without a picture; success is judged
  // by the image.
  request(first, {kPosterSide, kPosterSide}, true,
          [&answer](bool, ui::ImagePtr image) { answer(image != nullptr, image); });
}

// Lists the user library first and the albums after it, each with its count and poster, and
// answers once at the end. The answer is true even when no album has a photo.
void PHSourceManager::getAlbumsWithCompletion(const photoanswers::Albums& answer) const {
  svc::PHFetchOptions options;
  options.predicateFormat = "mediaType = %d";
  options.predicateValue = static_cast<std::int64_t>(svc::PHAssetMediaType::Image);
  // The poster is the first object of the fetch, so this order also decides which photo stands for
  // the album.
  options.sortDescriptors = {{"creationDate", true}};
  std::vector<AlbumModelPtr> found;
  const auto add = [&](const svc::PHAssetCollection& collection, std::int64_t type) {
    auto photos = svc::PHAsset::fetchAssetsInAssetCollection(collection, &options);
    auto model = std::make_shared<AlbumModel>();
    model->type = type;
    model->name = collection.localizedTitle();
    model->count = static_cast<std::int64_t>(photos->count());
    model->setCollection(photos);
    // Albums without images are dropped before the poster is asked for, which spares a request
    // that could only fail.
    if (model->count == 0) return;
    // The block fills the model through a reference to the local pointer. This works because the
    // request is synchronous and the pointer is moved into the list only afterwards.
    getPosterImageForAlbumObj(*model, [&model](bool success, ui::ImagePtr image) {
      if (success) model->posterImage = std::move(image);
    });
    found.push_back(std::move(model));
  };
  for (const auto& library : svc::PHAssetCollection::fetchAssetCollectionsWithType(
           svc::PHAssetCollectionType::SmartAlbum, svc::PHAssetCollectionSubtype::SmartAlbumUserLibrary)) {
    add(*library, svc::PHAssetCollectionSubtype::SmartAlbumUserLibrary);
  }
  // Asked for with the subtype 7, which names none: the platform decides.
  for (const auto& album : svc::PHAssetCollection::fetchAssetCollectionsWithType(svc::PHAssetCollectionType::Album, 7)) {
    add(*album, album->assetCollectionSubtype());
  }
  answer(true, std::move(found));
}

void PHSourceManager::getPhotosWithGroup(const AlbumModel& album, const photoanswers::Photos& answer) const {
  const auto photos = std::dynamic_pointer_cast<svc::PHFetchResult>(album.collection());
  // Only an unfitting handle is a failure; an album without photos answers true with an empty
  // list.
  if (!photos) {
    answer(false, {});
    return;
  }
  answer(true, std::vector<svc::PhotoObjectPtr>(photos->objects().begin(), photos->objects().end()));
}

// ---- the older source

AssetSourceManager::AssetSourceManager() : assetLibary_(std::make_shared<svc::ALAssetsLibrary>()) {}

bool AssetSourceManager::haveAccessToPhotos() const {
  return svc::allowsUse(svc::ALAssetsLibrary::authorizationStatus());
}

void AssetSourceManager::getAlbumsWithCompletion(photoanswers::Albums answer) {
  // The list and the callback are shared with the blocks, because the library may call them after
  // this method has returned.
  auto list = std::make_shared<std::vector<AlbumModelPtr>>();
  auto done = std::make_shared<photoanswers::Albums>(std::move(answer));
  // The manager belongs to the process-wide facade and outlives the listing.
  assetLibary_->enumerateGroupsWithTypes(
      svc::ALAssetsGroupAll,
      [this, list, done](svc::ALAssetsGroupPtr group, bool&) {
        // The library ends its listing with a null group. Only then is the collected list kept in
        // the manager and handed out.
        if (!group) {
          assetGroups_ = *list;
          if (*done) (*done)(true, assetGroups_);
          return;
        }
        // The filter has to be set before counting, as the count follows it; otherwise an album
        // holding only videos would pass the test below.
        group->setAssetsFilter(svc::ALAssetsFilter::AllPhotos);
        if (group->numberOfAssets() == 0) return;
        auto model = std::make_shared<AlbumModel>();
        model->setCollection(group);
        model->name = group->name();
        model->posterImage = uiImage(group->posterImage());
        model->count = static_cast<std::int64_t>(group->numberOfAssets());
        // Each album goes to the front, which reverses the library's order: A, B, C is answered as
        // C, B, A.
        list->insert(list->begin(), std::move(model));
      },
      [done](int code) {
        if (code == svc::ALAssetsLibraryAccessUserDeniedError || code == svc::ALAssetsLibraryAccessGloballyDeniedError) {
          if (*done) (*done)(false, {});
        }
      });
}

void AssetSourceManager::getPhotosWithGroup(const AlbumModel& album, const photoanswers::Photos& answer) const {
  const auto group = std::dynamic_pointer_cast<svc::ALAssetsGroup>(album.collection());
  if (!group) {
    answer(false, {});
    return;
  }
  // The filter belongs to the group object, so it is set again here to make the capacity and the
  // enumeration agree on photos.
  group->setAssetsFilter(svc::ALAssetsFilter::AllPhotos);
  std::vector<svc::PhotoObjectPtr> photos;
  photos.reserve(group->numberOfAssets());
  group->enumerateAssets(true, [&](svc::ALAssetPtr asset, std::size_t, bool& stop) {
    if (stopEnumeratePhoto_) stop = true;
    if (asset) {
      photos.push_back(std::move(asset));
      return;
    }
    // Reached with the null asset that closes the enumeration, so the answer is given from inside
    // the block and not after the loop.
    answer(true, photos);
  });
}

void AssetSourceManager::groupForURL(const std::string& url, photoanswers::Group answer) const {
  // Two blocks need the same callback and only one of them reports, so they share it. A lookup
  // that ends with a null group counts as a failure.
  auto done = std::make_shared<photoanswers::Group>(std::move(answer));
  assetLibary_->groupForURL(
      url, [done](svc::ALAssetsGroupPtr group) { (*done)(group != nullptr, group); },
      [done](int) { (*done)(false, nullptr); });
}

void AssetSourceManager::getThumbnailPhotoWithAsset(const svc::PhotoObjectPtr& asset,
                                                    const photoanswers::Image& answer) const {
  const auto photo = std::dynamic_pointer_cast<svc::ALAsset>(asset);
  auto image = photo ? uiImage(photo->thumbnail()) : nullptr;
  answer(image != nullptr, image);
}

void AssetSourceManager::getPhotoWithAsset(const svc::PhotoObjectPtr& asset, const photoanswers::Image& answer) const {
  const auto photo = std::dynamic_pointer_cast<svc::ALAsset>(asset);
  ui::ImagePtr image;
  if (photo) {
    const auto representation = photo->defaultRepresentation();
    if (auto bitmap = representation.fullScreenImage()) {
      // The orientation number passes through orientationOf, so one outside the known range gives
      // an upright picture.
      image = ui::Image::fromBitmap(bitmap, 1.0)->withOrientation(orientationOf(representation.orientation()));
    }
  }
  answer(image != nullptr, image);
}

void AssetSourceManager::getPosterImageForAlbumModel(const AlbumModel& album, const photoanswers::Image& answer) const {
  const auto group = std::dynamic_pointer_cast<svc::ALAssetsGroup>(album.collection());
  auto image = group ? uiImage(group->posterImage()) : nullptr;
  answer(image != nullptr, image);
}

// ---- the facade

PhotoManager& PhotoManager::sharedInstance() {
  // Created on first use and kept for the rest of the process, which the older source's listing
  // relies on when it captures `this`.
  static PhotoManager manager;
  return manager;
}

// The facade and the models' accessors all branch on this, so a handle stored through
// setCollection or setPhotoObj is read back from the same member.
bool PhotoManager::usesNewSource() { return fnd::Device::current().systemVersionNumber() >= 8; }

bool PhotoManager::haveAccessToPhotos() const {
  return usesNewSource() ? phManager_.haveAccessToPhotos() : asManager_.haveAccessToPhotos();
}

void PhotoManager::getThumbnailForAssetObj(const svc::PhotoObjectPtr& asset, svc::PixelSize size,
                                           const photoanswers::Image& answer) const {
  if (usesNewSource()) {
    phManager_.getThumbnailImageForPHAsset(asset, size, answer);
    return;
  }
  const auto photo = std::dynamic_pointer_cast<svc::ALAsset>(asset);
  if (!photo) {
    answer(false, nullptr);
    return;
  }
  // The older source has its own thumbnail and ignores `size`. True says the asset fitted, so the
  // image itself still has to be checked for null.
  answer(true, uiImage(photo->thumbnail()));
}

void PhotoManager::getURLForAssetObj(const svc::PhotoObjectPtr& asset, photoanswers::Url answer) const {
  if (usesNewSource()) {
    phManager_.getURLForPHAsset(asset, std::move(answer));
    return;
  }
  const auto photo = std::dynamic_pointer_cast<svc::ALAsset>(asset);
  if (!photo) {
    answer(false, std::nullopt);
    return;
  }
  // The older source answers before this method returns, the newer one perhaps later; callers must
  // cope with both.
  answer(true, photo->defaultRepresentation().url());
}

void PhotoManager::getAlbumsWithCompletion(photoanswers::Albums answer) {
  if (usesNewSource()) {
    // The newer source finishes within the call and only borrows the callback, while the older one
    // takes it over to use it later.
    phManager_.getAlbumsWithCompletion(answer);
  } else {
    asManager_.getAlbumsWithCompletion(std::move(answer));
  }
}

void PhotoManager::getPosterImageForAlbumObj(const AlbumModel& album, const photoanswers::Image& answer) const {
  if (usesNewSource()) {
    phManager_.getPosterImageForAlbumObj(album, answer);
  } else {
    asManager_.getPosterImageForAlbumModel(album, answer);
  }
}

void PhotoManager::getPhotosWithGroup(const AlbumModel& album, const photoanswers::Photos& answer) const {
  if (usesNewSource()) {
    phManager_.getPhotosWithGroup(album, answer);
  } else {
    asManager_.getPhotosWithGroup(album, answer);
  }
}

void PhotoManager::getImageForPhotoObj(const svc::PhotoObjectPtr& asset, svc::PixelSize size,
                                       const photoanswers::Image& answer) const {
  if (usesNewSource()) {
    phManager_.getImageForPHAsset(asset, size, answer);
  } else {
    // `size` has no effect on the older source, which gives its full-screen picture; callers
    // needing exact dimensions must scale it themselves.
    asManager_.getPhotoWithAsset(asset, answer);
  }
}
