#include "platform/ui/TabBarController.h"

#include "platform/ui/NavigationController.h"

namespace ui {

TabBarController::TabBarController() : tabBar_(std::make_shared<TabBar>()) {}
TabBarController::~TabBarController() = default;

void TabBarController::loadView() {
  ViewController::loadView();
  auto container = viewIfLoaded();
  if (auto selected = selectedViewController()) container->addSubview(selected->view());
  container->addSubview(tabBar_);
  tabBar_->onItemTapped = [weak = std::weak_ptr<ViewController>(weak_from_this())](int index) {
    if (auto self = weak.lock()) std::static_pointer_cast<TabBarController>(self)->selectTabFromBar(index);
  };
  layoutTabs();
}

void TabBarController::setViewControllers(const std::vector<std::shared_ptr<ViewController>>& controllers) {
  auto self = shared_from_this();
  auto previous = selectedViewController();
  auto children = childViewControllers();
  for (auto& child : children) {
    bool kept = false;
    for (auto& c : controllers) kept = kept || c == child;
    if (kept) continue;
    if (child == previous) child->beginAppearanceTransition(false, false);
    child->willMoveToParentViewController(nullptr);
    if (auto v = child->viewIfLoaded(); v && v->superview() == viewIfLoaded()) v->removeFromSuperview();
    if (child == previous) child->endAppearanceTransition();
    child->removeFromParentViewController();
  }
  for (auto& c : controllers) {
    if (!c || c->parentViewController() == self) continue;
    ViewController::addChildViewController(c);
    c->didMoveToParentViewController(self);
  }
  reorderChildViewControllers(controllers);
  refreshItems();
  int index = 0;
  for (std::size_t i = 0; i < childViewControllers().size(); ++i) {
    if (childViewControllers()[i] == previous) index = static_cast<int>(i);
  }
  selectedIndex_ = -1;
  if (!childViewControllers().empty()) setSelectedIndex(index);
}

void TabBarController::addChildViewController(const std::shared_ptr<ViewController>& child) {
  if (!child || child->parentViewController().get() == this) return;
  auto self = shared_from_this();
  ViewController::addChildViewController(child);
  child->didMoveToParentViewController(self);
  refreshItems();
  if (selectedIndex_ < 0) setSelectedIndex(0);
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
  const auto& tabs = childViewControllers();
  if (selectedIndex_ < 0 || selectedIndex_ >= static_cast<int>(tabs.size())) return nullptr;
  return tabs[static_cast<std::size_t>(selectedIndex_)];
}

void TabBarController::setSelectedViewController(const std::shared_ptr<ViewController>& controller) {
  const auto& tabs = childViewControllers();
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    if (tabs[i] == controller) setSelectedIndex(static_cast<int>(i));
  }
}

void TabBarController::setSelectedIndex(int index) {
  const auto& tabs = childViewControllers();
  if (index < 0 || index >= static_cast<int>(tabs.size())) return;
  auto self = shared_from_this();
  auto from = selectedViewController();
  auto to = tabs[static_cast<std::size_t>(index)];
  if (from == to) {
    selectedIndex_ = index;
    tabBar_->setSelectedIndex(index);
    return;
  }
  auto container = viewIfLoaded();
  bool onScreen = container && isViewVisible();
  if (onScreen) to->beginAppearanceTransition(true, false);
  if (onScreen && from) from->beginAppearanceTransition(false, false);
  selectedIndex_ = index;
  tabBar_->setSelectedIndex(index);
  if (container) {
    if (auto fromView = from ? from->viewIfLoaded() : nullptr;
        fromView && fromView->superview() == container) {
      fromView->removeFromSuperview();
    }
    container->insertSubviewBelow(to->view(), tabBar_);
    layoutTabs();
    to->view()->layoutIfNeeded();
  }
  if (onScreen && from) from->endAppearanceTransition();
  if (onScreen) to->endAppearanceTransition();
}

void TabBarController::selectTabFromBar(int index) {
  const auto& tabs = childViewControllers();
  if (index < 0 || index >= static_cast<int>(tabs.size())) return;
  auto self = shared_from_this();
  auto chosen = tabs[static_cast<std::size_t>(index)];
  const auto& items = tabBar_->items();
  TabBarItem item =
      index < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(index)] : TabBarItem{};
  tabBarDidSelectItem(*tabBar_, item);
  auto consent = delegate_.lock();
  if (consent && !consent->tabBarControllerShouldSelectViewController(*this, chosen)) return;
  setSelectedIndex(index);
  if (auto notice = delegate_.lock()) notice->tabBarControllerDidSelectViewController(*this, chosen);
}

void TabBarController::refreshItems() {
  std::vector<TabBarItem> items;
  for (const auto& tab : childViewControllers()) items.push_back(tab->tabBarItem());
  tabBar_->setItems(std::move(items));
  tabBar_->setSelectedIndex(selectedIndex_);
}

bool TabBarController::selectedHidesBar() const {
  auto selected = selectedViewController();
  if (!selected) return false;
  if (selected->isKindOf<NavigationController>()) {
    for (const auto& c : std::static_pointer_cast<NavigationController>(selected)->viewControllers()) {
      if (c->hidesBottomBarWhenPushed()) return true;
    }
    return false;
  }
  return selected->hidesBottomBarWhenPushed();
}

void TabBarController::updateTabBarVisibility() {
  // Items set on the tabs after they were added show from here on too.
  refreshItems();
  layoutTabs();
}

void TabBarController::layoutTabs() {
  auto container = viewIfLoaded();
  if (!container) return;
  Rect full = container->bounds();
  bool hidden = selectedHidesBar();
  tabBar_->setHidden(hidden);
  tabBar_->setFrame({full.x(), full.maxY() - TabBar::kHeight, full.width(), TabBar::kHeight});
  auto selected = selectedViewController();
  if (!selected) return;
  auto selectedView = selected->viewIfLoaded();
  if (!selectedView || selectedView->superview() != container) return;
  Rect content = full;
  if (!hidden && !tabBar_->isTranslucent()) content.size.height -= TabBar::kHeight;
  selectedView->setFrame(content);
}

void TabBarController::viewWillLayoutSubviews() { layoutTabs(); }

std::vector<std::shared_ptr<ViewController>> TabBarController::childrenForAppearance() const {
  auto selected = selectedViewController();
  if (!selected) return {};
  return {selected};
}

}  // namespace ui
