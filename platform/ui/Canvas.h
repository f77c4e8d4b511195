#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextMeasurer.h"

using cairo_t = struct _cairo;
using cairo_surface_t = struct _cairo_surface;

namespace ui {

class View;

// An offscreen bitmap (cairo) drawn in points: `size` points at `scale`
// pixels a point, transparent to begin with. Views draw their content into it
// in their own bounds' coordinates (the renderer sets that up).
// Decodes `image` (an asset is decoded when first drawn) and converts its
// pixels for drawing, on a thread of its own, so that its first drawing finds
// them ready: a large picture a screen is about to show is made meanwhile.
// Returns at once; the drawing of an asset that comes first waits for the
// decoding under way (other pictures are converted again).
void prepareForDrawing(std::shared_ptr<const Image> image);

class Canvas {
 public:
  Canvas(Size size, double scale = 1);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  Size size() const { return size_; }
  double scale() const { return scale_; }
  int pixelWidth() const { return pixelWidth_; }
  int pixelHeight() const { return pixelHeight_; }

  // State: each save() needs its restore().
  void save();
  void restore();
  void translate(double dx, double dy);
  void concat(const AffineTransform& transform);
  // Draws what follows into a layer that is put down with `alpha` on endLayer().
  void beginLayer();
  // The same for drawing that stays inside `reach`: the layer holds only the
  // device pixels `reach` touches and one more on each side (a whole canvas
  // made and put down for each shadow or faded view costs more than the
  // rest of a frame), so pixels are as with beginLayer(). Drawing outside it is lost.
  void beginLayer(const Rect& reach);
  void endLayer(double alpha);

  void clipRect(const Rect& rect);
  void clipRoundedRect(const Rect& rect, double radius);
  void clipEllipse(const Rect& rect);

  void clear(const Color& color = Color::clear());
  void fillRect(const Rect& rect, const Color& color);
  void fillRoundedRect(const Rect& rect, double radius, const Color& color);
  void fillEllipse(const Rect& rect, const Color& color);
  // The stroke is centred on the outline.
  void strokeRect(const Rect& rect, const Color& color, double width);
  void strokeRoundedRect(const Rect& rect, double radius, const Color& color, double width);
  void strokeEllipse(const Rect& rect, const Color& color, double width);
  void strokeLine(Point from, Point to, const Color& color, double width);
  // Joined lines with round ends and corners (arrows, check marks).
  void strokePolyline(const std::vector<Point>& points, const Color& color, double width);
  void fillPolygon(const std::vector<Point>& points, const Color& color);
  // Radians, clockwise from the positive x axis (y points down); round ends.
  void strokeArc(Point center, double radius, double startAngle, double endAngle, const Color& color,
                 double width);

  // Stretched to `dest`; with cap insets the corners keep their size, the
  // edges stretch one way and the middle both (the caps shrink only when
  // `dest` is smaller than they are).
  void drawImage(const Image& image, const Rect& dest, double alpha = 1);
  // The part `source` (in the image's points) stretched to `dest`.
  void drawImagePart(const Image& image, const Rect& source, const Rect& dest, double alpha = 1);

  // Laid out text with its top left at `origin`; each line is placed by `alignment` within `width`.
  void drawText(const TextLayout& layout, Point origin, double width, TextAlignment alignment);
  // One line at `origin` (its top left), no wrapping.
  void drawText(const std::string& text, Point origin, const Font& font, const Color& color);

  // `view` and its subviews, with the view's bounds at the current origin.
  void drawView(const View& view);

  // A copy of the pixels as an image at the canvas's scale.
  ImagePtr makeImage() const;
  std::vector<std::uint8_t> encodePng(PngEffort effort = PngEffort::Small) const;
  std::vector<std::uint8_t> encodeJpeg(double quality) const;
  bool writePng(const std::filesystem::path& path) const;
  // The pixel at (x, y) in pixels from the top left, straight alpha; clear outside.
  Color pixelAt(int x, int y) const;
  // The pixel under a point (in the canvas's points, ignoring the current transform).
  Color colorAt(Point point) const {
    return pixelAt(static_cast<int>(point.x * scale_), static_cast<int>(point.y * scale_));
  }

  // The pixels as kept: premultiplied 32-bit ARGB in native byte order (SDL's
  // ARGB8888), `stride()` bytes a row. Valid until the next drawing call.
  const std::uint8_t* data() const;
  int stride() const;

  // For drawing this interface does not cover.
  cairo_t* cairo() const { return cr_; }

 private:
  void setColor(const Color& color);
  void roundedRectPath(const Rect& rect, double radius);

  Size size_;
  double scale_;
  int pixelWidth_;
  int pixelHeight_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  // For each layer begun and not ended: whether it saved a clip of its own.
  std::vector<bool> layerClips_;
};

}  // namespace ui
