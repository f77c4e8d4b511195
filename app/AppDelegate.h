#pragma once

#include <memory>

#include "platform/ui/Application.h"
#include "platform/ui/DrawerController.h"

// The application's delegate. It holds the roots of the interface that
// screens reach through it: the drawer container around the tab bar, made at
// start-up.
class AppDelegate : public ui::ApplicationDelegate {
 public:
  // The running application's delegate when it is an AppDelegate, else null.
  static std::shared_ptr<AppDelegate> getAppDelegate();

  // The root drawer container; null until the start-up has made it.
  const std::shared_ptr<ui::DrawerController>& drawerController() const { return drawerController_; }
  void setDrawerController(std::shared_ptr<ui::DrawerController> drawer) { drawerController_ = std::move(drawer); }

 private:
  std::shared_ptr<ui::DrawerController> drawerController_;
};
