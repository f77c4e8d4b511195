#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

// The crop screens' image routines: cut a rectangle given in the photo's
// points out of the photo and turn it counterclockwise by quarter turns into
// an upright picture. The cut keeps the photo's own pixels (no redraw at the
// screen's scale), so a photo cut whole and turned keeps every pixel.
namespace ImageCropRoutines {

// `imageWithCropFrame:angle:`: the boxed region turned `angle` degrees
// counterclockwise (0, 90, 180, 270; anything else 0); null when nothing is left.
ui::ImagePtr imageWithCropFrame(const ui::Image& image, const ui::Rect& frame, int angle);
// `imageWithCropFrame:`: the same, not turned.
ui::ImagePtr imageWithCropFrame(const ui::Image& image, const ui::Rect& frame);
// 90 left, 180 down, 270 right, anything else up.
ui::ImageOrientation orientationWithAngle(int angle);
// The image upright, its pixels turned without resampling (the image itself when already up).
ui::ImagePtr fixedRotation(const ui::Image& image);

}  // namespace ImageCropRoutines
