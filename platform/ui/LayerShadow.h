#pragma once

#include <optional>

#include "platform/ui/Geometry.h"

namespace ui {

class View;

// A view's layer shadow: drawn under the view in the shape of its (rounded)
// bounds, moved by the offset and softened over the radius. The layer's
// rasterising settings are kept beside it; the renderer draws the same either way.
struct LayerShadow {
  Color color = Color::black();
  double opacity = 0;
  double radius = 3;
  Size offset{0, -3};
  bool shouldRasterize = false;
  double rasterizationScale = 1;
};

// Kept beside the view for as long as it lives; an opacity of 0 draws none.
void setLayerShadow(View& view, const LayerShadow& shadow);
// None when never set (or the view that had it has gone).
std::optional<LayerShadow> layerShadow(const View& view);

}  // namespace ui
