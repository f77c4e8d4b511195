#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/foundation/ImageFile.h"

// Downloaded pictures kept twice: decoded in memory (bounded by their pixel
// bytes, least recently used first out) and as the bytes that were served in
// a folder on disk. Entries are found by a key; the key filter turns a URL
// into its key. Every operation may be called from any thread.
namespace net {

using ImagePtr = std::shared_ptr<const fnd::Image>;

// Where a found picture came from.
enum class ImageCacheType { None = 0, Disk = 1, Memory = 2 };

// The key rule for the image server's signed URLs: the text before the first
// "?auth_key=", or the whole text when it has none, so that every signature of
// one picture finds the same entry.
std::string urlWithoutAuthKey(const std::string& url);

class ImageCache {
 public:
  using KeyFilter = std::function<std::string(const std::string& url)>;

  static constexpr std::size_t kDefaultMemoryCostLimit = 64u * 1024u * 1024u;  // decoded bytes
  // The setting with the memory limit of the application's image cache, in
  // decoded bytes; a value that is not a positive number reads as the default.
  static constexpr const char* kMemoryCostLimitSetting = "image.memoryCacheBytes";
  // Registers the setting (harmless when it is registered) and reads it.
  static std::size_t memoryCostLimitSetting();

  // The folder is made when the first picture is stored.
  explicit ImageCache(std::filesystem::path folder, std::size_t memoryCostLimit = kDefaultMemoryCostLimit);
  ImageCache(const ImageCache&) = delete;
  ImageCache& operator=(const ImageCache&) = delete;

  // Null (the default): a URL is its own key.
  void setCacheKeyFilter(KeyFilter filter);
  std::string cacheKeyForUrl(const std::string& url) const;

  struct Hit {
    ImagePtr image;
    ImageCacheType type = ImageCacheType::None;
    explicit operator bool() const { return image != nullptr; }
  };
  // Memory first, then disk, on the calling thread. A picture found on disk
  // is kept in memory from then on.
  Hit query(const std::string& key);
  ImagePtr imageFromMemory(const std::string& key);
  ImagePtr imageFromDisk(const std::string& key);

  // Keeps `image` in memory and, when `bytes` is not empty, writes the bytes
  // to disk (replacing the file atomically).
  void store(const std::string& key, ImagePtr image, const std::string& bytes);
  // Decodes `bytes` first; false (and nothing stored) when they hold no picture.
  bool storeBytes(const std::string& key, const std::string& bytes);

  // From memory and from disk.
  void remove(const std::string& key);
  void clearMemory();
  void clearDisk();

  // Bytes of the pictures' files on disk, and their count.
  std::uint64_t diskSize() const;
  std::size_t diskCount() const;
  // Pixel bytes held in memory.
  std::size_t memoryCost() const;
  std::size_t memoryCostLimit() const { return memoryCostLimit_; }

  const std::filesystem::path& folder() const { return folder_; }
  // The file of a key: its SHA-256 in lower-case hexadecimal, so that no URL
  // text ever reaches a file name.
  std::filesystem::path diskPathForKey(const std::string& key) const;
  static std::string fileNameForKey(const std::string& key);

 private:
  struct Entry {
    std::string key;
    ImagePtr image;
    std::size_t cost = 0;
  };

  void keepInMemory(const std::string& key, ImagePtr image);

  const std::filesystem::path folder_;
  const std::size_t memoryCostLimit_;

  mutable std::mutex mutex_;
  KeyFilter filter_;
  std::list<Entry> recent_;  // most recently used first
  std::unordered_map<std::string, std::list<Entry>::iterator> byKey_;
  std::size_t memoryCost_ = 0;
};

}  // namespace net
