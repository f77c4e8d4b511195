#pragma once

#include <filesystem>
#include <functional>

#include "platform/ui/Canvas.h"
#include "platform/ui/View.h"

namespace ui {

class Window;

// Draws view trees as the screen would show them: each view's background
// (with its corner radius), then its own content (View::drawContent), then
// its subviews back to front, clipped to its bounds when it clips, then its
// border on top; alpha below 1 composites the whole subtree as one layer;
// hidden and fully transparent views are skipped. Model values are drawn, so
// a picture taken inside an animation shows where things end up.
class Renderer {
 public:
  // Drawn over a window after its tree, in the window's coordinates: the
  // status bar strip, then the keyboard area. The window and app layers set
  // them; unset hooks draw nothing.
  using WindowHook = std::function<void(const Window& window, Canvas& canvas)>;
  static void setStatusBarHook(WindowHook hook);
  static void setKeyboardHook(WindowHook hook);

  // The scale used when none is given: the device's (Screen::scale()).
  static double defaultScale();

  // Lays out what needs it, then draws `view` over its own bounds size at
  // `scale` (0: the default); a window gets the hooks on top.
  static ImagePtr render(View& view, double scale = 0);
  // The same into `canvas`, cleared first: for a window shown frame after frame into one canvas.
  static void renderInto(View& view, Canvas& canvas);
  static bool renderToPng(View& view, const std::filesystem::path& path, double scale = 0);
  // `view` into `canvas` with its bounds' origin at the canvas's current origin.
  static void draw(const View& view, Canvas& canvas);

  // A plain status bar: a strip of `height` points with the time in the middle.
  static void drawStatusBar(Canvas& canvas, double width, const std::string& time, bool lightContent,
                            double height = 20);
};

}  // namespace ui
