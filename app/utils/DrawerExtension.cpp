#include "app/utils/DrawerExtension.h"

#include <memory>

#include "platform/ui/DrawerController.h"

namespace {

const char kLeftSideAnimatingKey = 0;

}  // namespace

namespace DrawerExtension {

bool leftSideAnimating(const ui::DrawerController& drawer) {
  auto flag = drawer.associatedObject<bool>(&kLeftSideAnimatingKey);
  return flag && *flag;
}

void setLeftSideAnimating(ui::DrawerController& drawer, bool animating) {
  drawer.setAssociatedObject(&kLeftSideAnimatingKey, std::make_shared<bool>(animating));
}

void setPanEnabled(ui::DrawerController& drawer, bool enabled) {
  drawer.setOpenDrawerGestureModeMask(enabled ? ui::OpenDrawerGesture::All : ui::OpenDrawerGesture::None);
}

}  // namespace DrawerExtension
