/*
 * Places a button's picture and title independently, each in the whole bounds less its own insets,
 * and filters highlight changes.
 */
#include "app/views/RVX_Button.h"

namespace {

// A 100 x 80 button with a top inset of 50 and no others gives {0, 50, 100, 30}.
ui::Rect insetFromSize(const ui::Rect& bounds, const ui::EdgeInsets& insets) {
  return {insets.left, insets.top, bounds.width() - insets.left - insets.right,
          bounds.height() - insets.top - insets.bottom};
}

}  // namespace

RVX_Button::RVX_Button(const ui::Rect& frame) : Button(ui::ButtonType::Custom, frame) {
  imageView()->setContentMode(ui::ContentMode::Center);
  titleLabel()->setTextAlignment(ui::TextAlignment::Center);
}

void RVX_Button::setHighlighted(bool highlighted) {
  if (!adjustsImageWhenHighlighted()) return;
  Button::setHighlighted(highlighted);
}

ui::Rect RVX_Button::imageRectForContentRect(const ui::Rect&) const {
  return insetFromSize(bounds(), imageEdgeInsets());
}

ui::Rect RVX_Button::titleRectForContentRect(const ui::Rect&) const {
  return insetFromSize(bounds(), titleEdgeInsets());
}
