#include "platform/ui/Canvas.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "platform/foundation/BackgroundQueue.h"
#include "platform/ui/Premultiply.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TextMeasurerPango.h"

namespace ui {

namespace {

int pixelsFor(double points, double scale) {
  return std::max(0, static_cast<int>(std::ceil(points * scale - 1e-6)));
}

using detail::premultiplied;

// Straight RGBA to cairo's premultiplied native-endian ARGB. Opaque pixels
// (most of a photo or a page) only change places. The pixels are written
// into a buffer of our own that nothing clears first, since every pixel is
// written; the surface frees it when it goes.
cairo_surface_t* surfaceFor(const fnd::Image& bitmap) {
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, bitmap.width);
  const std::size_t size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(std::max(bitmap.height, 0));
  auto* data = static_cast<unsigned char*>(std::malloc(std::max<std::size_t>(size, 1)));
  if (!data) return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height);
  bool opaque = true;
  for (int y = 0; y < bitmap.height; ++y) {
    auto* row =
        reinterpret_cast<std::uint32_t*>(static_cast<void*>(data + static_cast<std::ptrdiff_t>(y) * stride));
    const std::uint8_t* src =
        bitmap.rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap.width) * 4;
    bool rowOpaque = false;
    if constexpr (std::endian::native == std::endian::little) {
      // Read as a word a pixel is A B G R from the top: swapping R and B
      // gives the opaque form, in one pass the compiler vectorises, and the
      // row's alphas anded together say whether any needs premultiplying.
      std::uint32_t alphas = 0xFF000000u;
      for (int x = 0; x < bitmap.width; ++x) {
        std::uint32_t word;
        std::memcpy(&word, src + static_cast<std::ptrdiff_t>(x) * 4, 4);
        alphas &= word;
        row[x] = (word & 0xFF00FF00u) | ((word & 0xFFu) << 16) | ((word >> 16) & 0xFFu);
      }
      rowOpaque = (alphas & 0xFF000000u) == 0xFF000000u;
    }
    if (rowOpaque) continue;
    for (int x = 0; x < bitmap.width; ++x, src += 4) {
      const std::uint32_t a = src[3];
      if (a == 255) {
        row[x] = 0xFF000000u | (std::uint32_t{src[0]} << 16) | (std::uint32_t{src[1]} << 8) | src[2];
      } else {
        opaque = false;
        row[x] = (a << 24) | (premultiplied(src[0], a) << 16) | (premultiplied(src[1], a) << 8) |
                 premultiplied(src[2], a);
      }
    }
  }
  // The same pixels without their alpha when every one is opaque: drawn
  // over the canvas they are copied rather than blended.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      data, opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height, stride);
  static cairo_user_data_key_t ownedPixels;
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(surface, &ownedPixels, data, std::free) != CAIRO_STATUS_SUCCESS) {
    std::free(data);
    cairo_surface_destroy(surface);
    return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height);
  }
  return surface;
}

// A surface of its own over the pixels of a kept one, which it holds on to.
// Pictures are drawn on several threads, and a cairo surface is not to be
// drawn from by two at once (drawing takes and gives back references to its
// pixel image without atomics); the kept pixels are only ever read.
cairo_surface_t* viewOf(cairo_surface_t* kept) {
  cairo_surface_t* view = cairo_image_surface_create_for_data(
      cairo_image_surface_get_data(kept), cairo_image_surface_get_format(kept), cairo_image_surface_get_width(kept),
      cairo_image_surface_get_height(kept), cairo_image_surface_get_stride(kept));
  static cairo_user_data_key_t holds;
  const auto release = [](void* surface) { cairo_surface_destroy(static_cast<cairo_surface_t*>(surface)); };
  if (cairo_surface_status(view) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(view, &holds, cairo_surface_reference(kept), release) != CAIRO_STATUS_SUCCESS) {
    // Without a view (out of memory) the drawing does without the picture.
    if (cairo_surface_status(view) == CAIRO_STATUS_SUCCESS) cairo_surface_destroy(kept);
    cairo_surface_destroy(view);
    return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 0, 0);
  }
  return view;
}

// A surface of its own over an asset's drawable pixels, which it holds on
// to; nothing is copied or kept apart from the image.
cairo_surface_t* surfaceOver(const std::shared_ptr<const Image::DrawablePixels>& pixels) {
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      pixels->words.get(), pixels->opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, pixels->width, pixels->height,
      pixels->width * 4);
  static cairo_user_data_key_t holds;
  auto* held = new std::shared_ptr<const Image::DrawablePixels>(pixels);
  const auto release = [](void* p) { delete static_cast<std::shared_ptr<const Image::DrawablePixels>*>(p); };
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(surface, &holds, held, release) != CAIRO_STATUS_SUCCESS) {
    delete held;
    cairo_surface_destroy(surface);
    return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 0, 0);
  }
  return surface;
}

// Surfaces of recently drawn bitmaps: screens draw the same few images over
// and over. Bounded in bytes, since photos are large: the least recently drawn
// go first; one too large to keep is made for each draw. Pictures may be drawn
// on any thread (an image scaled or rounded away from the main one).
class SurfaceCache {
 public:
  static constexpr std::size_t kMaxBytes = 64u << 20;

  ~SurfaceCache() { clear(); }
  void clear() {
    std::lock_guard lock(mutex_);
    for (auto& entry : order_) cairo_surface_destroy(entry.surface);
    order_.clear();
    entries_.clear();
    bytes_ = 0;
  }
  // A new reference: the caller destroys it.
  cairo_surface_t* get(const std::shared_ptr<const fnd::Image>& bitmap, ImageOrientation orientation) {
    const Key key{bitmap.get(), orientation};
    {
      std::lock_guard lock(mutex_);
      auto it = entries_.find(key);
      if (it != entries_.end()) {
        if (it->second->owner.lock() == bitmap) {
          order_.splice(order_.begin(), order_, it->second);
          return viewOf(it->second->surface);
        }
        drop(it);  // another picture at the address of one that went
      }
    }
    cairo_surface_t* surface = orientation == ImageOrientation::Up
                                   ? surfaceFor(*bitmap)
                                   : surfaceFor(*orientBitmap(*bitmap, orientation));
    const std::size_t bytes = bitmap->rgba.size();
    if (bytes > kMaxBytes / 4) return surface;
    std::lock_guard lock(mutex_);
    if (auto it = entries_.find(key); it != entries_.end()) drop(it);  // made meanwhile on another thread
    // Surfaces of pictures that have gone can never be drawn again: their
    // memory goes back now, for the next picture to be made in.
    for (auto it = order_.begin(); it != order_.end();) {
      auto next = std::next(it);
      if (it->owner.expired()) drop(entries_.find(it->key));
      it = next;
    }
    while (!order_.empty() && bytes_ + bytes > kMaxBytes) drop(entries_.find(order_.back().key));
    order_.push_front({key, bitmap, surface, bytes});  // the cache's from now on: drawn through views only
    entries_[key] = order_.begin();
    bytes_ += bytes;
    return viewOf(surface);
  }

 private:
  using Key = std::pair<const fnd::Image*, ImageOrientation>;
  struct Entry {
    Key key;
    std::weak_ptr<const fnd::Image> owner;
    cairo_surface_t* surface;
    std::size_t bytes;
  };
  using Order = std::list<Entry>;

  void drop(std::map<Key, Order::iterator>::iterator it) {
    bytes_ -= it->second->bytes;
    cairo_surface_destroy(it->second->surface);
    order_.erase(it->second);
    entries_.erase(it);
  }

  std::mutex mutex_;
  Order order_;  // the most recently drawn first
  std::map<Key, Order::iterator> entries_;
  std::size_t bytes_ = 0;
};

SurfaceCache& surfaceCache() {
  static SurfaceCache cache;
  return cache;
}

// Parts of pictures as they were last drawn at a scale, a device pixel for a
// pixel: a cell's thumbnail shrunk from a larger picture is filtered once,
// not on every frame. Only parts that land on whole device pixels are kept,
// so a kept part copied in place gives the pixels the filter gives there.
class ScaledPartCache {
 public:
  static constexpr std::size_t kMaxBytes = 16u << 20;
  static constexpr std::size_t kMaxPartBytes = 1u << 20;
  // The part sampled over the device pixels its destination touches: the
  // destination's size in pixels and where it starts within its first pixel
  // (0 on whole pixels); the kept surface is `width` x `height` pixels.
  struct Key {
    const void* pixels;  // the bitmap or the drawable pixels sampled
    ImageOrientation orientation;
    std::array<double, 4> source;
    std::array<double, 4> placement;  // x and y within the first pixel, width, height
    int width, height;
    bool operator<(const Key& o) const {
      return std::tie(pixels, orientation, source, placement, width, height) <
             std::tie(o.pixels, o.orientation, o.source, o.placement, o.width, o.height);
    }
  };

  ~ScaledPartCache() {
    std::lock_guard lock(mutex_);
    clear();
  }
  // A new reference: the caller destroys it. Any thread may draw.
  cairo_surface_t* get(const Key& key, const std::shared_ptr<const void>& pixels, cairo_surface_t* part) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    if (it != entries_.end() && it->second.owner.lock() == pixels) return viewOf(it->second.surface);
    if (it != entries_.end()) {
      bytes_ -= it->second.bytes;
      cairo_surface_destroy(it->second.surface);
      entries_.erase(it);
    }
    const std::size_t bytes = static_cast<std::size_t>(key.width) * static_cast<std::size_t>(key.height) * 4;
    for (auto e = entries_.begin(); e != entries_.end();) {  // parts of pictures that have gone, as above
      if (!e->second.owner.expired()) {
        ++e;
        continue;
      }
      bytes_ -= e->second.bytes;
      cairo_surface_destroy(e->second.surface);
      e = entries_.erase(e);
    }
    if (bytes_ + bytes > kMaxBytes) clear();
    cairo_surface_t* scaled = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, key.width, key.height);
    cairo_t* cr = cairo_create(scaled);
    cairo_translate(cr, key.placement[0], key.placement[1]);
    cairo_scale(cr, key.placement[2] / key.source[2], key.placement[3] / key.source[3]);
    cairo_set_source_surface(cr, part, 0, 0);
    cairo_pattern_t* pattern = cairo_get_source(cr);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(scaled);  // its pixels final before any view reads them
    entries_[key] = {pixels, scaled, bytes};
    bytes_ += bytes;
    return viewOf(scaled);
  }

 private:
  struct Entry {
    std::weak_ptr<const void> owner;
    cairo_surface_t* surface;
    std::size_t bytes;
  };
  void clear() {
    for (auto& entry : entries_) cairo_surface_destroy(entry.second.surface);
    entries_.clear();
    bytes_ = 0;
  }

  std::mutex mutex_;
  std::map<Key, Entry> entries_;
  std::size_t bytes_ = 0;
};

ScaledPartCache& scaledPartCache() {
  static ScaledPartCache cache;
  return cache;
}

// The thread pictures are prepared on. Made after the caches, so that it is
// gone, its last task run, before they go at the process's end.
fnd::BackgroundQueue& preparingQueue() {
  surfaceCache();
  scaledPartCache();
  static fnd::BackgroundQueue queue;
  return queue;
}

bool onWholePixel(double v) { return std::abs(v - std::round(v)) < 1e-6; }

}  // namespace

Canvas::Canvas(Size size, double scale)
    : size_(size),
      scale_(scale > 0 ? scale : 1),
      pixelWidth_(pixelsFor(size.width, scale_)),
      pixelHeight_(pixelsFor(size.height, scale_)) {
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth_, pixelHeight_);
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
    // Too large for cairo (over 32767 pixels a side, or out of memory): an empty canvas that ignores drawing.
    cairo_surface_destroy(surface_);
    pixelWidth_ = pixelHeight_ = 0;
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 0, 0);
  }
  cr_ = cairo_create(surface_);
  cairo_scale(cr_, scale_, scale_);
}

Canvas::~Canvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

void Canvas::save() { cairo_save(cr_); }
void Canvas::restore() { cairo_restore(cr_); }
void Canvas::translate(double dx, double dy) { cairo_translate(cr_, dx, dy); }

void Canvas::concat(const AffineTransform& t) {
  if (!t.isInvertible()) return;  // would break the cairo context; callers skip such views
  cairo_matrix_t m;
  cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
  cairo_transform(cr_, &m);
}

void Canvas::beginLayer() {
  layerClips_.push_back(false);
  cairo_push_group(cr_);
}

void Canvas::beginLayer(const Rect& reach) {
  const Rect r = reach.standardized();
  double xs[4] = {r.minX(), r.maxX(), r.minX(), r.maxX()};
  double ys[4] = {r.minY(), r.minY(), r.maxY(), r.maxY()};
  for (int i = 0; i < 4; ++i) cairo_user_to_device(cr_, &xs[i], &ys[i]);
  // Whole device pixels: a clip along pixel edges covers each pixel inside
  // wholly, so nothing drawn there changes. cairo makes the group as large
  // as the clip.
  const double x0 = std::floor(*std::min_element(xs, xs + 4)) - 1;
  const double y0 = std::floor(*std::min_element(ys, ys + 4)) - 1;
  const double x1 = std::ceil(*std::max_element(xs, xs + 4)) + 1;
  const double y1 = std::ceil(*std::max_element(ys, ys + 4)) + 1;
  cairo_save(cr_);
  cairo_matrix_t m;
  cairo_get_matrix(cr_, &m);
  cairo_identity_matrix(cr_);
  cairo_rectangle(cr_, x0, y0, x1 - x0, y1 - y0);
  cairo_clip(cr_);
  cairo_set_matrix(cr_, &m);
  layerClips_.push_back(true);
  cairo_push_group(cr_);
}

void Canvas::endLayer(double alpha) {
  cairo_pop_group_to_source(cr_);
  cairo_paint_with_alpha(cr_, std::clamp(alpha, 0.0, 1.0));
  const bool clipped = !layerClips_.empty() && layerClips_.back();
  if (!layerClips_.empty()) layerClips_.pop_back();
  if (clipped) cairo_restore(cr_);
}

void Canvas::setColor(const Color& c) { cairo_set_source_rgba(cr_, c.red, c.green, c.blue, c.alpha); }

void Canvas::roundedRectPath(const Rect& rect, double radius) {
  const Rect r = rect.standardized();
  const double rad = std::min({radius, r.width() / 2, r.height() / 2});
  if (rad <= 0) {
    cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
    return;
  }
  const double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
  cairo_new_sub_path(cr_);
  cairo_arc(cr_, x1 - rad, y0 + rad, rad, -M_PI / 2, 0);
  cairo_arc(cr_, x1 - rad, y1 - rad, rad, 0, M_PI / 2);
  cairo_arc(cr_, x0 + rad, y1 - rad, rad, M_PI / 2, M_PI);
  cairo_arc(cr_, x0 + rad, y0 + rad, rad, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr_);
}

void Canvas::clipRect(const Rect& rect) {
  const Rect r = rect.standardized();
  cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
  cairo_clip(cr_);
}

void Canvas::clipRoundedRect(const Rect& rect, double radius) {
  roundedRectPath(rect, radius);
  cairo_clip(cr_);
}

void Canvas::clipEllipse(const Rect& rect) {
  const Rect r = rect.standardized();
  if (r.isEmpty()) {
    clipRect(r);
    return;
  }
  cairo_save(cr_);
  cairo_translate(cr_, r.midX(), r.midY());
  cairo_scale(cr_, r.width() / 2, r.height() / 2);
  cairo_new_path(cr_);
  cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr_);  // the path stays, in user space as drawn
  cairo_clip(cr_);
}

void Canvas::clear(const Color& color) {
  cairo_save(cr_);
  cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
  setColor(color);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

void Canvas::fillRect(const Rect& rect, const Color& color) {
  const Rect r = rect.standardized();
  cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
  setColor(color);
  cairo_fill(cr_);
}

void Canvas::fillRoundedRect(const Rect& rect, double radius, const Color& color) {
  roundedRectPath(rect, radius);
  setColor(color);
  cairo_fill(cr_);
}

void Canvas::fillEllipse(const Rect& rect, const Color& color) {
  cairo_save(cr_);
  clipEllipse(rect);
  setColor(color);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

void Canvas::strokeRect(const Rect& rect, const Color& color, double width) {
  strokeRoundedRect(rect, 0, color, width);
}

void Canvas::strokeRoundedRect(const Rect& rect, double radius, const Color& color, double width) {
  if (width <= 0) return;
  roundedRectPath(rect, radius);
  setColor(color);
  cairo_set_line_width(cr_, width);
  cairo_stroke(cr_);
}

void Canvas::strokeEllipse(const Rect& rect, const Color& color, double width) {
  const Rect r = rect.standardized();
  if (width <= 0 || r.isEmpty()) return;
  cairo_save(cr_);
  cairo_translate(cr_, r.midX(), r.midY());
  cairo_scale(cr_, r.width() / 2, r.height() / 2);
  cairo_new_path(cr_);
  cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr_);
  setColor(color);
  cairo_set_line_width(cr_, width);
  cairo_stroke(cr_);
}

void Canvas::strokeLine(Point from, Point to, const Color& color, double width) {
  if (width <= 0) return;
  cairo_move_to(cr_, from.x, from.y);
  cairo_line_to(cr_, to.x, to.y);
  setColor(color);
  cairo_set_line_width(cr_, width);
  cairo_stroke(cr_);
}

void Canvas::strokePolyline(const std::vector<Point>& points, const Color& color, double width) {
  if (points.size() < 2 || width <= 0) return;
  cairo_save(cr_);
  cairo_move_to(cr_, points[0].x, points[0].y);
  for (std::size_t i = 1; i < points.size(); ++i) cairo_line_to(cr_, points[i].x, points[i].y);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr_, width);
  setColor(color);
  cairo_stroke(cr_);
  cairo_restore(cr_);
}

void Canvas::fillPolygon(const std::vector<Point>& points, const Color& color) {
  if (points.size() < 3) return;
  cairo_move_to(cr_, points[0].x, points[0].y);
  for (std::size_t i = 1; i < points.size(); ++i) cairo_line_to(cr_, points[i].x, points[i].y);
  cairo_close_path(cr_);
  setColor(color);
  cairo_fill(cr_);
}

void Canvas::strokeArc(Point center, double radius, double startAngle, double endAngle, const Color& color,
                       double width) {
  if (radius <= 0 || width <= 0) return;
  cairo_save(cr_);
  cairo_new_path(cr_);
  cairo_arc(cr_, center.x, center.y, radius, startAngle, endAngle);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr_, width);
  setColor(color);
  cairo_stroke(cr_);
  cairo_restore(cr_);
}

void Canvas::drawImagePart(const Image& image, const Rect& source, const Rect& dest, double alpha) {
  const Rect s = source.standardized(), d = dest.standardized();
  if (s.isEmpty() || d.isEmpty() || alpha <= 0) return;
  cairo_save(cr_);
  cairo_rectangle(cr_, d.x(), d.y(), d.width(), d.height());
  cairo_clip(cr_);
  // A part wholly outside the canvas or the clip (a page of a scroller out
  // of sight) draws nothing: its pixels are neither converted nor decoded.
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  cairo_clip_extents(cr_, &x1, &y1, &x2, &y2);
  if (!(x2 > x1 && y2 > y1)) {
    cairo_restore(cr_);
    return;
  }
  // An asset shown upright is drawn from its drawable pixels; anything else
  // from its bitmap, converted once and kept.
  std::shared_ptr<const void> pixels;
  cairo_surface_t* surface = nullptr;
  if (image.orientation() == ImageOrientation::Up) {
    if (const auto& drawable = image.drawablePixels()) {
      surface = surfaceOver(drawable);
      pixels = drawable;
    }
  }
  if (!surface) {
    pixels = image.bitmap();
    surface = surfaceCache().get(image.bitmap(), image.orientation());
  }
  // Only the part's own pixels are sampled, so a stretched middle never picks
  // up the colour of the caps beside it.
  const double k = image.scale();
  const double shownWidth = cairo_image_surface_get_width(surface),
               shownHeight = cairo_image_surface_get_height(surface);
  const double sx = std::max(0.0, s.x() * k), sy = std::max(0.0, s.y() * k);
  const double sw = std::min(s.width() * k, shownWidth - sx), sh = std::min(s.height() * k, shownHeight - sy);
  if (sw <= 0 || sh <= 0) {
    cairo_surface_destroy(surface);
    cairo_restore(cr_);
    return;
  }
  // A part that is the whole picture samples the surface itself: cairo copies
  // a sub-surface into a new image for every padded paint.
  const bool whole = sx == 0 && sy == 0 && sw == shownWidth && sh == shownHeight;
  cairo_surface_t* part = whole ? surface : cairo_surface_create_for_rectangle(surface, sx, sy, sw, sh);
  if (!whole) cairo_surface_destroy(surface);  // the part holds its own reference
  cairo_matrix_t m;
  cairo_get_matrix(cr_, &m);
  if (m.xy == 0 && m.yx == 0 && m.xx > 0 && m.yy > 0) {
    // Where the part lands in device pixels.
    const double x = m.x0 + d.x() * m.xx, y = m.y0 + d.y() * m.yy, w = d.width() * m.xx, h = d.height() * m.yy;
    const bool scaled = std::abs(w - sw) > 1e-9 || std::abs(h - sh) > 1e-9;
    // A part off whole pixels is kept sampled over every pixel its
    // destination touches, edge pixels wholly: the clip to the destination
    // above then covers them as it covers the part drawn in place.
    const double left = onWholePixel(x) ? std::round(x) : std::floor(x);
    const double top = onWholePixel(y) ? std::round(y) : std::floor(y);
    const double right = onWholePixel(x + w) ? std::round(x + w) : std::ceil(x + w);
    const double bottom = onWholePixel(y + h) ? std::round(y + h) : std::ceil(y + h);
    if (scaled && (right - left) * (bottom - top) * 4 <= static_cast<double>(ScaledPartCache::kMaxPartBytes)) {
      const double fx = onWholePixel(x) ? 0 : x - left, fy = onWholePixel(y) ? 0 : y - top;
      const ScaledPartCache::Key key{pixels.get(),
                                     image.orientation(),
                                     {sx, sy, sw, sh},
                                     {fx, fy, onWholePixel(w) ? std::round(w) : w, onWholePixel(h) ? std::round(h) : h},
                                     static_cast<int>(right - left),
                                     static_cast<int>(bottom - top)};
      cairo_surface_t* kept = scaledPartCache().get(key, pixels, part);
      cairo_surface_destroy(part);
      cairo_save(cr_);
      cairo_identity_matrix(cr_);
      cairo_rectangle(cr_, left, top, key.width, key.height);
      cairo_clip(cr_);
      cairo_set_source_surface(cr_, kept, left, top);
      cairo_paint_with_alpha(cr_, std::min(alpha, 1.0));
      cairo_restore(cr_);
      cairo_surface_destroy(kept);
      cairo_restore(cr_);  // the clip to the destination above
      return;
    }
  }
  cairo_translate(cr_, d.x(), d.y());
  cairo_scale(cr_, d.width() / sw, d.height() / sh);
  cairo_set_source_surface(cr_, part, 0, 0);
  cairo_pattern_t* pattern = cairo_get_source(cr_);
  // Edge pixels repeat rather than fade into transparency at a stretched part's sides.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
  cairo_paint_with_alpha(cr_, std::min(alpha, 1.0));
  cairo_restore(cr_);
  cairo_surface_destroy(part);
}

void prepareForDrawing(std::shared_ptr<const Image> image) {
  if (!image) return;
  preparingQueue().post([image = std::move(image)] {
    if (image->orientation() == ImageOrientation::Up && image->drawablePixels()) return;
    cairo_surface_destroy(surfaceCache().get(image->bitmap(), image->orientation()));
  });
}

void Canvas::drawImage(const Image& image, const Rect& dest, double alpha) {
  const Size size = image.size();
  const Rect d = dest.standardized();
  if (!image.isResizable() || d.size == size) {
    drawImagePart(image, {{0, 0}, size}, d, alpha);
    return;
  }
  // Nine parts: the caps keep their size (shrunk in proportion when the
  // destination is smaller than both caps), the rest stretches.
  const EdgeInsets& caps = image.capInsets();
  auto bands = [](double capA, double capB, double full, double target) {
    const double caps2 = capA + capB;
    const double shrink = caps2 > target && caps2 > 0 ? target / caps2 : 1;
    const double a = std::min(capA, full), b = std::min(capB, full - a);
    std::array<std::pair<double, double>, 3> src{{{0, a}, {a, full - b}, {full - b, full}}};
    std::array<std::pair<double, double>, 3> dst{
        {{0, a * shrink}, {a * shrink, target - b * shrink}, {target - b * shrink, target}}};
    return std::pair{src, dst};
  };
  auto [sx, dx] = bands(caps.left, caps.right, size.width, d.width());
  auto [sy, dy] = bands(caps.top, caps.bottom, size.height, d.height());
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      const auto [sx0, sx1] = sx[static_cast<std::size_t>(col)];
      const auto [sy0, sy1] = sy[static_cast<std::size_t>(row)];
      const auto [dx0, dx1] = dx[static_cast<std::size_t>(col)];
      const auto [dy0, dy1] = dy[static_cast<std::size_t>(row)];
      if (sx1 <= sx0 || sy1 <= sy0 || dx1 <= dx0 || dy1 <= dy0) continue;
      drawImagePart(image, {sx0, sy0, sx1 - sx0, sy1 - sy0}, {d.x() + dx0, d.y() + dy0, dx1 - dx0, dy1 - dy0},
                    alpha);
    }
  }
}

void Canvas::drawText(const TextLayout& layout, Point origin, double width, TextAlignment alignment) {
  if (layout.lines.empty()) return;
  // Segments come shaped as they were measured (the thread keeps what it
  // shaped last), unhinted at one unit a point, so they draw the same at any
  // scale or transform.
  for (const TextLine& line : layout.lines) {
    double x = origin.x;
    if (alignment == TextAlignment::Center) x += (width - line.width) / 2;
    if (alignment == TextAlignment::Right) x += width - line.width;
    const double top = origin.y + line.y;
    const double baseline = top + line.ascent;
    for (const TextSegment& seg : line.segments) {
      if (!seg.backgroundColor.isClear())
        fillRect({x + seg.x, top, seg.width, line.height}, seg.backgroundColor);
      setColor(seg.color);
      cairo_move_to(cr_, x + seg.x, baseline);
      detail::drawShapedText(cr_, seg.text, seg.font);
      cairo_new_path(cr_);
      if (seg.underline != UnderlineStyle::None) {
        const double size = seg.font.pointSize();
        const double thickness = std::max(size / 16, 1 / scale_);
        const double y = baseline + size * 0.1;
        fillRect({x + seg.x, y, seg.width, thickness}, seg.underlineColor);
        if (seg.underline == UnderlineStyle::Double)
          fillRect({x + seg.x, y + 2 * thickness, seg.width, thickness}, seg.underlineColor);
      }
    }
  }
}

void Canvas::drawText(const std::string& text, Point origin, const Font& font, const Color& color) {
  TextLayoutOptions options;
  options.font = font;
  options.color = color;
  drawText(layoutText(text, options), origin, 0, TextAlignment::Left);
}

void Canvas::drawView(const View& view) { Renderer::draw(view, *this); }

ImagePtr Canvas::makeImage() const {
  if (pixelWidth_ <= 0 || pixelHeight_ <= 0) return nullptr;
  cairo_surface_flush(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(pixelWidth_) *
                                 static_cast<std::size_t>(pixelHeight_) * 4);
  for (int y = 0; y < pixelHeight_; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(
        static_cast<const void*>(data + static_cast<std::ptrdiff_t>(y) * stride));
    std::uint8_t* out = rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(pixelWidth_) * 4;
    if constexpr (std::endian::native == std::endian::little) {
      // An opaque row only swaps R and B of each word (see surfaceFor).
      std::uint32_t alphas = 0xFF000000u;
      for (int x = 0; x < pixelWidth_; ++x) {
        const std::uint32_t p = row[x];
        alphas &= p;
        const std::uint32_t word = (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
        std::memcpy(out + static_cast<std::ptrdiff_t>(x) * 4, &word, 4);
      }
      if ((alphas & 0xFF000000u) == 0xFF000000u) continue;
    }
    for (int x = 0; x < pixelWidth_; ++x, out += 4) {
      const std::uint32_t p = row[x];
      const std::uint32_t a = p >> 24;
      if (a == 255) {  // most pixels: nothing to divide
        out[0] = static_cast<std::uint8_t>(p >> 16);
        out[1] = static_cast<std::uint8_t>(p >> 8);
        out[2] = static_cast<std::uint8_t>(p);
        out[3] = 255;
        continue;
      }
      auto un = [a](std::uint32_t c) {
        return static_cast<std::uint8_t>(a ? std::min<std::uint32_t>(255, (c * 255 + a / 2) / a) : 0);
      };
      out[0] = un((p >> 16) & 0xFF);
      out[1] = un((p >> 8) & 0xFF);
      out[2] = un(p & 0xFF);
      out[3] = static_cast<std::uint8_t>(a);
    }
  }
  return Image::fromPixels(pixelWidth_, pixelHeight_, std::move(rgba), scale_);
}

std::vector<std::uint8_t> Canvas::encodePng(PngEffort effort) const {
  if (pixelWidth_ <= 0 || pixelHeight_ <= 0) return {};
  cairo_surface_flush(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  // An opaque canvas (a window's frame, say) is the same premultiplied or
  // not, and its words are B, G, R, A in memory on a little-endian machine:
  // its rows are encoded as they stand, with no copy.
  bool opaque = std::endian::native == std::endian::little;
  for (int y = 0; opaque && y < pixelHeight_; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(
        static_cast<const void*>(data + static_cast<std::ptrdiff_t>(y) * stride));
    std::uint32_t all = 0xFF000000u;
    for (int x = 0; x < pixelWidth_; ++x) all &= row[x];
    opaque = all == 0xFF000000u;
  }
  if (opaque) return encodePngRows(data, pixelWidth_, pixelHeight_, stride, true, effort);
  auto image = makeImage();
  return image ? ui::encodePng(*image, effort) : std::vector<std::uint8_t>{};
}

std::vector<std::uint8_t> Canvas::encodeJpeg(double quality) const {
  auto image = makeImage();
  return image ? ui::encodeJpeg(*image, quality) : std::vector<std::uint8_t>{};
}

bool Canvas::writePng(const std::filesystem::path& path) const { return writeFile(path, encodePng()); }

const std::uint8_t* Canvas::data() const {
  cairo_surface_flush(surface_);
  return cairo_image_surface_get_data(surface_);
}

int Canvas::stride() const { return cairo_image_surface_get_stride(surface_); }

Color Canvas::pixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= pixelWidth_ || y >= pixelHeight_) return Color::clear();
  cairo_surface_flush(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  const std::uint32_t p = reinterpret_cast<const std::uint32_t*>(
      static_cast<const void*>(data + static_cast<std::ptrdiff_t>(y) * stride))[x];
  const double a = (p >> 24) / 255.0;
  if (a == 0) return Color::clear();
  return {((p >> 16) & 0xFF) / 255.0 / a, ((p >> 8) & 0xFF) / 255.0 / a, (p & 0xFF) / 255.0 / a, a};
}

}  // namespace ui
