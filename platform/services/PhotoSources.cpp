/*
 * Serves two interfaces from one folder tree, turning folders and files of the shared PhotoLibrary
 * into PH and AL objects. These objects hold paths, not pixels, so a picture is decoded when it is
 * asked for, and access is asked again on each such request. Pixels come from library().picture(),
 * which neither checks access nor records, so both are done here. Posted work captures values
 * rather than the object it was called on, and the AL group listing looks up access and folders
 * only once the main queue runs it.
 */
#include "platform/services/PhotoSources.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/foundation/MainQueue.h"
#include "platform/services/ImageOps.h"

namespace svc {
namespace {

// Looked up anew on each use, so a library put in place by setShared() takes effect at once.
PhotoLibrary& library() { return PhotoLibrary::shared(); }

bool allowed() { return library().haveAccessToPhotos(); }

// A folder or file of the tree as an id of an address: its path below the
// root, each byte in hex, so that nothing in it reads as the address's own.
std::string idOf(const std::filesystem::path& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const std::string relative = path.lexically_relative(library().root()).generic_string();
  // The path A/b becomes 412F62: 41 for A, 2F for the slash, 62 for b.
  std::string id;
  for (const char ch : relative) {
    const auto c = static_cast<unsigned char>(ch);
    id += kHex[c >> 4];
    id += kHex[c & 0x0F];
  }
  return id;
}

// Reverses idOf(): the digits 4 and 1 give 4 * 16 + 1 = 65, the letter A. Lower-case digits and
// odd lengths are refused. The path is worked out as text, without asking whether it exists.
std::optional<std::filesystem::path> pathOfId(const std::string& id) {
  if (id.empty() || id.size() % 2 != 0) return std::nullopt;
  std::string relative;
  for (std::size_t i = 0; i < id.size(); i += 2) {
    const char* digits = "0123456789ABCDEF";
    const char* hi = std::strchr(digits, id[i]);
    const char* lo = std::strchr(digits, id[i + 1]);
    // strchr also finds the terminating null, so a null character in the id gives a pointer to
    // that; the tests of *hi and *lo turn it away.
    if (!hi || !lo || !*hi || !*lo) return std::nullopt;
    relative += static_cast<char>((hi - digits) * 16 + (lo - digits));
  }
  // Normalising first resolves inner dots, so A/../../B starts with .. when taken relative to the
  // root and is rejected below.
  const std::filesystem::path path = (library().root() / relative).lexically_normal();
  // Only folders of the tree are found by an address.
  const auto back = path.lexically_relative(library().root());
  if (back.empty() || *back.begin() == "..") return std::nullopt;
  return path;
}

std::string sizeText(int side) { return std::to_string(side); }

void recordRequest(const char* operation, const PhotoAsset& asset, PixelSize size) {
  library().record().add(operation, {asset.path.filename().string(), sizeText(size.width), sizeText(size.height)});
}

// The middle square of the picture, `side` pixels a side (or less for a smaller picture).
std::shared_ptr<const fnd::Image> squareThumbnail(const PhotoAsset& asset, int side) {
  auto cover = library().picture(asset, {side, side});
  if (!cover) return nullptr;
  const int w = std::min(side, cover->width), h = std::min(side, cover->height);
  // The cut is centred: a 300x150 cover with side 150 gives a square of 150 from x0 = 75, y0 = 0;
  // a 100x80 cover gives 80 from x0 = 10, y0 = 0.
  const int square = std::min(w, h);
  auto cut = std::make_shared<fnd::Image>();
  cut->width = square;
  cut->height = square;
  cut->rgba.resize(static_cast<std::size_t>(square) * square * 4);
  const int x0 = (cover->width - square) / 2, y0 = (cover->height - square) / 2;
  for (int y = 0; y < square; ++y) {
    const auto* from = &cover->rgba[(static_cast<std::size_t>(y0 + y) * cover->width + x0) * 4];
    std::copy(from, from + static_cast<std::size_t>(square) * 4, &cut->rgba[static_cast<std::size_t>(y) * square * 4]);
  }
  return cut;
}

bool isCameraRoll(const std::filesystem::path& folder) {
  // The full path is compared, so a folder of the same name deeper in the tree is an ordinary
  // album.
  return folder == library().root() / library().cameraRollName();
}

}  // namespace

// ---- the newer interface

std::shared_ptr<PHFetchResult> PHAsset::fetchAssetsInAssetCollection(const PHAssetCollection& collection,
                                                                     const PHFetchOptions* options) {
  std::vector<PhotoAsset> files = allowed() ? library().pictures(collection.folder()) : std::vector<PhotoAsset>{};
  if (options) {
    // Every picture of the tree is an image: a media-type predicate keeps
    // them all for images and none for anything else.
    if (options->predicateFormat == "mediaType = %d" &&
        options->predicateValue != static_cast<std::int64_t>(PHAssetMediaType::Image)) {
      files.clear();
    }
    // The files arrive oldest first with names breaking ties. The stable sort keeps that name
    // order among equal dates, descending too, and if several descriptors name creationDate the
    // last decides.
    for (const auto& sort : options->sortDescriptors) {
      if (sort.key != "creationDate") continue;
      std::stable_sort(files.begin(), files.end(), [&](const PhotoAsset& a, const PhotoAsset& b) {
        return sort.ascending ? a.creationDate < b.creationDate : b.creationDate < a.creationDate;
      });
    }
  }
  std::vector<PHAssetPtr> assets;
  assets.reserve(files.size());
  for (auto& file : files) assets.push_back(std::make_shared<PHAsset>(std::move(file)));
  return std::make_shared<PHFetchResult>(std::move(assets));
}

void PHAsset::requestContentEditingInput(std::function<void(std::optional<std::string>)> handler) const {
  std::optional<std::string> url;
  if (allowed()) url = "file://" + file_.path.generic_string();
  fnd::postToMain([handler = std::move(handler), url] {
    if (handler) handler(url);
  });
}

std::vector<std::shared_ptr<PHAssetCollection>> PHAssetCollection::fetchAssetCollectionsWithType(
    PHAssetCollectionType type, std::int64_t subtype) {
  std::vector<std::shared_ptr<PHAssetCollection>> found;
  if (!allowed()) return found;
  for (const auto& folder : library().folders()) {
    // With folders Roll and Trip, where Roll is the camera roll: SmartAlbum with Any gives Roll,
    // Album with AlbumRegular gives Trip, and Album with SmartAlbumUserLibrary, or the type
    // Moment, gives nothing.
    const bool roll = isCameraRoll(folder);
    if (type == PHAssetCollectionType::SmartAlbum && roll &&
        (subtype == PHAssetCollectionSubtype::SmartAlbumUserLibrary || subtype == PHAssetCollectionSubtype::Any)) {
      found.push_back(std::make_shared<PHAssetCollection>(folder, type, PHAssetCollectionSubtype::SmartAlbumUserLibrary));
    } else if (type == PHAssetCollectionType::Album && !roll && subtype != PHAssetCollectionSubtype::SmartAlbumUserLibrary) {
      found.push_back(std::make_shared<PHAssetCollection>(folder, type, PHAssetCollectionSubtype::AlbumRegular));
    }
  }
  return found;
}

AuthorizationStatus PHPhotoLibrary::authorizationStatus() { return library().authorizationStatus(); }

void PHImageManager::requestImageForAsset(const PHAsset& asset, PixelSize targetSize, PHImageContentMode contentMode,
                                          const PHImageRequestOptions& options, ResultHandler handler) const {
  const bool quick = options.deliveryMode == PHImageRequestOptionsDeliveryMode::FastFormat;
  recordRequest(quick ? "thumbnail" : "image", asset.file(), targetSize);
  std::shared_ptr<const fnd::Image> image;
  if (allowed()) {
    PixelSize asked = targetSize;
    if (contentMode == PHImageContentMode::AspectFit && targetSize.width > 0 && targetSize.height > 0) {
      // The size that fits: the larger of the two side ratios decides.
      if (auto whole = library().picture(asset.file(), kMaximumSize)) {
        // The smaller scale keeps both sides within the target: 400x300 into 200x200 takes 0.5,
        // not 0.67, and asks for 200x150. That size has the picture's own proportions, so covering
        // it is also fitting.
        const double scale = std::min(static_cast<double>(targetSize.width) / whole->width,
                                      static_cast<double>(targetSize.height) / whole->height);
        asked = {std::max(1, static_cast<int>(whole->width * scale)), std::max(1, static_cast<int>(whole->height * scale))};
      }
    }
    image = library().picture(asset.file(), asked);
  }
  if (options.synchronous) {
    if (handler) handler(image);
    return;
  }
  fnd::postToMain([handler = std::move(handler), image] {
    if (handler) handler(image);
  });
}

// ---- the older interface

std::shared_ptr<const fnd::Image> ALAssetRepresentation::fullScreenImage() const {
  recordRequest("image", file_, kMaximumSize);
  return allowed() ? library().picture(file_, kMaximumSize) : nullptr;
}

std::string ALAssetRepresentation::url() const {
  auto extension = file_.path.extension().string();
  if (!extension.empty()) extension.erase(0, 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  // For a.jpg directly below the root the id is 612E6A7067 and both extension parts read JPG.
  return "assets-library://asset/asset." + extension + "?id=" + idOf(file_.path) + "&ext=" + extension;
}

std::shared_ptr<const fnd::Image> ALAsset::thumbnail() const {
  recordRequest("thumbnail", file_, {ALAssetThumbnailSide, ALAssetThumbnailSide});
  return allowed() ? squareThumbnail(file_, ALAssetThumbnailSide) : nullptr;
}

// groupForURL() reads the id alone, so a group found again by this address starts with the
// AllAssets filter.
std::string ALAssetsGroup::url() const { return "assets-library://group/?id=" + idOf(folder_) + "&filter=" + std::to_string(static_cast<int>(filter_)); }

std::vector<PhotoAsset> ALAssetsGroup::assets() const {
  // Every file listed is a picture, so AllVideos leaves nothing and the other two filters are
  // alike. The folder is read anew on each call, so a count and a later enumeration may differ.
  if (!allowed() || filter_ == ALAssetsFilter::AllVideos) return {};
  return library().pictures(folder_);
}

std::shared_ptr<const fnd::Image> ALAssetsGroup::posterImage() const {
  const auto files = assets();
  return files.empty() ? nullptr : squareThumbnail(files.back(), ALAssetThumbnailSide);
}

std::size_t ALAssetsGroup::numberOfAssets() const { return assets().size(); }

void ALAssetsGroup::enumerateAssets(bool reverse,
                                    const std::function<void(ALAssetPtr, std::size_t, bool&)>& block) const {
  auto files = assets();
  bool stop = false;
  for (std::size_t n = 0; n < files.size() && !stop; ++n) {
    // The index is the oldest-first position in both directions: three files in reverse arrive as
    // 2, 1, 0.
    const std::size_t index = reverse ? files.size() - 1 - n : n;
    block(std::make_shared<ALAsset>(files[index]), index, stop);
  }
  // The closing call also comes after a stop and for an empty group; its flag needs a variable
  // because the block takes a reference.
  bool ignored = false;
  block(nullptr, 0, ignored);
}

AuthorizationStatus ALAssetsLibrary::authorizationStatus() { return library().authorizationStatus(); }

namespace {

std::optional<int> refusal() {
  switch (library().authorizationStatus()) {
    case AuthorizationStatus::Denied:
      return ALAssetsLibraryAccessUserDeniedError;
    case AuthorizationStatus::Restricted:
      return ALAssetsLibraryAccessGloballyDeniedError;
    // Any other status passes as no refusal; a group's assets() still asks allowed() for itself.
    default:
      return std::nullopt;
  }
}

}  // namespace

void ALAssetsLibrary::enumerateGroupsWithTypes(std::uint32_t types, GroupBlock block, FailureBlock failure) const {
  library().record().add("enumerateGroupsWithTypes", {std::to_string(types)});
  // The request is recorded at the call, but access and folders are read when the queue runs this.
  // No `this` is captured, so the ALAssetsLibrary may be gone by then.
  fnd::postToMain([types, block = std::move(block), failure = std::move(failure)] {
    if (auto code = refusal()) {
      if (failure) failure(*code);
      return;
    }
    if (!block) return;
    bool stop = false;
    for (const auto& folder : library().folders()) {
      const std::uint32_t type = isCameraRoll(folder) ? ALAssetsGroupSavedPhotos : ALAssetsGroupAlbum;
      if ((types & type) == 0) continue;
      block(std::make_shared<ALAssetsGroup>(folder, type), stop);
      if (stop) break;
    }
    bool ignored = false;
    block(nullptr, ignored);
  });
}

void ALAssetsLibrary::groupForURL(const std::string& url, std::function<void(ALAssetsGroupPtr)> result,
                                  FailureBlock failure) const {
  fnd::postToMain([url, result = std::move(result), failure = std::move(failure)] {
    if (auto code = refusal()) {
      if (failure) failure(*code);
      return;
    }
    static constexpr std::string_view kPrefix = "assets-library://group/?id=";
    ALAssetsGroupPtr group;
    if (url.compare(0, kPrefix.size(), kPrefix) == 0) {
      // The prefix holds no '&', so the first one lies behind it and the subtraction cannot go
      // below zero. With the id 4142 followed by &filter=0, the '&' is at 31 and 31 - 27 = 4
      // characters are taken.
      const std::string id = url.substr(kPrefix.size(), url.find('&') == std::string::npos
                                                            ? std::string::npos
                                                            : url.find('&') - kPrefix.size());
      std::error_code ec;
      if (auto folder = pathOfId(id); folder && std::filesystem::is_directory(*folder, ec)) {
        group = std::make_shared<ALAssetsGroup>(*folder, isCameraRoll(*folder) ? ALAssetsGroupSavedPhotos
                                                                                 : ALAssetsGroupAlbum);
      }
    }
    // A malformed address or a folder that no longer exists arrives here as null; the failure
    // block is for refused access alone.
    if (result) result(group);
  });
}

}  // namespace svc
