#pragma once

namespace ui {
class DrawerController;
}

// The application's additions to the drawer container: the flag that the
// side menu is opening or closing, the calls that open and close it, the
// switch of the gestures that drag it open, and what the application puts
// in front of the container's own pan handling and change of the open side
// (the keyboard closes before a pan; the status bar follows the side now
// open). Main thread only.
namespace DrawerExtension {

// `leftSideAnimating`: false until first set; true from the start of
// openLeftView or closeLeftView until the container reports the move done.
bool leftSideAnimating(const ui::DrawerController& drawer);
void setLeftSideAnimating(ui::DrawerController& drawer, bool animating);

// `openLeftView`: toggles the side menu, animated (so on an open menu it closes it).
void openLeftView(ui::DrawerController& drawer);
// `closeLeftView`: closes the side menu, animated.
void closeLeftView(ui::DrawerController& drawer);

// `setPanEnabled:`: on, every opening gesture of the container; off, none.
// The closing gestures stay as they are, so an open menu still closes.
void setPanEnabled(ui::DrawerController& drawer, bool enabled);

// Puts the two hooks in front of every drawer container; a second call does
// nothing. The start-up installs them before it builds the drawer.
void install();
// Takes them away again (tests).
void uninstall();

}  // namespace DrawerExtension
