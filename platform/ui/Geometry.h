#pragma once

#include <cstdint>

// Points on the device screen (not pixels), and the transforms and colours views carry.
namespace ui {

struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  double width = 0;
  double height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct EdgeInsets {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
  friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

struct Rect {
  Point origin;
  Size size;

  Rect() = default;
  Rect(Point o, Size s) : origin(o), size(s) {}
  Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}

  double x() const { return origin.x; }
  double y() const { return origin.y; }
  double width() const { return size.width; }
  double height() const { return size.height; }
  // The min/max edges, right for rectangles given a negative size too.
  double minX() const;
  double minY() const;
  double maxX() const;
  double maxY() const;
  double midX() const { return (minX() + maxX()) / 2; }
  double midY() const { return (minY() + maxY()) / 2; }
  Point center() const { return {midX(), midY()}; }
  bool isEmpty() const { return size.width == 0 || size.height == 0; }

  // The left and top edges are inside, the right and bottom edges are not, so
  // rectangles laid edge to edge never both claim a point.
  bool contains(Point p) const;
  bool contains(const Rect& r) const;
  bool intersects(const Rect& r) const;
  // Empty (at the origin) when they do not overlap.
  Rect intersection(const Rect& r) const;
  Rect unionWith(const Rect& r) const;
  Rect inset(const EdgeInsets& insets) const;
  Rect inset(double dx, double dy) const;
  Rect offset(double dx, double dy) const;
  // The same rectangle with a non-negative size.
  Rect standardized() const;

  friend bool operator==(const Rect&, const Rect&) = default;
};

// Maps (x, y) to (a*x + c*y + tx, b*x + d*y + ty).
// The smallest upright rectangle holding the four corners of `rect` after
// each is mapped by `map` (a transform, or a conversion between views).
template <typename Map>
Rect boundingRectOfMappedCorners(const Rect& rect, Map map) {
  const Rect r = rect.standardized();
  const Point corners[] = {map(r.origin), map(Point{r.maxX(), r.minY()}), map(Point{r.minX(), r.maxY()}),
                           map(Point{r.maxX(), r.maxY()})};
  double x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
  for (const Point& p : corners) {
    x0 = p.x < x0 ? p.x : x0;
    x1 = p.x > x1 ? p.x : x1;
    y0 = p.y < y0 ? p.y : y0;
    y1 = p.y > y1 ? p.y : y1;
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

struct AffineTransform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static AffineTransform identity() { return {}; }
  static AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static AffineTransform scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  // Radians; positive turns x towards y (clockwise on a screen whose y points down).
  static AffineTransform rotation(double angle);

  bool isIdentity() const { return *this == AffineTransform{}; }
  // `this` first, then `other`.
  AffineTransform concat(const AffineTransform& other) const;
  // These apply the new step before `this`, as the platform's do.
  AffineTransform translate(double x, double y) const { return translation(x, y).concat(*this); }
  AffineTransform scale(double sx, double sy) const { return scaling(sx, sy).concat(*this); }
  AffineTransform rotate(double angle) const { return rotation(angle).concat(*this); }
  // A transform that cannot be inverted comes back unchanged.
  AffineTransform inverted() const;
  bool isInvertible() const { return a * d - b * c != 0; }

  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // Only the linear part: sizes have no position.
  Size apply(Size s) const { return {a * s.width + c * s.height, b * s.width + d * s.height}; }
  // The bounding box of the transformed rectangle.
  Rect apply(const Rect& r) const;

  friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

// Components in 0...1.
struct Color {
  double red = 0, green = 0, blue = 0, alpha = 0;

  static Color clear() { return {}; }
  static Color black() { return {0, 0, 0, 1}; }
  static Color white() { return {1, 1, 1, 1}; }
  static Color rgb(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
  // 0xRRGGBB, the way screens write their colours.
  static Color hex(std::uint32_t rgb, double a = 1);
  static Color gray(double white, double a = 1) { return {white, white, white, a}; }

  Color withAlpha(double a) const { return {red, green, blue, a}; }
  bool isClear() const { return alpha == 0; }

  friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace ui
