/*
 * Fills a tab bar from one fixed table and reacts to taps on it. viewDidLoad walks tabs() and
 * wraps each screen made by the registry in its own navigation controller. On a tap,
 * tabBarDidSelectItem finds the table row by title, posts a refresh notification for two of the
 * tabs, and reports the row's event if it has one.
 */
#include "app/root/KPTabBarController.h"

#include "app/ScreenRegistry.h"
#include "app/TqnNotifications.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"

namespace {

// Both are row numbers in tabs() and are also compared with selectedIndex(), so they must change
// along with the table's order, and they rely on the earlier tabs having been created.
constexpr int kZoneIndex = 0;
constexpr int kRelaxIndex = 2;

}  // namespace

const std::vector<KPTabBarController::Tab>& KPTabBarController::tabs() {
  static const std::vector<Tab> table = {
      {"KPZoneViewController", "空间", "tabbar_zone_black", "tabbar_zone_red", nullptr},
      {"KPSearchViewController", "搜索", "tabbar_search_black", "tabbar_search_red", "3serach_click"},
      {"KPRelaxViewController", "放松", "tabbar_relax_black", "tabbar_relax_red", "3relax"},
      {"KPFeedBackViewController", "意见反馈", "tabbar_feedback_black", "tabbar_feedback_red", "3feedback"},
  };
  return table;
}

void KPTabBarController::initialize() {
  // A static local is initialized once, so further controllers do not set the shared colour again.
  static const bool done = [] {
    ui::TabBar::setSelectedTitleColor(ui::Color::rgb(1, 0, 0));
    return true;
  }();
  (void)done;
}

KPTabBarController::KPTabBarController() { initialize(); }

void KPTabBarController::viewDidLoad() {
  ui::TabBarController::viewDidLoad();
  tabBar()->setTranslucent(false);
  for (const auto& tab : tabs()) createTabBarViewController(tab.className, tab.title, tab.image, tab.selectedImage);
}

void KPTabBarController::createTabBarViewController(const std::string& className, const std::string& title,
                                                    const std::string& image, const std::string& selectedImage) {
  auto root = ScreenRegistry::create(className);
  if (!root) {
    fnd::writeLog("KPTabBarController: no tab for " + className);
    return;
  }
  auto& item = root->tabBarItem();
  // The title is also the key tabBarDidSelectItem matches on, so titles have to stay distinct and
  // equal to the table's.
  item.title = title;
  item.image = ui::Image::named(image);
  item.selectedImage = ui::Image::named(selectedImage);
  addChildViewController(ui::NavigationController::withRoot(root));
}

void KPTabBarController::tabBarDidSelectItem(ui::TabBar&, const ui::TabBarItem& item) {
  auto& center = fnd::NotificationCenter::defaultCenter();
  // Going from index 0 to the third tab posts the refresh; tapping it again at index 2 posts
  // nothing but still reports its event below.
  if (item.title == tabs()[kRelaxIndex].title && selectedIndex() != kRelaxIndex) {
    center.post(tqnnote::kRefreshHomeRelax);
  } else if (item.title == tabs()[kZoneIndex].title && selectedIndex() != kZoneIndex) {
    center.post(tqnnote::kRefreshBannerRelax);
  }
  for (const auto& tab : tabs()) {
    if (item.title == tab.title && tab.event) svc::AnalyticsClient::shared()->event(tab.event);
  }
}
