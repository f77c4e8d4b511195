#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/ScreenRegistry.h"
#include "app/utils/Rgb.h"
#include "models/community/UserAccounts.h"
#include "platform/ui/Button.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/ViewController.h"

class QReqResultContext;

// The account screens: login, registration, the registration-finished page,
// the profile and the head image. How they reach what they do not include
// (the grade and school choice, the school page, the recommended answers),
// what they read of the device (the located province), and their
// registration.
namespace AccountScreens {

inline constexpr const char* kLoginScreen = "KPLoginViewController";
inline constexpr const char* kRegisterScreen = "RegisterViewController";
inline constexpr const char* kInviteScreen = "InviteViewController";
inline constexpr const char* kUserDetailScreen = "UserDetailViewController";
inline constexpr const char* kUserHeadScreen = "UserHeadViewController";
inline constexpr const char* kSelectGradeScreen = "SelectGradeViewController";
inline constexpr const char* kSchoolYardScreen = "SelectSchoolYardViewController";
inline constexpr const char* kRecommendAnswersScreen = "AnswerRecommendViewController";

// The one password of every account made through a social platform. A
// secret: no value in the repository, never logged or shown.
inline constexpr const char* kThirdLoginPasswordSetting = "account.thirdLoginPassword";

// What the screens read outside the interface; unset members take the
// application's own (the location service's stored province and city).
struct Environment {
  std::function<std::optional<std::int64_t>()> provinceId;
  std::function<std::optional<std::int64_t>()> cityId;
};
void setEnvironment(Environment environment);
std::optional<std::int64_t> locatedProvinceId();
std::optional<std::int64_t> locatedCityId();

// The setting's value ("" while nobody gave one).
std::string thirdLoginPassword();

// Puts the account screens into the registry over their placeholders, with
// placeholders for the choice screens they push (each unless a screen of
// that name is registered), and defines the setting. Later calls do nothing. Main thread.
void registerScreens();

// The share manager and the push payload handling in place of the shell's
// stand-ins (the start-up calls both). Main thread.
void installServices();

// Ends the account flow: the navigation controller presented for the login
// page goes (animated); a screen not presented is popped to its stack's root.
void closeAccountFlow(ui::ViewController& screen);

// A new screen of the class pushed animated onto the screen's navigation
// controller; the screen pushed, or null when the name makes none.
std::shared_ptr<ui::ViewController> pushByName(ui::ViewController& screen, const std::string& className);

// A colour as the layouts give it, 0 to 255 a component (the one helper all screens share).
using ::rgb;

// The eye button of a password field: closed while the text is hidden,
// open (selected) while it shows; `toggled` runs on each tap.
std::shared_ptr<ui::Button> makeEyeButton(const ui::Rect& frame, std::function<void(ui::Button&)> toggled);

// A tap on `control` runs `action` on the screen `me` gives, while it is there.
template <class Me, class Screen>
void onTap(ui::Control& control, Me me, void (Screen::*action)()) {
  control.addTarget(
      [me = std::move(me), action](ui::Control&) {
        if (auto self = me()) ((*self).*action)();
      },
      ui::ControlEvent::TouchUpInside);
}

// The id a registration user carries until the server names the new user.
inline constexpr std::int64_t kRegisterUserId = 100;

// The platform registration defaults written into `user` in their order.
void writePlatformRegistrationDefaults(TqnUser& user, int registerType);

// The user at position 0 of a login or registration reply, which must be
// there with its id: raises otherwise, so that the request ends as a success
// callback that failed (-5000, which the waiting dialog does not show).
std::shared_ptr<TqnUser> replyUser(const QReqResultContext& context);

}  // namespace AccountScreens
