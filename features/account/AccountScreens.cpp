#include "features/account/AccountScreens.h"

#include "framework/Request/QReqResultContext.h"
#include "framework/base/QException.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/NavigationController.h"
#include "services/location/TqnLocationManager.h"

#include "features/zone/BannerViewController.h"
#include "features/account/UserHeadViewController.h"
#include "features/messages/MessageViewController.h"
#include "features/messages/TqnOperateMessageService.h"
#include "features/settings/SettingViewController.h"
#include "features/share/PopShareView.h"
#include "features/share/TqnShareAlertView.h"
#include "features/share/TqnShareManager.h"
#include "features/account/KPLoginViewController.h"
#include "features/account/UserDetailViewController.h"
#include "features/account/InviteViewController.h"
#include "features/account/RegisterViewController.h"

namespace AccountScreens {

namespace {

Environment& environment() {
  static Environment env;
  return env;
}

}  // namespace

void setEnvironment(Environment env) { environment() = std::move(env); }

std::optional<std::int64_t> locatedProvinceId() {
  if (environment().provinceId) return environment().provinceId();
  auto manager = TqnLocationManager::shareManager();
  return manager ? manager->getProvinceID() : std::nullopt;
}

std::optional<std::int64_t> locatedCityId() {
  if (environment().cityId) return environment().cityId();
  auto manager = TqnLocationManager::shareManager();
  return manager ? manager->getCityID() : std::nullopt;
}

std::string thirdLoginPassword() {
  auto& settings = fnd::Settings::shared();
  if (!settings.isDefined(kThirdLoginPasswordSetting)) settings.define(kThirdLoginPasswordSetting, "", true);
  return settings.value(kThirdLoginPasswordSetting);
}

void registerScreens() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  auto& settings = fnd::Settings::shared();
  if (!settings.isDefined(kThirdLoginPasswordSetting)) settings.define(kThirdLoginPasswordSetting, "", true);
  ScreenRegistry::registerScreens();
  ScreenRegistry::registerScreen<KPLoginViewController>();
  ScreenRegistry::registerScreen<RegisterViewController>();
  ScreenRegistry::registerScreen<InviteViewController>();
  ScreenRegistry::registerScreen<UserDetailViewController>();
  ScreenRegistry::registerScreen<UserHeadViewController>();
  // Messages, settings and about, the banner page and the share panels.
  ScreenRegistry::registerScreen<MessageViewController>();
  ScreenRegistry::registerScreen<SettingViewController>();
  ScreenRegistry::registerScreen<AboutUsViewController>();
  ScreenRegistry::registerScreen<ServiceViewController>();
  BannerScreens::registerScreen();
  ScreenRegistry::registerView(tqnshare::kTqnShareAlertView, [] { return TqnShareAlertView::shareAlertView(); });
  ScreenRegistry::registerView(tqnshare::kPopShareView, [] { return std::make_shared<PopShareView>(); });
  TqnShareManager::defineSettings(settings);
  // The choice screens belong to the schools work; until it registers them
  // they are placeholders under their names.
  for (const char* name : {kSelectGradeScreen, kSchoolYardScreen}) {
    if (!ScreenRegistry::isRegistered(name)) {
      const std::string className = name;
      ScreenRegistry::registerScreen(className, [className] {
        return std::make_shared<PlaceholderViewController>(className);
      });
    }
  }
}

void installServices() {
  TqnShareService::install(TqnShareManager::shareManager());
  TqnOperateMessage::install(std::make_shared<TqnOperateMessageService>());
}

void closeAccountFlow(ui::ViewController& screen) {
  auto navigation = screen.navigationController();
  std::shared_ptr<ui::ViewController> presenter =
      navigation ? navigation->presentingViewController() : screen.presentingViewController();
  if (presenter) {
    presenter->dismissViewControllerAnimated(true);
  } else if (navigation) {
    navigation->popToRootViewControllerAnimated(true);
  }
}

std::shared_ptr<ui::ViewController> pushByName(ui::ViewController& screen, const std::string& className) {
  auto navigation = screen.navigationController();
  auto next = ScreenRegistry::create(className);
  if (!navigation || !next) return nullptr;
  navigation->pushViewController(next, true);
  return next;
}

std::shared_ptr<ui::Button> makeEyeButton(const ui::Rect& frame, std::function<void(ui::Button&)> toggled) {
  auto eye = std::make_shared<ui::Button>(ui::ButtonType::Custom, frame);
  eye->setImage(ui::Image::named("login_pwd_secret"));
  eye->setImage(ui::Image::named("login_pwd_open"), ui::ControlState::Selected);
  eye->addTarget([toggled = std::move(toggled)](ui::Control& sender) { toggled(static_cast<ui::Button&>(sender)); },
                 ui::ControlEvent::TouchUpInside);
  return eye;
}

void writePlatformRegistrationDefaults(TqnUser& user, int registerType) {
  user.setPassword(thirdLoginPassword());
  user.setProvinceId(1);
  user.setCityId(0);
  user.setCountyId(0);
  user.setSchoolId(0);
  user.setGradeId(7);
  user.setType(3);
  user.setSex(1);
  user.setRealName("");
  user.setRegisterType(registerType);
  if (auto province = locatedProvinceId()) user.setProvinceId(*province);
  if (auto city = locatedCityId()) user.setCityId(*city);
  user.setId(kRegisterUserId);
}

std::shared_ptr<TqnUser> replyUser(const QReqResultContext& context) {
  auto user = context.hasArg(0) ? context.getModelArg(0, std::make_shared<TqnUser>()) : nullptr;
  if (!user) throw QException("QModelAccessException", "the reply holds no user");
  // A user without an id would sign in as nobody.
  if (!user->hasId()) throw QModelAccessException(*user, "id");
  return user;
}

}  // namespace AccountScreens
