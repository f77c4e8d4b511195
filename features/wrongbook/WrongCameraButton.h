#pragma once

#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

// The round picture buttons of the wrong-question camera and its crop
// screen: a named image (or background image) with its highlighted one.
inline std::shared_ptr<ui::Button> wrongCameraButton(const ui::Rect& frame, const char* normal,
                                                     const char* highlighted, bool background) {
  auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom, frame);
  if (background) {
    button->setBackgroundImage(ui::Image::named(normal));
    button->setBackgroundImage(ui::Image::named(highlighted), ui::ControlState::Highlighted);
  } else {
    button->setImage(ui::Image::named(normal));
    button->setImage(ui::Image::named(highlighted), ui::ControlState::Highlighted);
  }
  return button;
}
