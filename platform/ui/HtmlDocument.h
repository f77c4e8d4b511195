#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

namespace ui {

class Canvas;

// A parsed HTML page laid out and drawn by litehtml in points (one CSS pixel
// is one point), with text in the shipped font. It never fetches anything and
// never runs scripts: pictures are asked for through imageUrls() and handed
// in with setImage() by whoever owns the page (the web view).
class HtmlDocument {
 public:
  struct Options {
    // Relative addresses resolve against it (a <base href> in the page replaces it).
    std::string baseUrl;
    // Pages may keep a picture's address in another attribute than src (for a
    // script to copy over); with this set, that attribute stands in for a missing src.
    std::string imageSourceAttribute;
  };

  enum class ImageState { Unknown, Pending, Loaded, Failed };

  // What a failed picture takes when the page gives it no size.
  static constexpr Size kFallbackImageSize{120, 90};

  explicit HtmlDocument(const std::string& html, Options options = {});
  ~HtmlDocument();
  HtmlDocument(const HtmlDocument&) = delete;
  HtmlDocument& operator=(const HtmlDocument&) = delete;

  // Lays the page out `width` points wide (`viewportHeight` for media queries);
  // returns the height it takes.
  double layout(double width, double viewportHeight = 0);
  double width() const;
  double height() const;

  const std::string& title() const;
  const std::string& baseUrl() const;
  // `reference` made absolute against the base.
  std::string resolveUrl(const std::string& reference) const;

  // Absolute addresses of the pictures the page uses, in the order first met.
  std::vector<std::string> imageUrls() const;
  ImageState imageState(const std::string& url) const;
  // A picture arrived (null: it failed and shows the fallback box). Lay out
  // again to see its effect on the height.
  void setImage(const std::string& url, ImagePtr image);

  // The page with its top left at `origin`; only what meets `clip` (in the same coordinates).
  void draw(Canvas& canvas, Point origin, const Rect& clip) const;

  // The absolute address of the link under `point` (page coordinates), empty when there is none.
  std::string linkAt(Point point);

 private:
  class Container;
  std::unique_ptr<Container> container_;
};

}  // namespace ui
