#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

class TqnAppData;
class TqnDataBase;
class TqnGlobalData;

// The base of the application's screens. It hides the platform's navigation
// bar and draws its own: a white bar with a centred title, a back button on
// pushed screens, an optional right button and a hairline under it. It sets
// the status bar when the screen appears, reports page begin and end to the
// usage analytics under the class name, lets the side menu be dragged open
// only on a tab's root screen with a user signed in, and is the login gate
// that screens pass before anything that needs a user.
//
// Subclasses call the base first in viewDidLoad, viewWillAppear,
// viewWillDisappear and didReceiveMemoryWarning. Main thread only.
class BaseViewController : public ui::ViewController {
  UI_CLASS(BaseViewController, ViewController)

 public:
  static constexpr double kBarHeight = 64;
  // Before system version 7 there was no status bar above the bar.
  static constexpr double kOldBarHeight = 44;
  static constexpr const char* kBackImage = "navigation_back_black";
  static constexpr const char* kLoginScreen = "KPLoginViewController";

  // Where the screens find the application's services; unset members take
  // the application's own.
  struct Environment {
    std::function<std::shared_ptr<TqnAppData>()> appData;
    std::function<std::shared_ptr<TqnDataBase>()> database;
    std::function<std::shared_ptr<TqnGlobalData>()> globalData;
  };
  static void setEnvironment(Environment environment);
  // The settings archive the screens and their views read and write: the
  // environment's, else the application's.
  static std::shared_ptr<TqnAppData> appData();
  static std::shared_ptr<TqnDataBase> database();
  // The global state once the start-up has made it; a screen never makes it (null before).
  static std::shared_ptr<TqnGlobalData> globalData();

  // 64, or 44 on a system version below 7.
  static double navigationBarHeight();

  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  // The image downloader's memory cache goes (its disk cache stays).
  void didReceiveMemoryWarning() override;
  // The bar's title shows it too.
  void setTitle(const std::string& title) override;

  // The back button's action: pops one screen, animated.
  virtual void backBtnClick(ui::Control* sender);
  // What screens with a left button of their own call; by default the back action.
  virtual void leftButtonDidClicked();

  // The login gate. With a user signed in: false, nothing shown. Without one:
  // the login screen, as the root of a new navigation controller, is
  // presented from the root drawer, and true; the caller then stops.
  bool needLogin();
  // True when the settings hold a user id (an empty one is signed out).
  static bool hasStoredUser();

  // Replace the bar's left (right) button. Neither has an action: the
  // caller adds one to leftButton() (rightButton()).
  void initWithLeftButtonWithImage(ui::ImagePtr image, const std::optional<std::string>& name);
  void initWithRightButtonWithImage(ui::ImagePtr image, const std::optional<std::string>& name);

  // The status bar style the screen wants; screens with a dark header answer LightContent.
  virtual ui::StatusBarStyle tqn_preferredStatusBarStyle() const { return ui::StatusBarStyle::Default; }

  // The bar and its parts, made in viewDidLoad (null before).
  const std::shared_ptr<ui::ImageView>& navImageView() const { return navImageView_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::Button>& leftButton() const { return leftButton_; }
  const std::shared_ptr<ui::Button>& rightButton() const { return rightButton_; }
  const std::shared_ptr<ui::Label>& linLabel() const { return linLabel_; }

 protected:
  // The first controller of its navigation stack (a tab's root, a presented stack's root).
  bool isRootOfNavigation() const;

 private:
  std::shared_ptr<ui::ImageView> navImageView_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Button> leftButton_;
  std::shared_ptr<ui::Button> rightButton_;
  std::shared_ptr<ui::Label> linLabel_;
};
