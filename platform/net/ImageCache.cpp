#include "platform/net/ImageCache.h"

#include <openssl/evp.h>

#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/AtomicFile.h"

namespace net {

namespace {

constexpr std::string_view kAuthKeyQuery = "?auth_key=";
constexpr std::size_t kHashNameLength = 64;

bool isHashName(const std::string& name) {
  if (name.size() != kHashNameLength) return false;
  for (const char c : name) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::size_t costOf(const fnd::Image& image) { return image.rgba.size() + sizeof(fnd::Image); }

}  // namespace

std::string urlWithoutAuthKey(const std::string& url) {
  const auto at = url.find(kAuthKeyQuery);
  return at == std::string::npos ? url : url.substr(0, at);
}

ImageCache::ImageCache(std::filesystem::path folder, std::size_t memoryCostLimit)
    : folder_(std::move(folder)), memoryCostLimit_(memoryCostLimit) {}

void ImageCache::setCacheKeyFilter(KeyFilter filter) {
  std::lock_guard lock(mutex_);
  filter_ = std::move(filter);
}

std::string ImageCache::cacheKeyForUrl(const std::string& url) const {
  KeyFilter filter;
  {
    std::lock_guard lock(mutex_);
    filter = filter_;
  }
  return filter ? filter(url) : url;
}

std::string ImageCache::fileNameForKey(const std::string& key) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(key.data(), key.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("ImageCache: SHA-256 is not available");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string name;
  name.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    name += kHex[digest[i] >> 4];
    name += kHex[digest[i] & 0x0F];
  }
  return name;
}

std::filesystem::path ImageCache::diskPathForKey(const std::string& key) const {
  return folder_ / fileNameForKey(key);
}

ImageCache::Hit ImageCache::query(const std::string& key) {
  if (auto image = imageFromMemory(key)) return {std::move(image), ImageCacheType::Memory};
  if (auto image = imageFromDisk(key)) return {std::move(image), ImageCacheType::Disk};
  return {};
}

ImagePtr ImageCache::imageFromMemory(const std::string& key) {
  std::lock_guard lock(mutex_);
  const auto found = byKey_.find(key);
  if (found == byKey_.end()) return nullptr;
  recent_.splice(recent_.begin(), recent_, found->second);
  return found->second->image;
}

ImagePtr ImageCache::imageFromDisk(const std::string& key) {
  const auto path = diskPathForKey(key);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
  auto image = fnd::decodeImageFile(path);
  if (!image) {
    // A damaged file would be a miss on every lookup; it is fetched again instead.
    std::filesystem::remove(path, ec);
    return nullptr;
  }
  keepInMemory(key, image);
  return image;
}

void ImageCache::keepInMemory(const std::string& key, ImagePtr image) {
  const std::size_t cost = costOf(*image);
  std::lock_guard lock(mutex_);
  if (const auto found = byKey_.find(key); found != byKey_.end()) {
    memoryCost_ -= found->second->cost;
    recent_.erase(found->second);
    byKey_.erase(found);
  }
  if (cost > memoryCostLimit_) return;  // would push out everything else; it stays on disk only
  recent_.push_front(Entry{key, std::move(image), cost});
  byKey_[key] = recent_.begin();
  memoryCost_ += cost;
  while (memoryCost_ > memoryCostLimit_) {
    const Entry& oldest = recent_.back();
    memoryCost_ -= oldest.cost;
    byKey_.erase(oldest.key);
    recent_.pop_back();
  }
}

void ImageCache::store(const std::string& key, ImagePtr image, const std::string& bytes) {
  if (!image) return;
  keepInMemory(key, std::move(image));
  if (bytes.empty()) return;
  fnd::makePrivateDirectories(folder_);
  // A failed write (a full disk) leaves the picture in memory only.
  fnd::writeFileAtomically(diskPathForKey(key), bytes, 0600);
}

bool ImageCache::storeBytes(const std::string& key, const std::string& bytes) {
  auto image = fnd::decodeImage(bytes);
  if (!image) return false;
  store(key, std::move(image), bytes);
  return true;
}

void ImageCache::remove(const std::string& key) {
  {
    std::lock_guard lock(mutex_);
    if (const auto found = byKey_.find(key); found != byKey_.end()) {
      memoryCost_ -= found->second->cost;
      recent_.erase(found->second);
      byKey_.erase(found);
    }
  }
  std::error_code ec;
  std::filesystem::remove(diskPathForKey(key), ec);
}

void ImageCache::clearMemory() {
  std::lock_guard lock(mutex_);
  byKey_.clear();
  recent_.clear();
  memoryCost_ = 0;
}

void ImageCache::clearDisk() {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code ignored;
    if (it->is_regular_file(ignored)) std::filesystem::remove(it->path(), ignored);
  }
}

std::uint64_t ImageCache::diskSize() const {
  std::uint64_t total = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code ignored;
    if (!isHashName(it->path().filename().string()) || !it->is_regular_file(ignored)) continue;
    const auto size = it->file_size(ignored);
    if (!ignored) total += size;
  }
  return total;
}

std::size_t ImageCache::diskCount() const {
  std::size_t count = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code ignored;
    if (isHashName(it->path().filename().string()) && it->is_regular_file(ignored)) ++count;
  }
  return count;
}

std::size_t ImageCache::memoryCost() const {
  std::lock_guard lock(mutex_);
  return memoryCost_;
}

}  // namespace net
