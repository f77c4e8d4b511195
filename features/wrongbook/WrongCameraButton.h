#pragma once

#include <functional>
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

// One picture button of the bar below: its image pair and what a tap does.
struct WrongCameraBarButton {
  const char* normal;
  const char* highlighted;
  std::function<void()> action;
};

// The bottom bar both screens share, added to `view` of size w x h: the close
// button at the left, the round main button in the middle (its images as
// background) and a small one at the right, each acting on a tap.
inline void addWrongCameraBar(ui::View& view, double w, double h, std::function<void()> close,
                              const WrongCameraBarButton& middle, const WrongCameraBarButton& right) {
  const auto add = [&view](const std::shared_ptr<ui::Button>& button, std::function<void()> action) {
    button->addTarget([action = std::move(action)](ui::Control&) { action(); }, ui::ControlEvent::TouchUpInside);
    view.addSubview(button);
  };
  add(wrongCameraButton({17, h - 50, 33, 33}, "wrongcamera_close_b", "wrongcamera_close_w", false), std::move(close));
  add(wrongCameraButton({(w - 62) / 2, h - 66, 62, 62}, middle.normal, middle.highlighted, true), middle.action);
  add(wrongCameraButton({w - 50, h - 50, 33, 33}, right.normal, right.highlighted, false), right.action);
}
