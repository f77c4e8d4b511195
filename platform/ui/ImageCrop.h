#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

namespace ui {

// The orientation that shows a picture turned `angle` degrees
// counterclockwise: 90 left, 180 down, 270 right, anything else up.
ImageOrientation orientationForAngle(int angle);

// The part of `image` inside `frame` (points of the image as shown, its own
// orientation applied), turned a further `angle` degrees counterclockwise
// (0, 90, 180 or 270; anything else is 0). The pixels are copied at the
// bitmap's own resolution and turned by quarter turns, never resampled: the
// result is upright, at the image's scale, frame x scale pixels large (the
// frame is rounded to whole pixels and cut to the image). Null when less than
// one pixel is left.
ImagePtr cropImage(const Image& image, const Rect& frame, int angle);

}  // namespace ui
