#include "app/AppDelegate.h"

std::shared_ptr<AppDelegate> AppDelegate::getAppDelegate() {
  return std::dynamic_pointer_cast<AppDelegate>(ui::Application::shared().delegate());
}

std::shared_ptr<ui::TabBarController> AppDelegate::tabBarController() const {
  if (!drawerController_) return nullptr;
  return std::dynamic_pointer_cast<ui::TabBarController>(drawerController_->centerViewController());
}

std::shared_ptr<ui::TabBarController> AppDelegate::applicationTabBarController() {
  if (auto delegate = getAppDelegate()) {
    if (auto tabs = delegate->tabBarController()) return tabs;
  }
  auto root = ui::Application::shared().rootViewController();
  if (auto drawer = std::dynamic_pointer_cast<ui::DrawerController>(root))
    root = drawer->centerViewController();
  return std::dynamic_pointer_cast<ui::TabBarController>(root);
}
