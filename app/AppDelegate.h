#pragma once

#include <memory>

#include "platform/ui/Application.h"
#include "platform/ui/DrawerController.h"
#include "platform/ui/TabBarController.h"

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
  // The tab bar controller in the drawer's centre; null while there is none.
  std::shared_ptr<ui::TabBarController> tabBarController() const;

  // The application's tab bar controller, for views that must know which
  // screen the user sees: the running delegate's, else the one at the root
  // of the key window (itself or the centre of a drawer there); null for none.
  static std::shared_ptr<ui::TabBarController> applicationTabBarController();

 private:
  std::shared_ptr<ui::DrawerController> drawerController_;
};
