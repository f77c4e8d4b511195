#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "app/utils/Rgb.h"
#include "models/community/UserAccounts.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/ViewController.h"
#include "services/location/TqnLocationManager.h"

class BaseViewController;
namespace ui {
class Label;
class TableView;
}  // namespace ui

// What the school screens share: the class names of the screens they open by
// name, where they find the locator, the area record of a chain's mode and
// their registration.
namespace SchoolScreens {

inline constexpr const char* kSelectGradeScreen = "SelectGradeViewController";
inline constexpr const char* kSchoolYardScreen = "SelectSchoolYardViewController";
inline constexpr const char* kInviteScreen = "InviteViewController";
inline constexpr const char* kUserDetailScreen = "UserDetailViewController";
inline constexpr const char* kUploadPaperInfoScreen = "UploadPaperInfoViewController";

// Locating gives up after this long: a locator may never answer.
inline constexpr std::chrono::seconds kLocateTimeout{15};

struct Environment {
  // Asks where the phone is; default: the shared location manager.
  std::function<void(TqnLocationManager::Completed)> locate;
};
void setEnvironment(Environment environment);
void locate(TqnLocationManager::Completed completed);

// The record a chain writes: the upload record in upload mode, else the
// selection record. Null before the global state exists.
std::shared_ptr<TqnRegisterInfo> recordOf(bool fromInfoSelect);

// The user whose area marks the lists: the signed-in one when a user id is
// stored, else the one being registered (either may be null).
std::shared_ptr<TqnUser> markingUser();

// 0 to 255 a component; the opaque one is the helper all screens share.
using ::rgb;
ui::Color rgb(int r, int g, int b, double a);
void logEvent(const char* name);

// The white back button of the school pages under a coloured bar, going
// back through the screen's leftButtonDidClicked; the bar's hairline goes.
void useWhiteBackButton(BaseViewController& screen);
// The red bar of a school's pages, the school page's header height high:
// the white back button, a white right button titled `rightTitle` (its
// action is the caller's), the title white in bold 22, and under it a white
// centred line in `lineFontSize`, which is returned already in the bar.
std::shared_ptr<ui::Label> dressRedBar(BaseViewController& screen, const char* rightTitle, double lineFontSize);
// The list of a choice screen from the bar down to `bottomInset` above the
// foot of the screen, with an empty footer and the screen as its source and
// delegate.
std::shared_ptr<ui::TableView> makeChoiceTable(BaseViewController& screen, double bottomInset = 0);

// Registers the school screens over their placeholders, with placeholders
// for the screens they open that nobody registered. Later calls do nothing.
void registerScreens();

}  // namespace SchoolScreens
