#pragma once

#include <cstdint>
#include <memory>
#include <string>

// The pointer (and the keyboard) as input devices drive them: events the X
// server makes itself (the XTest extension), over a connection of their own. Each event is queued
// with the time the server waits after the one before, so a whole gesture
// plays out in time while the caller keeps the window running. Kept apart
// from the tests because the X headers' macros clash with other headers.
class FakePointer {
 public:
  // For the SDL window `sdlWindowId`, whose pixels the positions count in.
  explicit FakePointer(std::uint32_t sdlWindowId);
  // For the X window `xWindow` of any process (a window id as X counts it).
  struct XWindow {
    unsigned long id;
  };
  explicit FakePointer(XWindow xWindow);
  ~FakePointer();
  FakePointer(const FakePointer&) = delete;
  FakePointer& operator=(const FakePointer&) = delete;

  // A display with XTest and an X window behind the SDL one; else what is missing.
  bool usable() const { return problem().empty(); }
  std::string problem() const;
  // Whether the server shows the window (events sent before would go nowhere).
  bool windowViewable() const;

  void moveTo(int x, int y, unsigned long afterMs = 0);
  void press(unsigned long afterMs = 0);
  void release(unsigned long afterMs = 0);
  // Wheel clicks where the pointer is: away from the user for positive `notches`.
  void wheel(int notches, unsigned long afterMs = 0);
  // Keys by their X names ("a", "Return", "Control_L").
  void keyDown(const std::string& name, unsigned long afterMs = 0);
  void keyUp(const std::string& name, unsigned long afterMs = 0);
  // Each character of `text` (letters, digits) as its key, down and up.
  void typeKeys(const std::string& text, unsigned long gapMs = 30);
  // Hands what is queued to the server.
  void send();

 private:
  struct State;
  std::unique_ptr<State> state_;
};
