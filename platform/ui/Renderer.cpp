#include "platform/ui/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include <cairo.h>

#include "platform/foundation/Calendar.h"
#include "platform/foundation/MainQueue.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/LayerShadow.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

Renderer::WindowHook& statusBarHook() {
  static Renderer::WindowHook hook;
  return hook;
}

// One drawing pass: the moment its animations are drawn at.
struct Pass {
  fnd::TimePoint now;
};

// Draws `view` in its own coordinates, which the caller has set up, with the values `shown`.
void drawInOwnSpace(const View& view, const ViewState& shown, Canvas& canvas, const Pass& pass);

// Draws `view` in its superview's coordinates.
void drawPlaced(const View& view, Canvas& canvas, const Pass& pass) {
  if (view.isHidden()) return;
  const ViewState shown = presentationState(view, pass.now);
  if (shown.alpha <= 0 || !shown.transform.isInvertible()) return;
  const Rect& b = shown.bounds;
  canvas.save();
  // own -> super: center + transform(p - middle of bounds)
  canvas.translate(shown.center.x, shown.center.y);
  canvas.concat(shown.transform);
  canvas.translate(-b.midX(), -b.midY());
  drawInOwnSpace(view, shown, canvas, pass);
  canvas.restore();
}

// Where the view's shadow can draw: its rings stay within the blur radius
// around the offset shape. Nothing for a view without a shadow.
std::optional<Rect> shadowReach(const View& view, const Rect& b) {
  const auto shadow = layerShadow(view);
  if (!shadow || shadow->opacity <= 0 || shadow->color.isClear()) return std::nullopt;
  const double blur = std::abs(shadow->radius);
  return b.offset(shadow->offset.width, shadow->offset.height).inset(-blur, -blur);
}

// The shadow of the view's rounded bounds: rings from the radius outside the
// shape to the radius inside it, added up so the middle is whole and the edge
// fades evenly, then laid down at the shadow's opacity.
void drawShadow(const View& view, const Rect& b, Canvas& canvas) {
  const auto shadow = layerShadow(view);
  if (!shadow || shadow->opacity <= 0 || shadow->color.isClear()) return;
  const double opacity = shadow->opacity;
  const Rect shape = b.offset(shadow->offset.width, shadow->offset.height);
  const double blur = shadow->radius;
  const int steps = blur > 0 ? 8 : 1;
  Color ring = shadow->color;
  ring.alpha /= steps;
  canvas.beginLayer(*shadowReach(view, b));
  cairo_set_operator(canvas.cairo(), CAIRO_OPERATOR_ADD);
  for (int i = 0; i < steps; ++i) {
    const double grow = blur * (1 - (2.0 * i + 1) / steps);
    const Rect rect = shape.inset(-grow, -grow);
    if (rect.width() <= 0 || rect.height() <= 0) continue;
    const double corner = std::max(0.0, view.cornerRadius() + grow);
    if (corner > 0) {
      canvas.fillRoundedRect(rect, corner, ring);
    } else {
      canvas.fillRect(rect, ring);
    }
  }
  cairo_set_operator(canvas.cairo(), CAIRO_OPERATOR_OVER);
  canvas.endLayer(opacity);
}

void drawInOwnSpace(const View& view, const ViewState& shown, Canvas& canvas, const Pass& pass) {
  const Rect& b = shown.bounds;
  const double radius = view.cornerRadius();
  const bool layered = shown.alpha < 1;
  if (layered) {
    // A view that clips draws within its bounds and its shadow; one that
    // does not may draw anywhere through its subviews.
    if (view.clipsToBounds()) {
      const auto shadow = shadowReach(view, b);
      canvas.beginLayer(shadow ? b.unionWith(*shadow) : b);
    } else {
      canvas.beginLayer();
    }
  }
  drawShadow(view, b, canvas);
  // The background takes the corner radius whether or not the view clips.
  if (!shown.backgroundColor.isClear()) {
    if (radius > 0) {
      canvas.fillRoundedRect(b, radius, shown.backgroundColor);
    } else {
      canvas.fillRect(b, shown.backgroundColor);
    }
  }
  canvas.save();
  if (view.clipsToBounds()) {
    if (radius > 0) {
      canvas.clipRoundedRect(b, radius);
    } else {
      canvas.clipRect(b);
    }
  }
  canvas.save();
  view.drawContent(canvas);
  canvas.restore();
  for (const auto& sub : view.subviews()) drawPlaced(*sub, canvas, pass);
  canvas.restore();
  // The border lies inside the bounds, over the content and the subviews.
  const double w = view.borderWidth();
  if (w > 0 && !view.borderColor().isClear()) {
    canvas.strokeRoundedRect(b.inset(w / 2, w / 2), radius > w / 2 ? radius - w / 2 : 0, view.borderColor(),
                             w);
  }
  if (layered) canvas.endLayer(shown.alpha);
}

fnd::TimePoint drawingTime() {
  const fnd::Clock& clock = fnd::MainQueue::main()->clock();
  detail::animationsOnClock(clock);
  return clock.now();
}

}  // namespace

void Renderer::setStatusBarHook(WindowHook hook) { statusBarHook() = std::move(hook); }
double Renderer::defaultScale() { return Screen::scale(); }

void Renderer::draw(const View& view, Canvas& canvas) {
  if (view.isHidden()) return;
  const Pass pass{drawingTime()};
  const ViewState shown = presentationState(view, pass.now);
  if (shown.alpha <= 0) return;
  canvas.save();
  // The view's own position and transform are its superview's business.
  canvas.translate(-shown.bounds.x(), -shown.bounds.y());
  drawInOwnSpace(view, shown, canvas, pass);
  canvas.restore();
}

ImagePtr Renderer::render(View& view, double scale) {
  Canvas canvas(view.bounds().size, scale > 0 ? scale : defaultScale());
  renderInto(view, canvas);
  return canvas.makeImage();
}

void Renderer::renderInto(View& view, Canvas& canvas) {
  view.layoutIfNeeded();
  canvas.clear();
  draw(view, canvas);
  if (!view.isKindOf(Window::kClassName)) return;
  const auto& window = static_cast<const Window&>(view);
  // The status bar lies along the screen's top: only a window across it shows one.
  const Rect frame = window.frame();
  if (frame.x() != 0 || frame.y() != 0 || frame.width() < Screen::size().width) return;
  canvas.save();
  if (const auto& hook = statusBarHook()) {
    hook(window, canvas);
  } else {
    drawStatusBar(window, canvas);
  }
  canvas.restore();
}

bool Renderer::renderToPng(View& view, const std::filesystem::path& path, double scale) {
  auto image = render(view, scale);
  return image && writeFile(path, encodePng(*image));
}

std::string Renderer::statusBarTime(fnd::WallTime moment) {
  // The zone is a device setting, read each time; the text changes once a minute.
  struct Cached {
    std::int64_t minute = -1;
    std::string zone;
    std::string text;
  };
  static Cached cached;
  const std::int64_t minute = moment.time_since_epoch().count() / 60000;
  const std::string zone = fnd::Calendar::deviceTimeZone();
  if (minute != cached.minute || zone != cached.zone) {
    const fnd::DateComponents parts = fnd::Calendar(zone).components(moment);
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", parts.hour % 100, parts.minute % 100);
    cached = {minute, zone, text};
  }
  return cached.text;
}

void Renderer::drawStatusBar(const Window& window, Canvas& canvas) {
  const Application& application = Application::shared();
  if (application.isStatusBarHidden()) return;
  const double height = application.statusBarFrame().height();
  drawStatusBar(canvas, window.bounds().width(), statusBarTime(fnd::MainQueue::main()->clock().wallNow()),
                application.statusBarStyle() == StatusBarStyle::LightContent, height);
}

void Renderer::drawStatusBar(Canvas& canvas, double width, const std::string& time, bool lightContent,
                             double height) {
  const Color ink = lightContent ? Color::white() : Color::black();
  // Signal: five dots at the left end.
  for (int i = 0; i < 5; ++i) canvas.fillEllipse({6 + i * 6.5, (height - 5.5) / 2, 5.5, 5.5}, ink);
  const Font font = Font::boldSystemFont(12);
  const TextLayout layout = layoutText(time, {.font = font, .color = ink});
  canvas.drawText(layout, {0, (height - layout.size.height) / 2}, width, TextAlignment::Center);
  // A battery: an outline with a full bar, at the right end, its charge beside it.
  const Rect battery{width - 30, (height - 9) / 2, 22, 9};
  canvas.strokeRect(battery, ink, 1);
  canvas.fillRect(battery.inset(2, 2), ink);
  canvas.fillRect({battery.maxX(), battery.y() + 3, 1.5, 3}, ink);
  const TextLayout charge = layoutText("100%", {.font = Font::systemFont(12), .color = ink});
  canvas.drawText(charge, {battery.x() - 3 - charge.size.width, (height - charge.size.height) / 2},
                  charge.size.width, TextAlignment::Left);
}

}  // namespace ui
