/*
 * Holds the one installed application and acts out its life for callers: windows with their root
 * controllers, the status bar, outgoing addresses and the moves between active, inactive and
 * background. Window calls go through a table of entries that hold the window weakly and its root
 * strongly, and key window lookups start from there to find roots, presentations and the screen on
 * top. The simulate calls move one shared state value, building longer moves out of the single
 * steps, and each step sets the state before it tells the delegate. Where a step also posts a
 * notification, that comes after the delegate's callback.
 */
#include "platform/ui/Application.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/MainQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ApplicationNotifications.h"
#include "platform/ui/Screen.h"

namespace ui {
namespace {

// Empty until first use and again after a null is installed; sharedPointer() fills it on demand.
std::shared_ptr<Application>& installed() {
  static std::shared_ptr<Application> application;
  return application;
}

std::string schemeOf(const std::string& url) {
  auto colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return {};
  std::string scheme = url.substr(0, colon);
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // plain char can hold.
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return scheme;
}

// Layout runs between the two halves of the transition, so the view has its final frames before
// the appearance ends. A controller whose view is not loaded gets the transition without a layout.
void appear(ViewController& controller) {
  controller.beginAppearanceTransition(true, false);
  if (auto view = controller.viewIfLoaded()) view->layoutIfNeeded();
  controller.endAppearanceTransition();
}

}  // namespace

// True lets simulateLaunch go on to hand over the launch address.
bool ApplicationDelegate::applicationDidFinishLaunchingWithOptions(Application&, const LaunchOptions&) {
  return true;
}

bool ApplicationDelegate::applicationOpenURL(Application&, const std::string&, const std::string&) {
  return false;
}

void ApplicationDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken(Application&,
                                                                                      const std::string&) {}

void ApplicationDelegate::applicationDidFailToRegisterForRemoteNotificationsWithError(Application&,
                                                                                      const std::string&) {}

void ApplicationDelegate::applicationDidReceiveRemoteNotification(
    Application&, const std::string&, std::function<void(BackgroundFetchResult)> completion) {
  if (completion) completion(BackgroundFetchResult::NoData);
}

Application::Application() = default;
Application::~Application() = default;

Application& Application::shared() { return *sharedPointer(); }

std::shared_ptr<Application> Application::sharedPointer() {
  auto& application = installed();
  if (!application) application = std::make_shared<Application>();
  return application;
}

std::shared_ptr<Application> Application::setShared(std::shared_ptr<Application> application) {
  auto previous = std::move(installed());
  installed() = std::move(application);
  return previous;
}

// An expired entry locks to null, which never equals the address of a live window, so a dead
// window's entry cannot match. The pointer is into the vector and holds only until an entry is
// added or erased.
Application::WindowEntry* Application::entry(const Window& window) {
  for (auto& e : windows_) {
    if (e.window.lock().get() == &window) return &e;
  }
  return nullptr;
}

const Application::WindowEntry* Application::entry(const Window& window) const {
  return const_cast<Application*>(this)->entry(window);
}

std::vector<std::shared_ptr<Window>> Application::windows() const {
  std::vector<std::shared_ptr<Window>> list;
  for (const auto& e : windows_) {
    if (auto window = e.window.lock(); window && e.visible) list.push_back(window);
  }
  return list;
}

bool Application::isVisible(const Window& window) const {
  const auto* e = entry(window);
  return e && e->visible;
}

// Finds the window's entry or appends a hidden one without a root. Appending can move or erase
// other entries, so references from earlier calls must not be kept across this one.
Application::WindowEntry& Application::entryAdding(const std::shared_ptr<Window>& window) {
  if (auto* e = entry(*window)) return *e;
  // Windows nobody holds any more take their roots with them.
  std::erase_if(windows_, [](const WindowEntry& e) { return e.window.expired(); });
  windows_.push_back({window, nullptr, false});
  return windows_.back();
}

void Application::makeKeyAndVisible(const std::shared_ptr<Window>& window) {
  if (!window) return;
  auto* e = &entryAdding(window);
  keyWindow_ = window;
  window->setHidden(false);
  if (e->visible) return;
  // Set before the root appears, so a callback that calls makeKeyAndVisible again returns early
  // and the root does not appear twice.
  e->visible = true;
  if (auto root = e->root) appear(*root);
}

void Application::setRootViewController(const std::shared_ptr<Window>& window,
                                        const std::shared_ptr<ViewController>& controller) {
  if (!window) return;
  auto* e = &entryAdding(window);
  if (e->root == controller) return;
  // Keeps the old root alive through its callbacks once the entry has let go of it. Visibility is
  // copied as well, because those callbacks may add windows and move the entry; it is not read
  // again after the new root is stored.
  auto old = e->root;
  bool visible = e->visible;
  e->root = controller;
  if (old) {
    // What the old root presented goes with it.
    if (old->presentedViewController()) old->dismissViewControllerAnimated(false);
    if (visible) old->beginAppearanceTransition(false, false);
    // A view that has since moved to another parent is left where it is.
    if (auto oldView = old->viewIfLoaded(); oldView && oldView->superview() == window)
      oldView->removeFromSuperview();
    if (visible) old->endAppearanceTransition();
  }
  if (!controller) return;
  auto rootView = controller->view();
  rootView->setFrame(window->bounds());
  // Below whatever else the window shows (overlays added to the key window).
  window->insertSubview(rootView, 0);
  if (visible) appear(*controller);
}

std::shared_ptr<ViewController> Application::rootViewController(const Window& window) const {
  const auto* e = entry(window);
  return e ? e->root : nullptr;
}

std::shared_ptr<ViewController> Application::rootViewController() const {
  auto key = keyWindow();
  return key ? rootViewController(*key) : nullptr;
}

std::shared_ptr<ViewController> Application::presentedViewController() const {
  auto root = rootViewController();
  if (!root) return nullptr;
  std::shared_ptr<ViewController> last;
  // With root presenting A and A presenting B, this ends on B; with nothing presented it stays
  // null, unlike topViewController(), which falls back to the root.
  for (auto c = root->presentedViewController(); c; c = c->presentedViewController()) last = c;
  return last;
}

// Presentations are followed first and visible children second, so a container that was presented
// is still opened up to the child it shows.
std::shared_ptr<ViewController> Application::topViewController(std::shared_ptr<ViewController> from) {
  if (!from) return nullptr;
  while (auto presented = from->presentedViewController()) from = presented;
  while (auto child = from->visibleChildViewController()) from = child;
  return from;
}

std::shared_ptr<ViewController> Application::topViewController() const {
  return topViewController(rootViewController());
}

void Application::setStatusBarStyle(StatusBarStyle style, bool) {
  // A redraw is asked for only on a real change, so the comparison has to come before the
  // assignment.
  if (style != statusBarStyle_) invalidateDisplay();
  statusBarStyle_ = style;
}

void Application::setStatusBarHidden(bool hidden, StatusBarAnimation) {
  if (hidden != statusBarHidden_) invalidateDisplay();
  statusBarHidden_ = hidden;
}

// Style and visibility are followed down separate chains, since a container may name a different
// child for each. A controller that names itself ends its chain, which would otherwise loop
// forever.
void Application::applyStatusBarPreferences(const ViewController& controller) {
  if (!statusBarFromScreens_) return;
  const ViewController* forStyle = &controller;
  while (auto child = forStyle->childViewControllerForStatusBarStyle()) {
    if (child.get() == forStyle) break;
    forStyle = child.get();
  }
  const ViewController* forHidden = &controller;
  while (auto child = forHidden->childViewControllerForStatusBarHidden()) {
    if (child.get() == forHidden) break;
    forHidden = child.get();
  }
  setStatusBarStyle(forStyle->preferredStatusBarStyle());
  setStatusBarHidden(forHidden->prefersStatusBarHidden());
}

void Application::updateStatusBarAppearance() {
  auto root = rootViewController();
  if (!root) return;
  std::shared_ptr<ViewController> top = root;
  while (auto presented = top->presentedViewController()) top = presented;
  applyStatusBarPreferences(*top);
}

Rect Application::statusBarFrame() const {
  return {0, 0, Screen::size().width, statusBarHidden_ ? 0.0 : 20.0};
}

// The query is recorded whatever the answer, so refused addresses show up in the list too.
bool Application::canOpenURL(const std::string& url) {
  canOpenQueries_.push_back(url);
  return openableSchemes_.count(schemeOf(url)) > 0;
}

bool Application::openURL(const std::string& url) {
  openedURLs_.push_back(url);
  return openableSchemes_.count(schemeOf(url)) > 0;
}

bool Application::simulateLaunch(const LaunchOptions& options) {
  if (launched_) return false;
  // Holds the installed application for the whole call, so a callback that installs another one
  // does not drop its last reference midway.
  auto self = sharedPointer();
  launched_ = true;
  state_ = ApplicationState::Inactive;
  bool answer = delegate_ ? delegate_->applicationDidFinishLaunchingWithOptions(*this, options) : true;
  // A delegate that answers false is not given the address, yet the application still becomes
  // active. The result is the answer to the launch, not to the address.
  if (answer && options.url && delegate_) {
    delegate_->applicationOpenURL(*this, *options.url, options.sourceApplication.value_or(""));
  }
  simulateBecomeActive();
  return answer;
}

void Application::simulateResignActive() {
  if (state_ != ApplicationState::Active) return;
  state_ = ApplicationState::Inactive;
  if (delegate_) delegate_->applicationWillResignActive(*this);
  fnd::NotificationCenter::defaultCenter().post(kApplicationWillResignActiveNotification, this);
}

void Application::simulateEnterBackground() {
  if (state_ == ApplicationState::Background) return;
  // Does nothing unless active, so from inactive the delegate hears only of the background.
  simulateResignActive();
  state_ = ApplicationState::Background;
  if (delegate_) delegate_->applicationDidEnterBackground(*this);
  fnd::NotificationCenter::defaultCenter().post(kApplicationDidEnterBackgroundNotification, this);
}

void Application::simulateEnterForeground() {
  if (state_ != ApplicationState::Background) return;
  state_ = ApplicationState::Inactive;
  if (delegate_) delegate_->applicationWillEnterForeground(*this);
}

void Application::simulateBecomeActive() {
  simulateEnterForeground();
  // Stops when already active, and also when the foreground callback has itself moved the state
  // on.
  if (state_ != ApplicationState::Inactive) return;
  state_ = ApplicationState::Active;
  if (delegate_) delegate_->applicationDidBecomeActive(*this);
  fnd::NotificationCenter::defaultCenter().post(kApplicationDidBecomeActiveNotification, this);
}

void Application::simulateBackgroundFor(fnd::Duration away) {
  simulateEnterBackground();
  // The clock moves while the state is Background, so whatever the queue runs in that time sees
  // the application as away.
  fnd::MainQueue::main()->advance(away);
  simulateBecomeActive();
}

void Application::simulateTerminate() {
  simulateEnterBackground();
  if (delegate_) delegate_->applicationWillTerminate(*this);
}

void Application::forEachController(const std::function<void(ViewController&)>& visit) const {
  std::function<void(const std::shared_ptr<ViewController>&)> walk =
      [&](const std::shared_ptr<ViewController>& c) {
        visit(*c);
        auto children = c->childViewControllers();
        for (const auto& child : children) walk(child);
        // Presentations hang off the top of each family.
        if (!c->parentViewController()) {
          if (auto presented = c->presentedViewController()) walk(presented);
        }
      };
  // Roots are gathered before any visit, so a visitor that changes the window table does not
  // disturb the loop over it.
  std::vector<std::shared_ptr<ViewController>> roots;
  for (const auto& e : windows_) {
    if (e.root && !e.window.expired()) roots.push_back(e.root);
  }
  for (const auto& root : roots) walk(root);
}

void Application::simulateMemoryWarning() {
  if (delegate_) delegate_->applicationDidReceiveMemoryWarning(*this);
  // The controllers are collected and held first, because a warning handler may drop children or
  // presentations while the rest are still to be told.
  std::vector<std::shared_ptr<ViewController>> all;
  forEachController([&](ViewController& c) { all.push_back(c.shared_from_this()); });
  for (const auto& c : all) c->didReceiveMemoryWarning();
}

bool Application::simulateOpenURL(const std::string& url, const std::string& sourceApplication) {
  // From the background the application comes forward, handles the address,
  // and only then becomes active.
  bool wasActive = state_ == ApplicationState::Active;
  simulateEnterForeground();
  bool handled = delegate_ && delegate_->applicationOpenURL(*this, url, sourceApplication);
  // An application that was inactive also becomes active here, while one already active gets no
  // state callbacks.
  if (!wasActive) simulateBecomeActive();
  return handled;
}

void Application::simulateDeviceToken(const std::string& deviceToken) {
  if (delegate_) delegate_->applicationDidRegisterForRemoteNotificationsWithDeviceToken(*this, deviceToken);
}

void Application::simulateRemoteNotification(const std::string& payload,
                                             std::function<void(BackgroundFetchResult)> completion) {
  // Gives the delegate something callable in every case, so it need not test for an empty
  // completion.
  if (!completion) completion = [](BackgroundFetchResult) {};
  if (delegate_) {
    delegate_->applicationDidReceiveRemoteNotification(*this, payload, std::move(completion));
  } else {
    completion(BackgroundFetchResult::NoData);
  }
}

// The new application is built before it is installed, which relies on application_ being declared
// ahead of previous_. Nested scopes must end in reverse order for each to put back the right one.
ScopedApplication::ScopedApplication()
    : application_(std::make_shared<Application>()), previous_(Application::setShared(application_)) {}

ScopedApplication::~ScopedApplication() { Application::setShared(previous_); }

}  // namespace ui
