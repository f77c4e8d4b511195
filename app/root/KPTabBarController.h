#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TabBarController.h"

// The drawer's centre: four tabs, each a navigation controller around a tab
// root made by class name. A choice on the bar tells the article and zone
// tabs to refresh when they are chosen from another tab, and reports the
// tab's analytics event at every tap on it. Main thread only.
class KPTabBarController : public ui::TabBarController {
  UI_CLASS(KPTabBarController, TabBarController)

 public:
  struct Tab {
    const char* className;
    const char* title;
    const char* image;
    const char* selectedImage;
    const char* event;  // null: none
  };
  // In index order.
  static const std::vector<Tab>& tabs();

  KPTabBarController();

  // The selected tab items' title colour, the platform's red, for every bar of the application.
  static void initialize();

  void viewDidLoad() override;
  // A new screen of `className` with this tab item, as the root of a new
  // navigation controller added as the next tab; nothing for a name that
  // makes no screen.
  void createTabBarViewController(const std::string& className, const std::string& title,
                                  const std::string& image, const std::string& selectedImage);
  // Sees selectedIndex() still at the tab shown before the tap.
  void tabBarDidSelectItem(ui::TabBar& bar, const ui::TabBarItem& item) override;
};
