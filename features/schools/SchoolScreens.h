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

// Registers the school screens over their placeholders, with placeholders
// for the screens they open that nobody registered. Later calls do nothing.
void registerScreens();

}  // namespace SchoolScreens
