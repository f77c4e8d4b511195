#include "app/AppDelegate.h"

std::shared_ptr<AppDelegate> AppDelegate::getAppDelegate() {
  return std::dynamic_pointer_cast<AppDelegate>(ui::Application::shared().delegate());
}
