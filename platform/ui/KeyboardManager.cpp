#include "platform/ui/KeyboardManager.h"

#include <algorithm>

#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Touch.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui {

std::shared_ptr<KeyboardManager> KeyboardManager::create() {
  return std::shared_ptr<KeyboardManager>(new KeyboardManager());
}

KeyboardManager& KeyboardManager::shared() {
  static std::shared_ptr<KeyboardManager> manager = create();
  return *manager;
}

void KeyboardManager::setEnable(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Keyboard& keyboard = Keyboard::shared();
  if (enabled) {
    listener_ = keyboard.addListener([this](bool shown) { keyboardChanged(shown); });
    if (keyboard.isVisible()) keyboardChanged(true);
  } else {
    keyboard.removeListener(listener_);
    listener_ = 0;
    detachTap();
    slideBack();
  }
}

void KeyboardManager::reset() {
  setEnable(false);
  autoToolbar_ = true;
  resignOnTouchOutside_ = false;
  distance_ = 10;
  disabledClasses_.clear();
  moved_.reset();
  shift_ = 0;
}

bool KeyboardManager::isEnabledFor(const ViewController* controller) const {
  if (!enabled_) return false;
  std::shared_ptr<ViewController> top;
  if (!controller) {
    top = Application::shared().topViewController();
    controller = top.get();
  }
  if (!controller) return true;
  for (const auto& name : disabledClasses_) {
    if (controller->isKindOf(name)) return false;
  }
  return true;
}

void KeyboardManager::keyboardChanged(bool shown) {
  auto window = Keyboard::shared().window();
  if (!shown || !window) {
    detachTap();
    slideBack();
    return;
  }
  slideForInput();
  if (tap_ && tap_->view() == window) return;
  detachTap();
  tap_ = std::make_shared<TapGestureRecognizer>([this](GestureRecognizer& r) { tapped(r); });
  tap_->setCancelsTouchesInView(false);
  tap_->setDelaysTouchesEnded(false);
  tap_->setDelegate(shared_from_this());
  window->addGestureRecognizer(tap_);
}

void KeyboardManager::detachTap() {
  if (!tap_) return;
  if (auto view = tap_->view()) view->removeGestureRecognizer(tap_);
  tap_.reset();
}

bool KeyboardManager::gestureRecognizerShouldReceiveTouch(GestureRecognizer& recognizer, const Touch& touch) {
  (void)recognizer;
  if (!resignOnTouchOutside_ || !isEnabledFor(nullptr)) return false;
  auto input = std::dynamic_pointer_cast<View>(Keyboard::shared().input());
  auto touched = touch.view();
  if (!input || !touched) return false;
  // Keys are not outside the input: typing goes on.
  if (Keyboard::shared().isPartOfKeyboard(*touched)) return false;
  // Inside the input: the input moves its cursor.
  return !(touched.get() == input.get() || touched->isDescendantOf(*input));
}

void KeyboardManager::tapped(GestureRecognizer& recognizer) {
  if (recognizer.state() != GestureRecognizer::State::Recognized) return;
  if (!resignOnTouchOutside_ || !isEnabledFor(nullptr)) return;
  if (auto input = Keyboard::shared().input()) input->resignFirstResponder();
}

void KeyboardManager::slideForInput() {
  Keyboard& keyboard = Keyboard::shared();
  auto window = keyboard.window();
  auto input = std::dynamic_pointer_cast<View>(keyboard.input());
  if (!window || !input || !isEnabledFor(nullptr)) {
    slideBack();
    return;
  }
  auto root = Application::shared().rootViewController(*window);
  auto view = root ? root->view() : nullptr;
  if (!view || !input->isDescendantOf(*view)) return;
  if (moved_.lock() != view) {
    slideBack();
    moved_ = view;
    restingCenter_ = view->center();
    shift_ = 0;
  }
  // The input's bottom as it is now, with any shift already made.
  double bottom = input->convertRect(input->bounds(), nullptr).maxY();
  double shift = std::clamp(shift_ + bottom + distance_ - keyboard.frame().y(), 0.0, Keyboard::kHeight);
  if (shift == shift_) return;
  shift_ = shift;
  Point to{restingCenter_.x, restingCenter_.y - shift};
  animate(Keyboard::kAnimationDuration, [&] { view->setCenter(to); });
}

void KeyboardManager::slideBack() {
  auto view = moved_.lock();
  moved_.reset();
  if (!view || shift_ == 0) return;
  shift_ = 0;
  Point to = restingCenter_;
  animate(Keyboard::kAnimationDuration, [&] { view->setCenter(to); });
}

}  // namespace ui
