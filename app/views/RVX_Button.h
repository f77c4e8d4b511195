#pragma once

#include "platform/ui/Button.h"

// A button whose picture and title are each placed by their own edge insets
// measured from the whole button (not from where the other one sits), so a
// screen can put a centred icon above its caption. It looks pressed only
// while adjustsImageWhenHighlighted is set. Main thread only.
class RVX_Button : public ui::Button {
  UI_CLASS(RVX_Button, Button)

 public:
  // The picture centred without scaling, the title centred.
  explicit RVX_Button(const ui::Rect& frame = {});

  void setHighlighted(bool highlighted) override;
  // Both ignore the content rectangle: the button's own size less the insets.
  ui::Rect imageRectForContentRect(const ui::Rect& contentRect) const override;
  ui::Rect titleRectForContentRect(const ui::Rect& contentRect) const override;
};
