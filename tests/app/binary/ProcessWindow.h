#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "platform/ui/Image.h"

// The window another process shows on the X display, found by the process
// id its toolkit puts on it (_NET_WM_PID) and pictured as the server holds
// it. Kept apart from the tests because the X headers' macros clash with
// other headers.
class ProcessWindow {
 public:
  ProcessWindow();
  ~ProcessWindow();
  ProcessWindow(const ProcessWindow&) = delete;
  ProcessWindow& operator=(const ProcessWindow&) = delete;

  bool connected() const;
  // The viewable window of `pid` (0 while there is none).
  unsigned long find(pid_t pid) const;
  // What the window shows now (its pixels, at scale 2); null when it cannot be read.
  std::shared_ptr<const ui::Image> capture(unsigned long window) const;
  // Key presses the X server makes itself (XTest), to whichever window has
  // the keyboard: letters and digits as they stand, '\n' as the return key.
  // False when the server has no XTest or a character has no key.
  bool typeKeys(const std::string& text) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};
