#pragma once

namespace ui {
class DrawerController;
}

// The application's additions to the drawer container that the screens use:
// the flag that the side menu is opening or closing, and the switch of the
// gestures that drag the menu open. Main thread only.
namespace DrawerExtension {

// `leftSideAnimating`: false until first set.
bool leftSideAnimating(const ui::DrawerController& drawer);
void setLeftSideAnimating(ui::DrawerController& drawer, bool animating);

// `setPanEnabled:`: on, every opening gesture of the container; off, none.
// The closing gestures stay as they are, so an open menu still closes.
void setPanEnabled(ui::DrawerController& drawer, bool enabled);

}  // namespace DrawerExtension
