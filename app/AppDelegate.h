#pragma once

#include <memory>

#include "platform/ui/Application.h"
#include "platform/ui/DrawerController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

// The application's delegate. It holds the roots of the interface that
// screens reach through it: the window, the drawer container around the tab
// bar, and the tab bar itself.
class AppDelegate : public ui::ApplicationDelegate, public std::enable_shared_from_this<AppDelegate> {
 public:
  // The side menu's width is the screen's less this.
  static constexpr double kDrawerMargin = 90;
  static constexpr const char* kDrawerRestorationIdentifier = "DrawerRoot";

  // The running application's delegate when it is an AppDelegate, else null.
  static std::shared_ptr<AppDelegate> getAppDelegate();

  const std::shared_ptr<ui::Window>& window() const { return window_; }
  void setWindow(std::shared_ptr<ui::Window> window) { window_ = std::move(window); }
  // The root drawer container; null until createMainVC has made it.
  const std::shared_ptr<ui::DrawerController>& drawerController() const { return drawerController_; }
  void setDrawerController(std::shared_ptr<ui::DrawerController> drawer) { drawerController_ = std::move(drawer); }
  // The drawer's centre (a KPTabBarController once createMainVC has made it).
  const std::shared_ptr<ui::TabBarController>& tabBarController() const { return tabBarController_; }
  void setTabBarController(std::shared_ptr<ui::TabBarController> tabs) { tabBarController_ = std::move(tabs); }

  // The top screen of the selected tab's navigation stack, or null.
  std::shared_ptr<ui::ViewController> getCurrentVC() const;

  // The window's root: the guide pages while it is the first launch (their
  // last page builds the main interface), else the main interface at once.
  void setupRootViewController();
  // The main interface: the side menu and the tab bar in the drawer, which
  // becomes the window's root.
  void createMainVC();

  // The application's tab bar controller, for views that must know which
  // screen the user sees: the centre of the running delegate's drawer, else the one at the root
  // of the key window (itself or the centre of a drawer there); null for none.
  static std::shared_ptr<ui::TabBarController> applicationTabBarController();

 private:
  std::shared_ptr<ui::Window> window_;
  std::shared_ptr<ui::DrawerController> drawerController_;
  std::shared_ptr<ui::TabBarController> tabBarController_;
};
