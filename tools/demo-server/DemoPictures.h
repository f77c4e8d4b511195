#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "tests/peer/ImageServer.h"
#include "tools/demo-server/DemoCatalogue.h"

// The catalogue's pictures: covers, answer pages and their thumbnails, head
// pictures and subject logos, drawn with cairo and pango in the CJK font on
// first request and kept in memory (a few megabytes for the whole catalogue).
// Any thread; drawing is serialised, since the drawing objects are not shared
// between threads.
namespace demo {

class Pictures {
 public:
  explicit Pictures(const Catalogue& catalogue);
  ~Pictures();
  Pictures(const Pictures&) = delete;
  Pictures& operator=(const Pictures&) = delete;

  // The picture at a path under the image root ("/official_answer/1001/3.png"),
  // or nullopt for a path the catalogue has no picture at.
  std::optional<peer::ImageServer::Picture> find(const std::string& path);

  // Sizes in pixels.
  static constexpr int kPageWidth = 640, kPageHeight = 905;
  static constexpr int kCoverWidth = 360, kCoverHeight = 480;

 private:
  struct Painter;
  std::optional<std::string> draw(const std::string& path);

  const Catalogue& mCatalogue;
  std::mutex mCacheMutex;
  std::map<std::string, std::shared_ptr<const std::string>> mCache;
  std::mutex mDrawMutex;  // held while drawing; guards the painter
  std::unique_ptr<Painter> mPainter;
};

}  // namespace demo
