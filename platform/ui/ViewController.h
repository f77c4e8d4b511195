#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TabBar.h"
#include "platform/ui/View.h"

namespace ui {

class NavigationController;
class TabBarController;

// Same values as the platform's.
enum class StatusBarStyle { Default = 0, LightContent = 1 };

// Where a controller's view stands with respect to the screen.
enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

enum class AppearanceEvent { WillAppear, DidAppear, WillDisappear, DidDisappear };

// One screen (or a container of screens): it owns a view made on first use
// and hears when that view comes and goes. Containers (navigation, tab bar,
// drawer) and the window send the appearance callbacks; a controller's own
// children whose views lie inside its view hear them too.
//
// Controllers are made with std::make_shared: parent, child and presentation
// links need shared_from_this. They belong to the main thread.
class ViewController : public Responder, public View::LayoutObserver {
  UI_CLASS(ViewController, Responder)

 public:
  // Modal presentation and dismissal take this long when animated (seconds).
  static constexpr double kPresentationDuration = 0.35;

  ViewController();
  ~ViewController() override;
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  std::shared_ptr<ViewController> shared_from_this() {
    return std::static_pointer_cast<ViewController>(Responder::shared_from_this());
  }
  std::weak_ptr<ViewController> weak_from_this() {
    return std::static_pointer_cast<ViewController>(Responder::weak_from_this().lock());
  }

  // The view, loaded on first use: loadView() and then viewDidLoad().
  std::shared_ptr<View> view();
  std::shared_ptr<View> viewIfLoaded() const { return view_; }
  bool isViewLoaded() const { return view_ != nullptr; }
  // Makes this controller the view's owner (next in its responder chain).
  void setView(std::shared_ptr<View> view);
  // Builds the view; the default is a plain view as large as the screen.
  // Overrides call setView.
  virtual void loadView();
  virtual void viewDidLoad() {}

  virtual void viewWillAppear(bool animated) { (void)animated; }
  virtual void viewDidAppear(bool animated) { (void)animated; }
  virtual void viewWillDisappear(bool animated) { (void)animated; }
  virtual void viewDidDisappear(bool animated) { (void)animated; }
  // Around each layout pass of the view.
  void viewWillLayoutSubviews() override {}
  void viewDidLayoutSubviews() override {}
  // The default does nothing; the application passes the warning to every controller.
  virtual void didReceiveMemoryWarning() {}

  Appearance appearance() const { return appearance_; }
  // Appearing or appeared: the view is (about to be) on screen.
  bool isViewVisible() const {
    return appearance_ == Appearance::Appearing || appearance_ == Appearance::Appeared;
  }
  // For containers: bracket a change of this controller's visibility. Each
  // pair sends will... then did...; a begin that changes nothing (appearing
  // while appeared) is ignored, as is an end without a begin. Children that
  // take part in this controller's appearance get the same calls after it.
  void beginAppearanceTransition(bool isAppearing, bool animated);
  void endAppearanceTransition();

  const std::string& title() const { return title_; }
  virtual void setTitle(const std::string& title) { title_ = title; }
  // This controller's entry when it is a tab.
  virtual TabBarItem& tabBarItem() { return tabBarItem_; }
  const std::string& restorationIdentifier() const { return restorationIdentifier_; }
  void setRestorationIdentifier(const std::string& identifier) { restorationIdentifier_ = identifier; }
  // The tab bar hides while this controller is in the selected tab's navigation stack.
  bool hidesBottomBarWhenPushed() const { return hidesBottomBarWhenPushed_; }
  void setHidesBottomBarWhenPushed(bool hides) { hidesBottomBarWhenPushed_ = hides; }

  // Children. addChildViewController sends the child willMoveToParentViewController
  // with this controller; removeFromParentViewController sends didMoveToParentViewController
  // with null. The other two calls are the container's to make.
  virtual void addChildViewController(const std::shared_ptr<ViewController>& child);
  void removeFromParentViewController();
  const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
  virtual void willMoveToParentViewController(const std::shared_ptr<ViewController>& parent) { (void)parent; }
  virtual void didMoveToParentViewController(const std::shared_ptr<ViewController>& parent) { (void)parent; }
  std::shared_ptr<ViewController> parentViewController() const { return parent_.lock(); }
  // The nearest ancestor of that kind, or null.
  std::shared_ptr<NavigationController> navigationController() const;
  std::shared_ptr<TabBarController> tabBarController() const;
  // The child that fills this controller now (a stack's top, the selected tab,
  // the drawer's centre); null for a plain controller.
  virtual std::shared_ptr<ViewController> visibleChildViewController() const { return nullptr; }

  // Modal presentation. The presentation is made by the top of this
  // controller's family (the window's root or a presented controller), which
  // becomes the presented one's presentingViewController. A present while that
  // one already presents, or while a presentation or dismissal runs, is
  // ignored (no completion). Order: presenting viewWillDisappear, presented
  // viewWillAppear, then presented viewDidAppear, presenting viewDidDisappear;
  // the completion runs last. Animated, the ends come kPresentationDuration
  // later on the main queue's clock.
  void presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                             std::function<void()> completion = {});
  // On a presenting controller: dismisses what it presented (and whatever that
  // presented in turn). On a presented one or anything inside it: dismisses it.
  // Order: dismissed viewWillDisappear, presenting viewWillAppear, presenting
  // viewDidAppear, dismissed viewDidDisappear, completion. With nothing to
  // dismiss the completion runs at once; during a transition the call is ignored.
  void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
  // This controller's, or the nearest ancestor's.
  std::shared_ptr<ViewController> presentingViewController() const;
  std::shared_ptr<ViewController> presentedViewController() const;
  // Whether a presentation or dismissal from or of this controller is under way.
  bool isModalTransitionInProgress() const { return modalTransition_; }

  // The status bar this screen wants while it is on top. The application
  // takes them when the screen is about to appear and when the screen calls
  // setNeedsStatusBarAppearanceUpdate (unless the application's status bar
  // is not based on screens: Application::setViewControllerBasedStatusBarAppearance).
  virtual bool prefersStatusBarHidden() const { return false; }
  virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::Default; }
  // The child whose wishes stand for this controller's: the visible child
  // (a stack's top, the selected tab, the drawer's centre) unless overridden.
  virtual std::shared_ptr<ViewController> childViewControllerForStatusBarStyle() const {
    return visibleChildViewController();
  }
  virtual std::shared_ptr<ViewController> childViewControllerForStatusBarHidden() const {
    return visibleChildViewController();
  }
  // The wishes above changed: the status bar follows the screen on top again.
  void setNeedsStatusBarAppearanceUpdate();

  // The view's superview, else the presenting controller, else the parent.
  std::shared_ptr<Responder> nextResponder() const override;

  // Runs for every controller just before each appearance callback (the app's
  // transition guard hears appearances this way). Returns the previous hook.
  using AppearanceHook = std::function<void(ViewController&, AppearanceEvent, bool animated)>;
  static AppearanceHook setAppearanceHook(AppearanceHook hook);

 protected:
  // The children that share this controller's appearance. By default those
  // whose views lie inside this controller's view.
  virtual std::vector<std::shared_ptr<ViewController>> childrenForAppearance() const;
  // For containers that keep their children in an order of their own.
  void reorderChildViewControllers(const std::vector<std::shared_ptr<ViewController>>& order);

 private:
  std::shared_ptr<ViewController> familyTop();
  void sendAppearance(AppearanceEvent event, bool animated);

  std::shared_ptr<View> view_;
  bool loadingView_ = false;
  Appearance appearance_ = Appearance::Disappeared;
  bool appearanceAnimated_ = false;
  std::string title_;
  TabBarItem tabBarItem_;
  std::string restorationIdentifier_;
  bool hidesBottomBarWhenPushed_ = false;
  std::weak_ptr<ViewController> parent_;
  std::vector<std::shared_ptr<ViewController>> children_;
  std::shared_ptr<ViewController> presented_;
  std::weak_ptr<ViewController> presenting_;
  bool modalTransition_ = false;
};

}  // namespace ui
