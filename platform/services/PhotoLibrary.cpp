/*
 * Presents a folder tree of picture files as albums, hands out scaled copies and writes new
 * pictures into the camera-roll folder. folders() walks the root and picturesIn() lists one
 * folder; albums() joins the two into Album values carrying their own picture lists, which
 * photos() later answers from. thumbnail(), image(), the posters and picture() get their pixels
 * through scaled(). The mutex guards the authorisation status alone. The calls that take a
 * callback note themselves in record_ first, so refused ones are recorded too.
 */
#include "platform/services/PhotoLibrary.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <system_error>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/Settings.h"
#include "platform/services/ImageOps.h"

namespace svc {
namespace {

bool isPicture(const std::filesystem::path& path) {
  auto extension = path.extension().string();
  // Lower-casing lets IMG.JPG count like img.jpg. The unsigned char parameter matters:
  // std::tolower is undefined for a negative char, which a non-ASCII extension can hold.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".png" || extension == ".jpg" || extension == ".jpeg";
}

fnd::WallTime fileTime(const std::filesystem::path& path) {
  std::error_code ec;
  const auto written = std::filesystem::last_write_time(path, ec);
  if (ec) return fnd::WallTime{};
  const auto system = std::chrono::file_clock::to_sys(written);
  return std::chrono::time_point_cast<fnd::Duration>(system);
}

// The pictures directly in `folder`, oldest first (the name breaks ties).
std::vector<PhotoAsset> picturesIn(const std::filesystem::path& folder) {
  std::vector<PhotoAsset> found;
  std::error_code ec;
  // With the error code, a folder that cannot be opened gives an empty range, and so an empty
  // list, instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.is_regular_file(ec) && isPicture(entry.path()))
      found.push_back({entry.path(), fileTime(entry.path())});
  }
  std::sort(found.begin(), found.end(), [](const PhotoAsset& a, const PhotoAsset& b) {
    return a.creationDate != b.creationDate ? a.creationDate < b.creationDate : a.path < b.path;
  });
  return found;
}

}  // namespace

PhotoLibrary::PhotoLibrary(std::filesystem::path root, std::string cameraRollName)
    : root_(std::move(root)), cameraRollName_(std::move(cameraRollName)) {}

namespace {
std::shared_ptr<PhotoLibrary>& replacement() {
  static std::shared_ptr<PhotoLibrary> library;
  return library;
}
}  // namespace

// Drops this holder's share in the previous replacement, so a reference got from shared() must not
// be kept across the call.
void PhotoLibrary::setShared(std::shared_ptr<PhotoLibrary> library) { replacement() = std::move(library); }

PhotoLibrary& PhotoLibrary::shared() {
  if (const auto& other = replacement()) return *other;
  // Built once, on the first call that finds no replacement, so later changes to the settings do
  // not reach it. It is never deleted and so outlives the other static objects.
  static PhotoLibrary* library = [] {
    auto& settings = fnd::Settings::shared();
    settings.define(kRootSetting, "");
    settings.define(kCameraRollNameSetting, "相机胶卷");
    settings.define(kAuthorizationSetting, "authorized");
    std::filesystem::path root = settings.value(kRootSetting);
    if (root.empty()) root = fnd::AppFolders::documents().parent_path() / "Photos";
    auto* made = new PhotoLibrary(root, settings.value(kCameraRollNameSetting));
    // A status text that does not parse leaves the member's initial value, Authorized.
    if (auto status = parseAuthorizationStatus(settings.value(kAuthorizationSetting))) {
      made->setAuthorizationStatus(*status);
    }
    return made;
  }();
  return *library;
}

AuthorizationStatus PhotoLibrary::authorizationStatus() const {
  std::lock_guard lock(mutex_);
  return status_;
}

void PhotoLibrary::setAuthorizationStatus(AuthorizationStatus status) {
  std::lock_guard lock(mutex_);
  status_ = status;
}

bool PhotoLibrary::haveAccessToPhotos() const { return allowsUse(authorizationStatus()); }

std::vector<std::filesystem::path> PhotoLibrary::folders() const {
  std::vector<std::filesystem::path> found;
  std::error_code ec;
  // The root itself is not among the entries, so pictures lying directly in it belong to no album.
  // A failed step ends the walk, and the folders found up to then are kept.
  for (auto it = std::filesystem::recursive_directory_iterator(root_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_directory(ec)) found.push_back(it->path());
  }
  std::sort(found.begin(), found.end());
  const auto cameraRoll = root_ / cameraRollName_;
  // Moves the camera roll to the front and leaves the others sorted: with a camera roll named M,
  // the folders A, M, Z become M, A, Z.
  std::stable_partition(found.begin(), found.end(), [&](const auto& folder) { return folder == cameraRoll; });
  return found;
}

std::vector<PhotoAsset> PhotoLibrary::pictures(const std::filesystem::path& folder) const {
  return picturesIn(folder);
}

void PhotoLibrary::albums(const std::function<void(bool, std::vector<Album>)>& answer) const {
  record_.add("albums");
  if (!haveAccessToPhotos()) {
    answer(false, {});
    return;
  }
  const auto cameraRoll = root_ / cameraRollName_;
  std::vector<Album> found;
  for (const auto& folder : folders()) {
    Album album;
    album.photos = picturesIn(folder);
    if (album.photos.empty()) continue;  // the platform lists no empty album
    album.name = folder.filename().string();
    album.folder = folder;
    album.type = folder == cameraRoll ? Album::kUserLibrary : Album::kRegular;
    album.count = static_cast<std::int64_t>(album.photos.size());
    // The oldest picture serves as the poster. If it cannot be decoded, the poster is null and the
    // album is listed all the same.
    album.posterImage = scaled(album.photos.front(), {kPosterSide, kPosterSide});
    found.push_back(std::move(album));
  }
  answer(true, std::move(found));
}

void PhotoLibrary::photos(const Album& album,
                          const std::function<void(bool, std::vector<PhotoAsset>)>& answer) const {
  record_.add("photos", {album.name});
  // albums() sets the folder of each album it gives; an Album without one is refused. The answer
  // is the album's own list, so files added since are not in it.
  if (album.folder.empty()) {
    answer(false, {});
    return;
  }
  answer(true, album.photos);
}

std::shared_ptr<const fnd::Image> PhotoLibrary::scaled(const PhotoAsset& asset, PixelSize size) const {
  auto picture = fnd::decodeImageFile(asset.path);
  if (!picture || size.width < 0 || size.height < 0) return picture;
  auto [width, height] = aspectFillSize(*picture, size.width, size.height);
  if (width == picture->width && height == picture->height) return picture;
  return std::make_shared<fnd::Image>(scaleImage(*picture, width, height));
}

void PhotoLibrary::thumbnail(const PhotoAsset& asset, PixelSize size, const ImageAnswer& answer) const {
  record_.add("thumbnail",
              {asset.path.filename().string(), std::to_string(size.width), std::to_string(size.height)});
  auto image = haveAccessToPhotos() ? scaled(asset, size) : nullptr;
  answer(image != nullptr, image);
}

void PhotoLibrary::image(const PhotoAsset& asset, PixelSize size, const ImageAnswer& answer) const {
  record_.add("image",
              {asset.path.filename().string(), std::to_string(size.width), std::to_string(size.height)});
  auto image = haveAccessToPhotos() ? scaled(asset, size) : nullptr;
  answer(image != nullptr, image);
}

void PhotoLibrary::saveToSavedPhotosAlbum(const fnd::Image& picture,
                                          std::function<void(std::optional<std::string>)> completion) {
  record_.add("saveToSavedPhotosAlbum", {std::to_string(picture.width), std::to_string(picture.height)});
  std::optional<std::string> error;
  if (!haveAccessToPhotos()) {
    error = "the user has not allowed access to the photo library";
  } else {
    const auto folder = root_ / cameraRollName_;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // Numbered after the pictures already there, so a new one never replaces another.
    int number = 1;
    // The first free number is taken, so gaps are filled: beside IMG_0001.png and IMG_0003.png the
    // new file becomes IMG_0002.png. Four digits are a minimum; number 10000 gives IMG_10000.png.
    std::filesystem::path path;
    do {
      char name[32];
      std::snprintf(name, sizeof name, "IMG_%04d.png", number++);
      path = folder / name;
    } while (std::filesystem::exists(path, ec));
    if (!writePng(picture, path)) error = "the picture could not be written";
  }
  // The write has already been tried on the caller's thread; only the report is posted. The
  // closure holds nothing of the picture or the library, so both may be gone when it runs.
  if (completion) fnd::postToMain([completion = std::move(completion), error] { completion(error); });
}

}  // namespace svc
