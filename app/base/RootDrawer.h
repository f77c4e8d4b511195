#pragma once

#include <memory>

#include "app/AppDelegate.h"

// The drawer container at the root of the interface; null before the start-up made it.
inline std::shared_ptr<ui::DrawerController> rootDrawer() {
  auto delegate = AppDelegate::getAppDelegate();
  return delegate ? delegate->drawerController() : nullptr;
}
