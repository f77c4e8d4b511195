#include "platform/ui/Switch.h"

namespace ui {

Switch::Switch(const Rect& frame) : Control(Rect{frame.origin, kSize}) { setTintColor(Color::hex(0xE5E5E5)); }

void Switch::setOn(bool on, bool animated) {
  animated_ = animated;
  on_ = on;
}

Size Switch::sizeThatFits(Size) const { return kSize; }

void Switch::endTracking(const Touch&, const Event&) {
  if (!isTouchInside()) return;
  setOn(!on_, true);
  sendActions(ControlEvent::ValueChanged);
}

}  // namespace ui
