#pragma once

#include <memory>
#include <vector>

#include "platform/ui/TabBar.h"
#include "platform/ui/ViewController.h"

namespace ui {

class TabBarController;

class TabBarControllerDelegate {
 public:
  virtual ~TabBarControllerDelegate() = default;
  // Asked before a tab chosen on the bar is shown; false keeps the current one.
  virtual bool tabBarControllerShouldSelectViewController(TabBarController& tabs,
                                                          const std::shared_ptr<ViewController>& controller) {
    (void)tabs;
    (void)controller;
    return true;
  }
  // After a tab chosen on the bar is shown (also when it was shown already).
  virtual void tabBarControllerDidSelectViewController(TabBarController& tabs,
                                                       const std::shared_ptr<ViewController>& controller) {
    (void)tabs;
    (void)controller;
  }
};

// Tabs of screens with a bar of their entries at the bottom. Each child is a
// tab (addChildViewController appends one); the selected one fills the view
// above an opaque bar, or all of it under a translucent one. The bar hides
// while the selected tab's navigation stack holds a screen that hides the
// bottom bar when pushed, and the tab then fills the whole view.
//
// Switching tabs: the new tab's viewWillAppear, the old tab's viewWillDisappear
// and viewDidDisappear, the new tab's viewDidAppear; never animated.
class TabBarController : public ViewController {
  UI_CLASS(TabBarController, ViewController)

 public:
  TabBarController();
  ~TabBarController() override;

  // Made with the controller; the view holds it once loaded.
  const std::shared_ptr<TabBar>& tabBar() const { return tabBar_; }
  bool isTabBarHidden() const { return tabBar_->isHidden(); }

  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const {
    return childViewControllers();
  }
  void setViewControllers(const std::vector<std::shared_ptr<ViewController>>& controllers);
  void addChildViewController(const std::shared_ptr<ViewController>& child) override;

  // -1 without tabs. Setting it in code asks no one; an index out of range is ignored.
  int selectedIndex() const { return selectedIndex_; }
  void setSelectedIndex(int index);
  std::shared_ptr<ViewController> selectedViewController() const;
  void setSelectedViewController(const std::shared_ptr<ViewController>& controller);

  void setDelegate(const std::shared_ptr<TabBarControllerDelegate>& delegate) { delegate_ = delegate; }
  std::shared_ptr<TabBarControllerDelegate> delegate() const { return delegate_.lock(); }

  // A tab chosen on the bar (a tap on its button, or a test): this controller's
  // tabBarDidSelectItem, then the delegate's consent, then the switch and the
  // delegate's notice. The first two see selectedIndex() still at the old tab.
  void selectTabFromBar(int index);
  // Hears every choice on the bar before anything changes; subclasses override it.
  virtual void tabBarDidSelectItem(TabBar& bar, const TabBarItem& item) {
    (void)bar;
    (void)item;
  }

  // Shows or hides the bar for the selected tab's current screen and lays the
  // tab out; navigation controllers call it when their stack changes.
  void updateTabBarVisibility();

  std::shared_ptr<ViewController> visibleChildViewController() const override {
    return selectedViewController();
  }

 protected:
  void loadView() override;
  void viewWillLayoutSubviews() override;
  std::vector<std::shared_ptr<ViewController>> childrenForAppearance() const override;

 private:
  void refreshItems();
  void layoutTabs();
  bool selectedHidesBar() const;

  std::shared_ptr<TabBar> tabBar_;
  int selectedIndex_ = -1;
  std::weak_ptr<TabBarControllerDelegate> delegate_;
};

}  // namespace ui
