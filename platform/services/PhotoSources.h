#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/ImageFile.h"
#include "platform/services/Authorization.h"
#include "platform/services/PhotoLibrary.h"

// The platform's two interfaces to the photo library, both over the folder
// tree of the shared PhotoLibrary (each call reads the tree as it is then):
//
// - the newer one (PH...): collections and fetch results read before the call
//   returns, and an image manager that answers before it returns when the
//   request is synchronous;
// - the older one (AL...): an assets library whose group listing answers
//   later from the main queue, and whose groups enumerate their assets from
//   within the call.
//
// Main thread only. The objects of both are PhotoObjects, which the
// application passes around without knowing which interface made them.
namespace svc {

class PhotoObject {
 public:
  virtual ~PhotoObject() = default;
};
using PhotoObjectPtr = std::shared_ptr<PhotoObject>;

// ---- the newer interface

enum class PHAssetMediaType : int { Unknown = 0, Image = 1, Video = 2, Audio = 3 };
enum class PHAssetCollectionType : int { Album = 1, SmartAlbum = 2, Moment = 3 };
namespace PHAssetCollectionSubtype {
inline constexpr std::int64_t AlbumRegular = 2;
inline constexpr std::int64_t SmartAlbumUserLibrary = 209;
inline constexpr std::int64_t Any = 0x7FFFFFFF;
}  // namespace PHAssetCollectionSubtype
enum class PHImageContentMode : int { AspectFit = 0, AspectFill = 1 };
enum class PHImageRequestOptionsResizeMode : int { None = 0, Fast = 1, Exact = 2 };
enum class PHImageRequestOptionsDeliveryMode : int { Opportunistic = 0, HighQualityFormat = 1, FastFormat = 2 };
// The largest size an image request can ask for.
inline constexpr PixelSize PHImageManagerMaximumSize = kMaximumSize;

struct PHSortDescriptor {
  std::string key;  // "creationDate" is the one known
  bool ascending = true;
};

// A predicate of the form "mediaType = %d" with its value, and the order.
struct PHFetchOptions {
  std::string predicateFormat;
  std::int64_t predicateValue = 0;
  std::vector<PHSortDescriptor> sortDescriptors;
};

class PHAssetCollection;
class PHFetchResult;

class PHAsset : public PhotoObject {
 public:
  explicit PHAsset(PhotoAsset file) : file_(std::move(file)) {}
  PHAssetMediaType mediaType() const { return PHAssetMediaType::Image; }
  fnd::WallTime creationDate() const { return file_.creationDate; }
  const PhotoAsset& file() const { return file_; }

  // The photos of a collection, filtered and ordered by the options (none:
  // every photo in the collection's own order).
  static std::shared_ptr<PHFetchResult> fetchAssetsInAssetCollection(const PHAssetCollection& collection,
                                                                     const PHFetchOptions* options);

  // The address of the picture's full-size file, answered later from the
  // main queue (none without access).
  void requestContentEditingInput(std::function<void(std::optional<std::string> fullSizeImageURL)> handler) const;

 private:
  PhotoAsset file_;
};
using PHAssetPtr = std::shared_ptr<PHAsset>;

class PHFetchResult : public PhotoObject {
 public:
  explicit PHFetchResult(std::vector<PHAssetPtr> objects) : objects_(std::move(objects)) {}
  std::size_t count() const { return objects_.size(); }
  // Null past the end.
  PHAssetPtr objectAtIndex(std::size_t index) const { return index < objects_.size() ? objects_[index] : nullptr; }
  PHAssetPtr firstObject() const { return objectAtIndex(0); }
  const std::vector<PHAssetPtr>& objects() const { return objects_; }

 private:
  std::vector<PHAssetPtr> objects_;
};

class PHAssetCollection : public PhotoObject {
 public:
  PHAssetCollection(std::filesystem::path folder, PHAssetCollectionType type, std::int64_t subtype)
      : folder_(std::move(folder)), type_(type), subtype_(subtype) {}

  // The smart album of the user library is the camera-roll folder; the
  // regular albums are the other folders, and an album subtype the layer
  // does not know asks for all of them. Empty folders are collections too.
  // Without access: none.
  static std::vector<std::shared_ptr<PHAssetCollection>> fetchAssetCollectionsWithType(PHAssetCollectionType type,
                                                                                       std::int64_t subtype);

  std::string localizedTitle() const { return folder_.filename().string(); }
  PHAssetCollectionType assetCollectionType() const { return type_; }
  std::int64_t assetCollectionSubtype() const { return subtype_; }
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  PHAssetCollectionType type_;
  std::int64_t subtype_;
};

class PHPhotoLibrary {
 public:
  static AuthorizationStatus authorizationStatus();
};

struct PHImageRequestOptions {
  bool synchronous = false;
  PHImageRequestOptionsResizeMode resizeMode = PHImageRequestOptionsResizeMode::None;
  PHImageRequestOptionsDeliveryMode deliveryMode = PHImageRequestOptionsDeliveryMode::Opportunistic;
};

class PHImageManager {
 public:
  using ResultHandler = std::function<void(std::shared_ptr<const fnd::Image> result)>;
  // The picture covering the target size (aspect fill), or fitting into it
  // (aspect fit), never larger than it is; the maximum size gives it as it
  // is. A synchronous request answers before the call returns, another one
  // later from the main queue. Without access the result is none.
  void requestImageForAsset(const PHAsset& asset, PixelSize targetSize, PHImageContentMode contentMode,
                            const PHImageRequestOptions& options, ResultHandler handler) const;
};

// ---- the older interface

inline constexpr std::uint32_t ALAssetsGroupSavedPhotos = 1u << 4;
inline constexpr std::uint32_t ALAssetsGroupAlbum = 1u << 1;
inline constexpr std::uint32_t ALAssetsGroupAll = 0xFFFFFFFFu;
inline constexpr int ALAssetsLibraryAccessUserDeniedError = -3311;
inline constexpr int ALAssetsLibraryAccessGloballyDeniedError = -3312;
// An asset's thumbnail is a square of this side.
inline constexpr int ALAssetThumbnailSide = 150;

class ALAssetRepresentation {
 public:
  explicit ALAssetRepresentation(PhotoAsset file) : file_(std::move(file)) {}
  // The picture as shown full screen (as it is here); none when unreadable.
  std::shared_ptr<const fnd::Image> fullScreenImage() const;
  // 0 up: the files of the tree are upright.
  int orientation() const { return 0; }
  std::string url() const;

 private:
  PhotoAsset file_;
};

class ALAsset : public PhotoObject {
 public:
  explicit ALAsset(PhotoAsset file) : file_(std::move(file)) {}
  // The square thumbnail: the picture covering ALAssetThumbnailSide, cut to
  // its middle.
  std::shared_ptr<const fnd::Image> thumbnail() const;
  ALAssetRepresentation defaultRepresentation() const { return ALAssetRepresentation(file_); }
  const PhotoAsset& file() const { return file_; }

 private:
  PhotoAsset file_;
};
using ALAssetPtr = std::shared_ptr<ALAsset>;

enum class ALAssetsFilter { AllAssets, AllPhotos, AllVideos };

class ALAssetsGroup : public PhotoObject {
 public:
  ALAssetsGroup(std::filesystem::path folder, std::uint32_t type) : folder_(std::move(folder)), type_(type) {}

  // The name, and the group's address ("assets-library://group/?id=...&...").
  std::string name() const { return folder_.filename().string(); }
  std::string url() const;
  std::uint32_t type() const { return type_; }
  // The newest picture's thumbnail; none for an empty group.
  std::shared_ptr<const fnd::Image> posterImage() const;
  void setAssetsFilter(ALAssetsFilter filter) { filter_ = filter; }
  std::size_t numberOfAssets() const;
  // Each asset with its index, oldest first or (reverse) newest first, from
  // within the call; setting `stop` ends it after that asset. The block is
  // called once more with no asset when the enumeration is over.
  void enumerateAssets(bool reverse, const std::function<void(ALAssetPtr asset, std::size_t index, bool& stop)>& block) const;
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::vector<PhotoAsset> assets() const;

  std::filesystem::path folder_;
  std::uint32_t type_;
  ALAssetsFilter filter_ = ALAssetsFilter::AllAssets;
};
using ALAssetsGroupPtr = std::shared_ptr<ALAssetsGroup>;

class ALAssetsLibrary {
 public:
  using GroupBlock = std::function<void(ALAssetsGroupPtr group, bool& stop)>;
  using FailureBlock = std::function<void(int errorCode)>;

  static AuthorizationStatus authorizationStatus();

  // The groups of the types in the mask, later from the main queue: the
  // saved photos first, then the albums, then the block once more with no
  // group. Refused access reports -3311 (the
  // user denied it) or -3312 (restricted) through the failure block instead.
  void enumerateGroupsWithTypes(std::uint32_t types, GroupBlock block, FailureBlock failure) const;
  // The group at the address (anything after its id is ignored), later from
  // the main queue; no group when none has it; refused access fails as above.
  void groupForURL(const std::string& url, std::function<void(ALAssetsGroupPtr group)> result,
                   FailureBlock failure) const;
};

}  // namespace svc
