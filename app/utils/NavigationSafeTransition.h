#pragma once

namespace ui {
class NavigationController;
}

// The transition guard of every navigation controller of the application:
// while an animated push or pop of a navigation controller is under way,
// further pushes and pops on it are ignored (a refused pop returns nothing),
// so a double tap cannot push a screen twice or pop in the middle of a push.
// The flag goes down when the next screen of that navigation controller has
// appeared. Every push onto a non-empty stack also hides the tab bar while
// the pushed screen is in the stack; the tab roots keep it.
//
// install() is called once at start, before the first screen shows. Main thread only.
namespace APSafeTransition {

// `viewTransitionInProgress`: false when never set.
bool isViewTransitionInProgress(const ui::NavigationController& navigation);
void setViewTransitionInProgress(ui::NavigationController& navigation, bool inProgress);

// Puts the guard in front of every navigation controller's pushes and pops
// and listens for appearances; a second call does nothing.
void install();
// Takes both away again (tests).
void uninstall();

}  // namespace APSafeTransition
