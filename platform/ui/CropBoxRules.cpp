#include "platform/ui/CropBoxRules.h"

#include <algorithm>
#include <cmath>

namespace ui::crop {

namespace {

// Rounded up in single precision, as the box drag has always measured.
double ceilFloat(double value) { return static_cast<double>(std::ceil(static_cast<float>(value))); }

Rect grown(const Rect& r, double by) { return {r.x() - by, r.y() - by, r.width() + 2 * by, r.height() + 2 * by}; }

}  // namespace

ZoomLimits fitZoomLimits(Size s, Size i) {
  ZoomLimits z;
  z.baseMin = std::min(s.width / i.width, s.height / i.height);
  z.baseMax = std::max({s.width / i.width, s.height / i.height, 3 * z.baseMin});
  z.rotatedMin = std::min(s.width / i.height, s.height / i.width);
  z.rotatedMax = std::max({s.width / i.height, s.height / i.width, 3 * z.rotatedMin});
  return z;
}

Rect firstBox(const Rect& f, double displayedHeight) {
  const double h = displayedHeight * 0.5;
  return {(f.width() - kFirstBoxWidth) / 2, (f.height() - h) / 2, kFirstBoxWidth, h};
}

bool gripsEdge(const Rect& box, Point p) {
  return grown(box, kEdgeGrip).contains(p) && !grown(box, -kEdgeGrip).contains(p);
}

CropEdge edgeForPoint(const Rect& box, Point p) {
  const Rect o = grown(box, kCornerReach);
  const double side = 2 * kCornerReach;
  const struct {
    Rect area;
    CropEdge edge;
  } areas[] = {
      {{o.minX(), o.minY(), side, side}, CropEdge::TopLeft},
      {{o.maxX() - side, o.minY(), side, side}, CropEdge::TopRight},
      {{o.minX(), o.maxY() - side, side, side}, CropEdge::BottomLeft},
      {{o.maxX() - side, o.maxY() - side, side, side}, CropEdge::BottomRight},
      {{o.minX(), o.minY(), o.width(), side}, CropEdge::Top},
      {{o.minX(), o.maxY() - side, o.width(), side}, CropEdge::Bottom},
      {{o.minX(), o.minY(), side, o.height()}, CropEdge::Left},
      {{o.maxX() - side, o.minY(), side, o.height()}, CropEdge::Right},
  };
  for (const auto& a : areas)
    if (a.area.contains(p)) return a.edge;
  return CropEdge::None;
}

Rect draggedBox(CropEdge edge, const Rect& o, const Rect& current, Point from, Point p, const Rect& f) {
  const double dx = ceilFloat(std::max(p.x, f.minX()) - from.x);
  const double dy = ceilFloat(std::max(p.y, f.minY()) - from.y);
  double x = current.x(), y = current.y(), w = current.width(), h = current.height();
  switch (edge) {
    case CropEdge::TopLeft:
      x = o.x() + dx, y = o.y() + dy, w = o.width() - dx, h = o.height() - dy;
      break;
    case CropEdge::Top:
      y = o.y() + dy, h = o.height() - dy;
      break;
    case CropEdge::TopRight:
      y = o.y() + dy, w = o.width() + dx, h = o.height() - dy;
      break;
    case CropEdge::Right:
      w = o.width() + dx;
      break;
    case CropEdge::BottomRight:
      w = o.width() + dx, h = o.height() + dy;
      break;
    case CropEdge::Bottom:
      h = o.height() + dy;
      break;
    case CropEdge::BottomLeft:
      x = o.x() + dx, w = o.width() - dx, h = o.height() + dy;
      break;
    case CropEdge::Left:
      x = o.x() + dx, w = o.width() - dx;
      break;
    case CropEdge::None:
      return current;
  }
  w = std::min(std::max(w, kMinimumBoxSide), f.width());
  h = std::min(std::max(h, kMinimumBoxSide), f.height());
  x = std::min(std::max(x, f.minX()), f.maxX() - kMinimumBoxSide);
  y = std::min(std::max(y, f.minY()), f.maxY() - kMinimumBoxSide);
  const bool leftSide = edge == CropEdge::TopLeft || edge == CropEdge::BottomLeft || edge == CropEdge::Left;
  const bool topSide = edge == CropEdge::TopLeft || edge == CropEdge::Top || edge == CropEdge::TopRight;
  if (leftSide && w <= kMinimumBoxSide + kEpsilon) x = o.maxX() - kMinimumBoxSide;
  if (topSide && h <= kMinimumBoxSide + kEpsilon) y = o.maxY() - kMinimumBoxSide;
  return {x, y, w, h};
}

Point panStartPoint(GestureRecognizer& recognizer, const View* view) {
  const Point p = recognizer.locationInView(view);
  const Point t = static_cast<PanGestureRecognizer&>(recognizer).translationInView(view);
  return {p.x - t.x, p.y - t.y};
}

bool refusesBox(const Rect& current, const Rect& proposed) {
  return proposed == current || proposed.width() < kEpsilon || proposed.height() < kEpsilon;
}

std::array<Rect, 4> coverFrames(const Rect& r, Size size) {
  return {Rect{0, 0, size.width, r.minY()}, Rect{0, r.minY(), r.minX(), r.height()},
          Rect{r.maxX(), r.minY(), size.width - r.maxX(), r.height()},
          Rect{0, r.maxY(), size.width, size.height - r.maxY()}};
}

EdgeInsets contentInsetForBox(Size s, const Rect& box) {
  const double v = (s.height - box.height()) / 2;
  const double h = (s.width - box.width()) / 2;
  return {v, h, v, h};
}

}  // namespace ui::crop
