#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/foundation/Clock.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/View.h"

namespace ui {

class Window;

// Draws view trees as the screen would show them: each view's background
// (with its corner radius), then its own content (View::drawContent), then
// its subviews back to front, clipped to its bounds when it clips, then its
// border on top; alpha below 1 composites the whole subtree as one layer;
// hidden and fully transparent views are skipped.
//
// Positions, sizes, transforms, alpha and background colours are drawn as
// they show at the main queue's clock: a view inside an animation shows its
// in-between values (presentationState in Animation.h), everything else its
// model values.
//
// A window rendered whole that lies across the top of the screen gets the
// status bar there, as the application's status-bar state says (style, hidden).
class Renderer {
 public:
  // Drawn over a window after its tree, in the window's coordinates, in place
  // of the standard status bar (tests that want their own strip, or none).
  // An empty hook puts the standard bar back.
  using WindowHook = std::function<void(const Window& window, Canvas& canvas)>;
  static void setStatusBarHook(WindowHook hook);

  // The scale used when none is given: the device's (Screen::scale()).
  static double defaultScale();

  // Lays out what needs it, then draws `view` over its own bounds size at
  // `scale` (0: the default); a window across the screen gets its status bar on top.
  static ImagePtr render(View& view, double scale = 0);
  // The same into `canvas`, cleared first: for a window shown frame after
  // frame into one canvas (which keeps its text context between frames).
  static void renderInto(View& view, Canvas& canvas);
  static bool renderToPng(View& view, const std::filesystem::path& path, double scale = 0);
  // `view` into `canvas` with its bounds' origin at the canvas's current origin.
  static void draw(const View& view, Canvas& canvas);

  // The standard status bar over `window`, as the application's state says:
  // nothing while hidden; dark content by default, white for light content.
  static void drawStatusBar(const Window& window, Canvas& canvas);
  // A status bar strip of `height` points: signal dots, the time in the
  // middle, the battery at the right end.
  static void drawStatusBar(Canvas& canvas, double width, const std::string& time, bool lightContent,
                            double height = 20);
  // The time the status bar shows at `moment`: hours and minutes in the device's zone ("09:41").
  static std::string statusBarTime(fnd::WallTime moment);
};

}  // namespace ui
