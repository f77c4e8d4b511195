#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/ViewController.h"

namespace ui {

class NavigationController;

// Stands in front of every navigation controller's stack operations, the way
// the application's transition guard wraps them. Each call gets the
// controller's own behaviour as `proceed`; not calling it refuses the
// operation (a refused pop returns nothing). One per process.
class NavigationInterceptor {
 public:
  using Stack = std::vector<std::shared_ptr<ViewController>>;
  virtual ~NavigationInterceptor() = default;

  virtual void push(NavigationController& navigation, const std::shared_ptr<ViewController>& controller,
                    bool animated, const std::function<void()>& proceed);
  virtual std::shared_ptr<ViewController> pop(
      NavigationController& navigation, bool animated,
      const std::function<std::shared_ptr<ViewController>()>& proceed);
  virtual Stack popTo(NavigationController& navigation, const std::shared_ptr<ViewController>& target,
                      bool animated, const std::function<Stack()>& proceed);
  virtual Stack popToRoot(NavigationController& navigation, bool animated,
                          const std::function<Stack()>& proceed);
};

// A stack of screens, the top one shown. The stack changes at once; an
// animated change slides the views for kTransitionDuration on the main
// queue's clock. Appearance order for a push or pop: the old top's
// viewWillDisappear, the new top's viewWillAppear, and at the end the old
// top's viewDidDisappear, the new top's viewDidAppear. A change while one is
// running first completes the running one. Off screen the stack changes
// without callbacks; they come when the controller appears.
//
// There is no drawn navigation bar: every screen draws its own. The bar's
// hidden flag reads true (nothing shows) and keeps what screens set.
class NavigationController : public ViewController {
  UI_CLASS(NavigationController, ViewController)

 public:
  static constexpr double kTransitionDuration = 0.35;
  using Stack = std::vector<std::shared_ptr<ViewController>>;

  NavigationController();
  ~NavigationController() override;
  // `initWithRootViewController:`.
  static std::shared_ptr<NavigationController> withRoot(const std::shared_ptr<ViewController>& root);

  const Stack& viewControllers() const { return stack_; }
  void setViewControllers(const Stack& controllers, bool animated);
  std::shared_ptr<ViewController> topViewController() const;
  // The top one, or what it presents.
  std::shared_ptr<ViewController> visibleViewController() const;

  // Pushing a controller that is already in a stack (this or another) or is
  // presented is refused. Pushing onto an empty stack makes the root.
  virtual void pushViewController(const std::shared_ptr<ViewController>& controller, bool animated);
  // Null on a one-screen stack.
  virtual std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
  // The controllers taken off, top last; empty when `target` is not in the stack or is the top.
  virtual Stack popToViewController(const std::shared_ptr<ViewController>& target, bool animated);
  virtual Stack popToRootViewControllerAnimated(bool animated);

  // An animated change is running.
  bool isTransitioning() const { return transition_.has_value(); }

  bool isNavigationBarHidden() const { return navigationBarHidden_; }
  void setNavigationBarHidden(bool hidden, bool animated = false) {
    (void)animated;
    navigationBarHidden_ = hidden;
  }

  // Without an entry of its own, a navigation controller shows its root's.
  TabBarItem& tabBarItem() override;
  std::shared_ptr<ViewController> visibleChildViewController() const override { return topViewController(); }

  // Installs the process's interceptor (null restores the plain behaviour); returns the previous one.
  static std::shared_ptr<NavigationInterceptor> setInterceptor(
      std::shared_ptr<NavigationInterceptor> interceptor);

 protected:
  std::vector<std::shared_ptr<ViewController>> childrenForAppearance() const override;
  void loadView() override;
  void viewWillLayoutSubviews() override;

 private:
  enum class Direction { Push, Pop };
  struct Transition {
    std::shared_ptr<ViewController> from;
    std::shared_ptr<ViewController> to;
    Stack removed;
    Stack added;
    std::uint64_t id = 0;
  };

  void doPush(const std::shared_ptr<ViewController>& controller, bool animated);
  std::shared_ptr<ViewController> doPop(bool animated);
  Stack doPopTo(const std::shared_ptr<ViewController>& target, bool animated);
  // Replaces the stack; returns the controllers taken off.
  Stack change(Stack stack, bool animated, Direction direction);
  void finishTransition();
  void settle(const Transition& transition);
  void updateBottomBar();

  Stack stack_;
  std::optional<Transition> transition_;
  std::uint64_t nextTransitionId_ = 1;
  bool navigationBarHidden_ = true;
};

}  // namespace ui
