#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/ImageFile.h"
#include "platform/services/Authorization.h"
#include "platform/services/LocalClient.h"

// The device's photo library over a folder tree: every folder holding
// pictures is an album, the folder named like the camera roll is the
// saved-photos album, and a picture's creation date is its file's time.
namespace svc {

struct PhotoAsset {
  std::filesystem::path path;
  fnd::WallTime creationDate;
  bool operator==(const PhotoAsset& other) const { return path == other.path; }
};

struct Album {
  static constexpr std::int64_t kUserLibrary = 209;  // the camera roll
  static constexpr std::int64_t kRegular = 2;

  std::string name;
  std::shared_ptr<const fnd::Image> posterImage;
  std::int64_t count = 0;
  std::int64_t type = 0;
  std::filesystem::path folder;
  std::vector<PhotoAsset> photos;  // oldest first
};

struct PixelSize {
  int width = 0;
  int height = 0;
};
// Asks for the picture as it is.
inline constexpr PixelSize kMaximumSize{-1, -1};

class PhotoLibrary {
 public:
  static constexpr const char* kRootSetting = "photos.root";
  static constexpr const char* kCameraRollNameSetting = "photos.cameraRollName";
  static constexpr const char* kAuthorizationSetting = "photos.authorization";
  static constexpr int kPosterSide = 200;

  using ImageAnswer = std::function<void(bool success, std::shared_ptr<const fnd::Image> image)>;

  // Over `root` with the given camera-roll name.
  PhotoLibrary(std::filesystem::path root, std::string cameraRollName);
  // The application's library: root, camera-roll name (default "相机胶卷")
  // and authorisation from the settings; the default root is "Photos" beside
  // the documents folder.
  static PhotoLibrary& shared();
  // Puts another library in the shared one's place (tests: fixture album
  // folders); null goes back to the application's. Main thread, between uses.
  static void setShared(std::shared_ptr<PhotoLibrary> library);

  AuthorizationStatus authorizationStatus() const;
  void setAuthorizationStatus(AuthorizationStatus status);
  bool haveAccessToPhotos() const;

  // The answers below come before the call returns, as the screens rely on.
  // Albums with at least one picture: the camera roll first, then the other
  // folders in path order. Without access: (false, none).
  void albums(const std::function<void(bool success, std::vector<Album> albums)>& answer) const;
  void photos(const Album& album, const std::function<void(bool, std::vector<PhotoAsset>)>& answer) const;
  // Quick: the picture shrunk to cover `size`, keeping its proportions.
  void thumbnail(const PhotoAsset& asset, PixelSize size, const ImageAnswer& answer) const;
  // Exact: the same at full quality; kMaximumSize gives the picture as it is.
  void image(const PhotoAsset& asset, PixelSize size, const ImageAnswer& answer) const;

  // Writes the picture into the saved-photos album (made when missing). The
  // completion comes later on the main queue with an error text or none;
  // refused access arrives as an error, as the platform reports it.
  void saveToSavedPhotosAlbum(const fnd::Image& picture,
                              std::function<void(std::optional<std::string> error)> completion);

  // The album folders, empty ones too, in the order albums() gives them
  // (the camera roll first when it exists), and the pictures of one, oldest
  // first. No access check: the platform's interfaces over this tree
  // (PhotoSources.h) make their own.
  std::vector<std::filesystem::path> folders() const;
  std::vector<PhotoAsset> pictures(const std::filesystem::path& folder) const;
  // The picture shrunk to cover `size` (kMaximumSize: as it is); none when it
  // cannot be read.
  std::shared_ptr<const fnd::Image> picture(const PhotoAsset& asset, PixelSize size) const {
    return scaled(asset, size);
  }
  // Calls the interfaces over the tree make, beside this library's own.
  CallRecord& record() { return record_; }

  const std::filesystem::path& root() const { return root_; }
  const std::string& cameraRollName() const { return cameraRollName_; }
  const CallRecord& record() const { return record_; }

 private:
  std::shared_ptr<const fnd::Image> scaled(const PhotoAsset& asset, PixelSize size) const;

  std::filesystem::path root_;
  std::string cameraRollName_;
  mutable std::mutex mutex_;
  AuthorizationStatus status_ = AuthorizationStatus::Authorized;
  mutable CallRecord record_;
};

}  // namespace svc
