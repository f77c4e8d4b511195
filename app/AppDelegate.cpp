#include "app/AppDelegate.h"

#include "app/base/BaseViewController.h"
#include "app/root/GuideViewController.h"
#include "app/root/KPTabBarController.h"
#include "app/root/UserLeftViewController.h"
#include "app/utils/DrawerExtension.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "services/storage/TqnAppData.h"

std::shared_ptr<AppDelegate> AppDelegate::getAppDelegate() {
  return std::dynamic_pointer_cast<AppDelegate>(ui::Application::shared().delegate());
}

std::shared_ptr<ui::TabBarController> AppDelegate::applicationTabBarController() {
  if (auto delegate = getAppDelegate()) {
    if (auto drawer = delegate->drawerController())
      if (auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(drawer->centerViewController())) return tabs;
  }
  auto root = ui::Application::shared().rootViewController();
  if (auto drawer = std::dynamic_pointer_cast<ui::DrawerController>(root))
    root = drawer->centerViewController();
  return std::dynamic_pointer_cast<ui::TabBarController>(root);
}

std::shared_ptr<ui::ViewController> AppDelegate::getCurrentVC() const {
  auto selected = tabBarController_ ? tabBarController_->selectedViewController() : nullptr;
  auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(selected);
  return navigation ? navigation->topViewController() : nullptr;
}

void AppDelegate::setupRootViewController() {
  auto data = BaseViewController::appData();
  if (data && data->isFirstLaunch()) {
    auto guide = std::make_shared<GuideViewController>();
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    guide->setLoginBlock([weak] {
      if (auto self = weak.lock()) self->createMainVC();
    });
    if (window_) ui::Application::shared().setRootViewController(window_, guide);
    return;
  }
  createMainVC();
}

void AppDelegate::createMainVC() {
  DrawerExtension::install();
  auto menu = std::make_shared<UserLeftViewController>();
  auto tabs = std::make_shared<KPTabBarController>();
  tabBarController_ = tabs;

  auto drawer = ui::DrawerController::create(tabs, menu);
  drawer->setShowsShadow(false);
  drawer->setRestorationIdentifier(kDrawerRestorationIdentifier);
  drawer->setMaximumLeftDrawerWidth(ui::Screen::size().width - kDrawerMargin);
  drawer->setOpenDrawerGestureModeMask(ui::OpenDrawerGesture::All);
  drawer->setCloseDrawerGestureModeMask(ui::CloseDrawerGesture::All);
  drawer->setDrawerVisualStateBlock(ui::DrawerController::parallaxVisualState(2.0));
  drawerController_ = drawer;

  if (window_) ui::Application::shared().setRootViewController(window_, drawer);
}
