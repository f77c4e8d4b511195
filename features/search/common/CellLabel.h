#pragma once

#include <memory>

#include "platform/ui/Label.h"

// A label in the system font of `size` points and the given colour, the
// cells' texts before they are placed.
inline std::shared_ptr<ui::Label> label(double size, const ui::Color& colour) {
  auto l = std::make_shared<ui::Label>();
  l->setFont(ui::Font::systemFont(size));
  l->setTextColor(colour);
  return l;
}

// The small grey label of a cell's tags, its text centred.
inline std::shared_ptr<ui::Label> tagLabel() {
  auto l = label(11, ui::Color::rgb(148 / 255.0, 148 / 255.0, 148 / 255.0));
  l->setTextAlignment(ui::TextAlignment::Center);
  return l;
}
