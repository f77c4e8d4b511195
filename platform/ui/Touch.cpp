#include "platform/ui/Touch.h"

#include "platform/ui/Window.h"

namespace ui {

Point Touch::convert(Point windowPoint, const View* view) const {
  if (!view) return windowPoint;
  // A window that is gone leaves the top of the view's own tree, which is where it was.
  auto window = window_.lock();
  return view->convertPointFrom(windowPoint, window.get());
}

Point Touch::locationInView(const View* view) const { return convert(location_, view); }

Point Touch::previousLocationInView(const View* view) const { return convert(previous_, view); }

TouchSet Event::touchesForView(const View* view) const {
  TouchSet out;
  for (const auto& touch : all_) {
    if (touch->view().get() == view) out.push_back(touch);
  }
  return out;
}

}  // namespace ui
