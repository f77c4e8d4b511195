#include "tests/platform/shell/FakePointer.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

struct FakePointer::State {
  Display* display = nullptr;
  Window window = 0;
};

FakePointer::FakePointer(std::uint32_t sdlWindowId) : state_(std::make_unique<State>()) {
  state_->display = XOpenDisplay(nullptr);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  SDL_Window* window = SDL_GetWindowFromID(sdlWindowId);
  if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
    state_->window = info.info.x11.window;
}

FakePointer::FakePointer(XWindow xWindow) : state_(std::make_unique<State>()) {
  state_->display = XOpenDisplay(nullptr);
  state_->window = xWindow.id;
}

FakePointer::~FakePointer() {
  if (state_->display) XCloseDisplay(state_->display);
}

std::string FakePointer::problem() const {
  if (!state_->display) return "cannot open the X display";
  if (!state_->window) return std::string("no X window behind the SDL window: ") + SDL_GetError();
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(state_->display, &event, &error, &major, &minor)) return "the X server has no XTest";
  return {};
}

bool FakePointer::windowViewable() const {
  XWindowAttributes attributes;
  return usable() && XGetWindowAttributes(state_->display, state_->window, &attributes) &&
         attributes.map_state == IsViewable;
}

void FakePointer::moveTo(int x, int y, unsigned long afterMs) {
  int sx = 0, sy = 0;
  Window child = 0;
  XTranslateCoordinates(state_->display, state_->window, DefaultRootWindow(state_->display), x, y, &sx, &sy,
                        &child);
  XTestFakeMotionEvent(state_->display, -1, sx, sy, afterMs);
}

void FakePointer::press(unsigned long afterMs) { XTestFakeButtonEvent(state_->display, 1, True, afterMs); }

void FakePointer::release(unsigned long afterMs) { XTestFakeButtonEvent(state_->display, 1, False, afterMs); }

void FakePointer::send() { XFlush(state_->display); }
