#include "platform/ui/Geometry.h"

#include <algorithm>
#include <cmath>

namespace ui {

double Rect::minX() const { return std::min(origin.x, origin.x + size.width); }
double Rect::minY() const { return std::min(origin.y, origin.y + size.height); }
double Rect::maxX() const { return std::max(origin.x, origin.x + size.width); }
double Rect::maxY() const { return std::max(origin.y, origin.y + size.height); }

bool Rect::contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }

bool Rect::contains(const Rect& r) const {
  return r.minX() >= minX() && r.maxX() <= maxX() && r.minY() >= minY() && r.maxY() <= maxY();
}

bool Rect::intersects(const Rect& r) const { return !intersection(r).isEmpty(); }

Rect Rect::intersection(const Rect& r) const {
  double x0 = std::max(minX(), r.minX());
  double y0 = std::max(minY(), r.minY());
  double x1 = std::min(maxX(), r.maxX());
  double y1 = std::min(maxY(), r.maxY());
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::unionWith(const Rect& r) const {
  if (isEmpty()) return r.standardized();
  if (r.isEmpty()) return standardized();
  double x0 = std::min(minX(), r.minX());
  double y0 = std::min(minY(), r.minY());
  return {x0, y0, std::max(maxX(), r.maxX()) - x0, std::max(maxY(), r.maxY()) - y0};
}

Rect Rect::inset(const EdgeInsets& in) const {
  return {origin.x + in.left, origin.y + in.top, size.width - in.left - in.right,
          size.height - in.top - in.bottom};
}

Rect Rect::inset(double dx, double dy) const {
  return {origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy};
}

Rect Rect::offset(double dx, double dy) const {
  return {origin.x + dx, origin.y + dy, size.width, size.height};
}

Rect Rect::standardized() const { return {minX(), minY(), maxX() - minX(), maxY() - minY()}; }

AffineTransform AffineTransform::rotation(double angle) {
  double s = std::sin(angle);
  double c = std::cos(angle);
  // Snap the quarter turns so that a view turned by 90 degrees keeps whole-point frames.
  auto snap = [](double v) { return std::abs(v) < 1e-12 ? 0.0 : v; };
  return {snap(c), snap(s), snap(-s), snap(c), 0, 0};
}

AffineTransform AffineTransform::concat(const AffineTransform& o) const {
  return {a * o.a + b * o.c, a * o.b + b * o.d,          c * o.a + d * o.c,
          c * o.b + d * o.d, tx * o.a + ty * o.c + o.tx, tx * o.b + ty * o.d + o.ty};
}

AffineTransform AffineTransform::inverted() const {
  double det = a * d - b * c;
  if (det == 0) return *this;
  return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
}

Rect AffineTransform::apply(const Rect& r) const {
  return boundingRectOfMappedCorners(r, [this](Point p) { return apply(p); });
}

Color Color::hex(std::uint32_t rgb, double a) {
  return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, a};
}

}  // namespace ui
