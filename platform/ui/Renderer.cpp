#include "platform/ui/Renderer.h"

#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

struct RendererState {
  Renderer::WindowHook statusBar;
  Renderer::WindowHook keyboard;
};

RendererState& state() {
  static RendererState s;
  return s;
}

// Draws `view` in its own coordinates, which the caller has set up.
void drawInOwnSpace(const View& view, Canvas& canvas);

// Draws `view` in its superview's coordinates.
void drawPlaced(const View& view, Canvas& canvas) {
  if (view.isHidden() || view.alpha() <= 0 || !view.transform().isInvertible()) return;
  const Rect& b = view.bounds();
  canvas.save();
  // own -> super: center + transform(p - middle of bounds)
  canvas.translate(view.center().x, view.center().y);
  canvas.concat(view.transform());
  canvas.translate(-b.midX(), -b.midY());
  drawInOwnSpace(view, canvas);
  canvas.restore();
}

void drawInOwnSpace(const View& view, Canvas& canvas) {
  const Rect& b = view.bounds();
  const double radius = view.cornerRadius();
  const bool layered = view.alpha() < 1;
  if (layered) canvas.beginLayer();
  // The background takes the corner radius whether or not the view clips.
  if (!view.backgroundColor().isClear()) {
    if (radius > 0) {
      canvas.fillRoundedRect(b, radius, view.backgroundColor());
    } else {
      canvas.fillRect(b, view.backgroundColor());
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
  for (const auto& sub : view.subviews()) drawPlaced(*sub, canvas);
  canvas.restore();
  // The border lies inside the bounds, over the content and the subviews.
  const double w = view.borderWidth();
  if (w > 0 && !view.borderColor().isClear()) {
    canvas.strokeRoundedRect(b.inset(w / 2, w / 2), radius > w / 2 ? radius - w / 2 : 0, view.borderColor(),
                             w);
  }
  if (layered) canvas.endLayer(view.alpha());
}

}  // namespace

void Renderer::setStatusBarHook(WindowHook hook) { state().statusBar = std::move(hook); }
void Renderer::setKeyboardHook(WindowHook hook) { state().keyboard = std::move(hook); }
double Renderer::defaultScale() { return Screen::scale(); }

void Renderer::draw(const View& view, Canvas& canvas) {
  if (view.isHidden() || view.alpha() <= 0) return;
  canvas.save();
  // The view's own position and transform are its superview's business.
  canvas.translate(-view.bounds().x(), -view.bounds().y());
  drawInOwnSpace(view, canvas);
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
  if (view.isKindOf(Window::kClassName)) {
    const auto* window = static_cast<const Window*>(&view);
    const RendererState& s = state();
    if (s.statusBar) {
      canvas.save();
      s.statusBar(*window, canvas);
      canvas.restore();
    }
    if (s.keyboard) {
      canvas.save();
      s.keyboard(*window, canvas);
      canvas.restore();
    }
  }
}

bool Renderer::renderToPng(View& view, const std::filesystem::path& path, double scale) {
  auto image = render(view, scale);
  return image && writeFile(path, encodePng(*image));
}

void Renderer::drawStatusBar(Canvas& canvas, double width, const std::string& time, bool lightContent,
                             double height) {
  const Color ink = lightContent ? Color::white() : Color::black();
  const Font font = Font::boldSystemFont(12);
  const TextLayout layout = layoutText(time, {.font = font, .color = ink});
  canvas.drawText(layout, {0, (height - layout.size.height) / 2}, width, TextAlignment::Center);
  // A battery: an outline with a full bar, at the right end.
  const Rect battery{width - 30, (height - 9) / 2, 22, 9};
  canvas.strokeRect(battery, ink, 1);
  canvas.fillRect(battery.inset(2, 2), ink);
  canvas.fillRect({battery.maxX(), battery.y() + 3, 1.5, 3}, ink);
}

}  // namespace ui
