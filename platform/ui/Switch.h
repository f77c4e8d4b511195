#pragma once

#include "platform/ui/Control.h"

namespace ui {

// An on/off switch of the platform's fixed size. A tap that lifts inside
// flips it and sends value-changed; setOn in code sends nothing. Dragging
// the knob is not followed: the lift decides, as a tap. Drawn as a rounded
// track, filled with the on tint when on and outlined in the tint when off,
// with the round knob at the right end when on and at the left when off;
// faded while disabled.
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
  void setOnTintColor(const Color& color);
  const Color& thumbTintColor() const { return thumbTint_; }
  void setThumbTintColor(const Color& color);

  // The knob's circle in the bounds, for the state it is in.
  Rect knobRect() const;
  Size sizeThatFits(Size size) const override;
  void drawContent(Canvas& canvas) const override;

 protected:
  void endTracking(const Touch& touch, const Event& event) override;

 private:
  bool on_ = false;
  bool animated_ = false;
  Color onTint_ = Color::hex(0x4CD964);
  Color thumbTint_ = Color::white();
};

}  // namespace ui
