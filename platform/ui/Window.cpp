#include "platform/ui/Window.h"

#include "platform/ui/GestureRecognizerRouting.h"

namespace ui {

Window::Window() : router_(std::make_shared<detail::TouchRouter>(*this)) {}

Window::Window(const Rect& frame) : View(frame), router_(std::make_shared<detail::TouchRouter>(*this)) {}

Window::~Window() = default;

// The window and its router stay alive while an action takes the window down.

void Window::sendTouch(TouchPhase phase, Point location, int touchId) {
  auto keep = shared_from_this();
  auto router = router_;
  router->send(phase, {TouchPoint{touchId, location}});
}

void Window::sendTouches(TouchPhase phase, const std::vector<TouchPoint>& touches) {
  auto keep = shared_from_this();
  auto router = router_;
  router->send(phase, touches);
}

void Window::cancelAllTouches() {
  auto keep = shared_from_this();
  auto router = router_;
  router->cancelAll();
}

TouchSet Window::activeTouches() const { return router_->activeTouches(); }

}  // namespace ui
