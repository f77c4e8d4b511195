#include "platform/ui/LayerShadow.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "platform/ui/View.h"

namespace ui {
namespace {

struct Entry {
  std::weak_ptr<const View> view;
  LayerShadow shadow;
};

// By view, main thread only. A weak reference tells a view that has gone
// from a new one at the same address.
std::unordered_map<const View*, Entry>& shadows() {
  static auto* all = new std::unordered_map<const View*, Entry>;
  return *all;
}

}  // namespace

void setLayerShadow(View& view, const LayerShadow& shadow) {
  LayerShadow kept = shadow;
  kept.opacity = std::isfinite(kept.opacity) ? std::clamp(kept.opacity, 0.0, 1.0) : 0;
  kept.radius = std::isfinite(kept.radius) && kept.radius > 0 ? kept.radius : 0;
  if (!(kept.rasterizationScale > 0)) kept.rasterizationScale = 1;
  auto& all = shadows();
  // Entries of views that have gone are dropped as new ones come.
  std::erase_if(all, [](const auto& item) { return item.second.view.expired(); });
  all[&view] = {view.weak_from_this(), kept};
  view.setNeedsDisplay();
}

std::optional<LayerShadow> layerShadow(const View& view) {
  auto& all = shadows();
  if (all.empty()) return std::nullopt;
  const auto it = all.find(&view);
  if (it == all.end()) return std::nullopt;
  if (it->second.view.lock().get() != &view) {
    all.erase(it);
    return std::nullopt;
  }
  return it->second.shadow;
}

}  // namespace ui
