#include "app/utils/DrawerExtension.h"

#include <memory>

#include "app/AppDelegate.h"
#include "app/base/BaseViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/DrawerController.h"
#include "platform/ui/Window.h"

namespace {

const char kLeftSideAnimatingKey = 0;

void applyStatusBarStyleOf(const std::shared_ptr<ui::ViewController>& controller) {
  auto screen = std::dynamic_pointer_cast<BaseViewController>(controller);
  const auto style = screen ? screen->tqn_preferredStatusBarStyle() : ui::StatusBarStyle::Default;
  ui::Application::shared().setStatusBarStyle(style, false);
}

class TqnDrawerHooks final : public ui::DrawerInterceptor {
 public:
  void panGestureCallback(ui::DrawerController&, const ui::DrawerPan&,
                          const std::function<void()>& proceed) override {
    // A drag towards the menu first closes the keyboard of whatever screen is below.
    if (auto window = ui::Application::shared().keyWindow()) window->endEditing(true);
    proceed();
  }

  void setOpenSide(ui::DrawerController& drawer, ui::DrawerSide side,
                   const std::function<void()>& proceed) override {
    proceed();
    switch (side) {
      case ui::DrawerSide::Left:
        applyStatusBarStyleOf(drawer.leftDrawerViewController());
        break;
      case ui::DrawerSide::None: {
        auto delegate = AppDelegate::getAppDelegate();
        applyStatusBarStyleOf(delegate ? delegate->getCurrentVC() : nullptr);
        break;
      }
      default:
        break;
    }
  }
};

std::shared_ptr<ui::DrawerInterceptor>& installedHooks() {
  static std::shared_ptr<ui::DrawerInterceptor> hooks;
  return hooks;
}

// The flag goes down when the container has finished, or refused, the move.
ui::DrawerController::Completion lowerFlagWhenDone(ui::DrawerController& drawer) {
  std::weak_ptr<ui::ViewController> weak = drawer.weak_from_this();
  return [weak](bool) {
    if (auto strong = std::static_pointer_cast<ui::DrawerController>(weak.lock())) {
      DrawerExtension::setLeftSideAnimating(*strong, false);
    }
  };
}

}  // namespace

namespace DrawerExtension {

bool leftSideAnimating(const ui::DrawerController& drawer) {
  auto flag = drawer.associatedObject<bool>(&kLeftSideAnimatingKey);
  return flag && *flag;
}

void setLeftSideAnimating(ui::DrawerController& drawer, bool animating) {
  drawer.setAssociatedObject(&kLeftSideAnimatingKey, std::make_shared<bool>(animating));
}

void openLeftView(ui::DrawerController& drawer) {
  setLeftSideAnimating(drawer, true);
  drawer.toggleDrawerSide(ui::DrawerSide::Left, true, lowerFlagWhenDone(drawer));
}

void closeLeftView(ui::DrawerController& drawer) {
  setLeftSideAnimating(drawer, true);
  drawer.closeDrawerAnimated(true, lowerFlagWhenDone(drawer));
}

void setPanEnabled(ui::DrawerController& drawer, bool enabled) {
  drawer.setOpenDrawerGestureModeMask(enabled ? ui::OpenDrawerGesture::All : ui::OpenDrawerGesture::None);
}

void install() {
  if (installedHooks()) return;
  installedHooks() = std::make_shared<TqnDrawerHooks>();
  ui::DrawerController::setInterceptor(installedHooks());
}

void uninstall() {
  if (!installedHooks()) return;
  ui::DrawerController::setInterceptor(nullptr);
  installedHooks().reset();
}

}  // namespace DrawerExtension
