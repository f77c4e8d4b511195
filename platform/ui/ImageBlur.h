#pragma once

#include <functional>

#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

// The image effect behind frosted panels: a blur of a radius in points, the
// colours' saturation changed by a factor, and a tint laid over. The same
// picture and options give the same pixels on every run, so pictures of the
// screens stay stable.
namespace ui {

struct BlurOptions {
  double radius = 0;                 // points; 0: no blur
  Color tint = Color::clear();       // laid over with its own alpha
  double saturationDeltaFactor = 1;  // 1: unchanged; 0: grey
};

// A new image of the same size and scale; null for a null image.
ImagePtr applyBlur(const ImagePtr& image, const BlurOptions& options);

// The same on the shared background queue; `done` runs on the main queue
// with the result.
void applyBlurInBackground(ImagePtr image, BlurOptions options, std::function<void(ImagePtr)> done);

}  // namespace ui
