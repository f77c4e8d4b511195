#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui {

class Application;

enum class ApplicationState { Active = 0, Inactive = 1, Background = 2 };

// Posted on the default notification centre (object: the application) after
// the delegate heard of the move to the background.
inline constexpr const char* kApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";

// Same values as the platform's.
enum class StatusBarAnimation { None = 0, Fade = 1, Slide = 2 };
enum class BackgroundFetchResult { NewData = 0, NoData = 1, Failed = 2 };

// What the application was started with.
struct LaunchOptions {
  std::optional<std::string> url;
  std::optional<std::string> sourceApplication;
  // A remote notification that started the application, as its JSON payload.
  std::optional<std::string> remoteNotification;
};

// The application's entry points. Payloads of remote notifications are their
// JSON text, which the application reads with its own parser.
class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  virtual bool applicationDidFinishLaunchingWithOptions(Application& application,
                                                        const LaunchOptions& options);
  virtual void applicationWillResignActive(Application& application) { (void)application; }
  virtual void applicationDidEnterBackground(Application& application) { (void)application; }
  virtual void applicationWillEnterForeground(Application& application) { (void)application; }
  virtual void applicationDidBecomeActive(Application& application) { (void)application; }
  virtual void applicationWillTerminate(Application& application) { (void)application; }
  virtual void applicationDidReceiveMemoryWarning(Application& application) { (void)application; }
  // Another application opened this one with `url`; answers whether it was handled.
  virtual bool applicationOpenURL(Application& application, const std::string& url,
                                  const std::string& sourceApplication);
  virtual void applicationDidRegisterForRemoteNotificationsWithDeviceToken(Application& application,
                                                                           const std::string& deviceToken);
  virtual void applicationDidFailToRegisterForRemoteNotificationsWithError(Application& application,
                                                                           const std::string& error);
  // The default answers NoData at once.
  virtual void applicationDidReceiveRemoteNotification(Application& application, const std::string& payload,
                                                       std::function<void(BackgroundFetchResult)> completion);
};

// The running application: its state, delegate, windows, status bar, icon
// badge and the addresses it asked to open. One per process (shared());
// tests install a fresh one with ScopedApplication and drive the lifecycle
// with the simulate calls, which send the delegate the same callbacks in the
// same order as the system does.
class Application : public Responder {
  UI_CLASS(Application, Responder)

 public:
  Application();
  ~Application() override;

  static Application& shared();
  static std::shared_ptr<Application> sharedPointer();
  // Installs `application` (null makes a fresh one on next use); returns the previous one.
  static std::shared_ptr<Application> setShared(std::shared_ptr<Application> application);

  ApplicationState applicationState() const { return state_; }
  std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_; }
  void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }
  bool hasFinishedLaunching() const { return launched_; }

  // Windows. A window joins the list when first made key and visible.
  std::shared_ptr<Window> keyWindow() const { return keyWindow_.lock(); }
  std::vector<std::shared_ptr<Window>> windows() const;
  // `makeKeyAndVisible`: the window shows and its root controller appears.
  void makeKeyAndVisible(const std::shared_ptr<Window>& window);
  bool isVisible(const Window& window) const;
  // `window.rootViewController = controller`: the controller's view fills the
  // window (replacing the old root's, which is told it disappears, along with
  // anything it presented); on a visible window the new root appears at once.
  void setRootViewController(const std::shared_ptr<Window>& window,
                             const std::shared_ptr<ViewController>& controller);
  std::shared_ptr<ViewController> rootViewController(const Window& window) const;
  // The key window's root.
  std::shared_ptr<ViewController> rootViewController() const;
  // The last controller in the key window root's chain of presentations, or null.
  std::shared_ptr<ViewController> presentedViewController() const;
  // The screen on top: from the last presented controller (or the root) down
  // through the containers' visible children (a stack's top, the selected tab,
  // the drawer's centre).
  std::shared_ptr<ViewController> topViewController() const;
  static std::shared_ptr<ViewController> topViewController(std::shared_ptr<ViewController> from);

  // The status bar (20 points high unless hidden), as the renderer draws it
  // over a window across the screen. Shown with dark content to begin with.
  StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
  void setStatusBarStyle(StatusBarStyle style, bool animated = false);
  bool isStatusBarHidden() const { return statusBarHidden_; }
  void setStatusBarHidden(bool hidden, StatusBarAnimation animation = StatusBarAnimation::None);
  Rect statusBarFrame() const;
  // Whether screens decide the status bar (as by default): a screen about
  // to appear on top, or one that asks with setNeedsStatusBarAppearanceUpdate,
  // sets the style and visibility it prefers. The calls above change it in
  // either case; without screens deciding only they do.
  bool viewControllerBasedStatusBarAppearance() const { return statusBarFromScreens_; }
  void setViewControllerBasedStatusBarAppearance(bool based) { statusBarFromScreens_ = based; }
  // The preferences of the screen on top (through presentations, then each
  // container's child for the status bar), when screens decide.
  void updateStatusBarAppearance();
  // The preferences of `controller`, or of the child that speaks for it, when screens decide.
  void applyStatusBarPreferences(const ViewController& controller);

  int applicationIconBadgeNumber() const { return badge_; }
  void setApplicationIconBadgeNumber(int number) { badge_ = number < 0 ? 0 : number; }

  // Outgoing addresses. canOpenURL answers for the schemes set with
  // setOpenableSchemes ("http" and "https" by default); both calls are recorded.
  bool canOpenURL(const std::string& url);
  bool openURL(const std::string& url);
  void setOpenableSchemes(std::set<std::string> schemes) { openableSchemes_ = std::move(schemes); }
  const std::vector<std::string>& canOpenURLQueries() const { return canOpenQueries_; }
  const std::vector<std::string>& openedURLs() const { return openedURLs_; }
  // The address that opens this application's page in the system settings.
  static constexpr const char* kOpenSettingsURLString = "app-settings:";

  void registerForRemoteNotifications() { registeredForRemote_ = true; }
  bool isRegisteredForRemoteNotifications() const { return registeredForRemote_; }

  // Test drive. Each step sends only what the current state allows (entering
  // the background from active first resigns; becoming active from the
  // background first enters the foreground) and ignores a step to the state
  // it is in.
  // Launch: state inactive, didFinishLaunching, then active (didBecomeActive).
  bool simulateLaunch(const LaunchOptions& options = {});
  void simulateResignActive();
  void simulateEnterBackground();
  void simulateEnterForeground();
  void simulateBecomeActive();
  // Background, `away` on the main queue's clock, then active again.
  void simulateBackgroundFor(fnd::Duration away);
  void simulateTerminate();
  // The delegate first, then every controller in the windows' trees.
  void simulateMemoryWarning();
  bool simulateOpenURL(const std::string& url, const std::string& sourceApplication = "");
  void simulateDeviceToken(const std::string& deviceToken);
  void simulateRemoteNotification(const std::string& payload,
                                  std::function<void(BackgroundFetchResult)> completion = {});

 private:
  struct WindowEntry {
    std::weak_ptr<Window> window;
    std::shared_ptr<ViewController> root;
    bool visible = false;
  };
  WindowEntry* entry(const Window& window);
  const WindowEntry* entry(const Window& window) const;
  WindowEntry& entryAdding(const std::shared_ptr<Window>& window);
  void forEachController(const std::function<void(ViewController&)>& visit) const;

  ApplicationState state_ = ApplicationState::Inactive;
  bool launched_ = false;
  std::shared_ptr<ApplicationDelegate> delegate_;
  std::vector<WindowEntry> windows_;
  std::weak_ptr<Window> keyWindow_;
  StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
  bool statusBarHidden_ = false;
  bool statusBarFromScreens_ = true;
  int badge_ = 0;
  bool registeredForRemote_ = false;
  std::set<std::string> openableSchemes_{"http", "https"};
  std::vector<std::string> canOpenQueries_;
  std::vector<std::string> openedURLs_;
};

// For tests: a fresh shared application for the scope, the previous one back after it.
class ScopedApplication {
 public:
  ScopedApplication();
  ~ScopedApplication();
  ScopedApplication(const ScopedApplication&) = delete;
  ScopedApplication& operator=(const ScopedApplication&) = delete;
  Application& operator*() const { return *application_; }
  Application* operator->() const { return application_.get(); }

 private:
  std::shared_ptr<Application> application_;
  std::shared_ptr<Application> previous_;
};

}  // namespace ui
