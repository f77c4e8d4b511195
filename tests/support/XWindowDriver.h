#pragma once

// Drives the application's own window from outside its process, on an X
// display (Xvfb in CI): the pointer's presses, moves and releases and the
// keys go in through the XTEST extension, as a person's mouse and keyboard
// would, and pictures are read back from the window's pixels. Positions are
// points of the application (the window's pixels divided by its scale).
//
//   ui::testing::XWindowDriver x(2);          // $DISPLAY, scale 2
//   ASSERT_TRUE(x.waitForWindow(640, 1136));  // the application's window is up
//   x.tap({160, 300});
//   x.type("9787111111111\n");
//   auto shot = x.capture();
//
// The application runs on the wall clock, so a gesture takes real time and
// what it causes is waited for by its picture (waitForPicture), never by a
// fixed pause.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

namespace ui::testing {

class XWindowDriver {
 public:
  // Connects to $DISPLAY; std::runtime_error without a display or XTEST.
  explicit XWindowDriver(double scale);
  ~XWindowDriver();
  XWindowDriver(const XWindowDriver&) = delete;
  XWindowDriver& operator=(const XWindowDriver&) = delete;

  // Waits for a mapped top-level window of this pixel size and takes it as
  // the application's; false when none came in time.
  bool waitForWindow(int pixelWidth, int pixelHeight, std::chrono::milliseconds timeout = std::chrono::seconds(60));

  // A press and release at the point.
  void tap(Point point);
  // A press, `steps` moves spread over `duration`, a short rest, a release:
  // a swipe or a pan as a finger makes it.
  void drag(Point from, Point to, int steps = 12, std::chrono::milliseconds duration = std::chrono::milliseconds(240));
  // Letters, digits and "\n" (the return key), a key press each.
  void type(std::string_view text);

  // The window's pixels now; null when it cannot be read.
  ImagePtr capture() const;
  // Captures until `shows` holds for a picture or `timeout` passes; the last
  // picture taken either way (null when none could be read).
  ImagePtr waitForPicture(const std::function<bool(const Image&)>& shows,
                          std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
  static bool save(const Image& picture, const std::filesystem::path& path);

 private:
  void moveTo(Point point);
  void flush();

  struct X;
  std::unique_ptr<X> x_;
  double scale_;
};

}  // namespace ui::testing
