#pragma once

#include <array>
#include <limits>

#include "platform/ui/Geometry.h"
#include "platform/ui/GestureRecognizer.h"

// The rules of a resizable crop box over a zoomable photo, shared by the
// platform's crop view and the crop screens built on the same behaviour.
namespace ui {

// Where a touch grips the crop box; same numbers as the screens use.
enum class CropEdge { None = 0, TopLeft, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left };

namespace crop {

inline constexpr double kMinimumBoxSide = 30;
inline constexpr double kEdgeGrip = 22;
inline constexpr double kCornerReach = 32;
inline constexpr double kFirstBoxWidth = 60;
inline constexpr double kEpsilon = static_cast<double>(std::numeric_limits<float>::epsilon());

// Zoom limits of a photo of `image` points in a scroll view of `scroll`
// points: the minimum fits the whole photo, the maximum fills the view and is
// at least three times the minimum; "rotated" for a photo turned a quarter.
struct ZoomLimits {
  double baseMin = 1, baseMax = 1, rotatedMin = 1, rotatedMax = 1;
};
ZoomLimits fitZoomLimits(Size scroll, Size image);

// The first box: 60 wide, `displayedHeight` / 2 high, centred in the scroll view's frame.
Rect firstBox(const Rect& scrollFrame, double displayedHeight);

// A box drag may start within kEdgeGrip of the box's edge, inside or out.
bool gripsEdge(const Rect& box, Point p);
// The edge or corner a point grips (kCornerReach around the box); corners
// win over sides, top and bottom over left and right, left over right.
CropEdge edgeForPoint(const Rect& box, Point p);

// The box a drag proposes: `origin` the box and `from` the touch when the
// drag began, `current` the box now, `to` the touch now, `bounds` the scroll
// view's frame. Moves are rounded up in single precision; the box stays at
// least 30 x 30 and within `bounds`; at the smallest size the far edge stays.
Rect draggedBox(CropEdge edge, const Rect& origin, const Rect& current, Point from, Point to, const Rect& bounds);

// Where the finger of a box drag went down, in `view`: a pan reports only
// once it has moved a little, so its first location is already off.
Point panStartPoint(GestureRecognizer& pan, const View* view);

// Whether a proposed box is ignored: the same box, or a side below the float epsilon.
bool refusesBox(const Rect& current, const Rect& proposed);

// The four dimming frames around `box` in a view of `size`: top, left, right, bottom.
std::array<Rect, 4> coverFrames(const Rect& box, Size size);

// The content inset that lets every photo edge reach the matching box edge
// when the box sits in the middle of a scroll view of `scroll` points.
EdgeInsets contentInsetForBox(Size scroll, const Rect& box);

}  // namespace crop
}  // namespace ui
