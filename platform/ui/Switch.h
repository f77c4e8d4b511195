#pragma once

#include "platform/ui/Control.h"

namespace ui {

// An on/off switch of the platform's fixed size. A tap that lifts inside
// flips it and sends value-changed; setOn in code sends nothing. Dragging
// the knob is not followed: the lift decides, as a tap.
class Switch : public Control {
  UI_CLASS(Switch, Control)

 public:
  static constexpr Size kSize{51, 31};

  Switch() : Switch(Rect{}) {}
  // Keeps the origin; the size is always kSize.
  explicit Switch(const Rect& frame);

  bool isOn() const { return on_; }
  // The value changes at once; `animated` only concerns the drawing.
  void setOn(bool on, bool animated = false);
  // Whether the last change asked to be animated (for the renderer).
  bool lastChangeAnimated() const { return animated_; }

  // The track when on; the outline when off is the tint.
  const Color& onTintColor() const { return onTint_; }
  void setOnTintColor(const Color& color) { onTint_ = color; }
  const Color& thumbTintColor() const { return thumbTint_; }
  void setThumbTintColor(const Color& color) { thumbTint_ = color; }

  Size sizeThatFits(Size size) const override;

 protected:
  void endTracking(const Touch& touch, const Event& event) override;

 private:
  bool on_ = false;
  bool animated_ = false;
  Color onTint_ = Color::hex(0x4CD964);
  Color thumbTint_ = Color::white();
};

}  // namespace ui
