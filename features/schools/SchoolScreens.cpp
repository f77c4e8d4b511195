#include "features/schools/SchoolScreens.h"

#include "app/ScreenRegistry.h"
#include "app/base/BaseViewController.h"
#include "features/schools/SelectAreaViewController.h"
#include "features/schools/SelectCountyViewController.h"
#include "features/schools/SelectGradeViewController.h"
#include "features/schools/SelectSchoolTypeViewController.h"
#include "features/schools/SelectSchoolViewController.h"
#include "features/schools/UploadSchoolViewController.h"
#include "features/schools/SchoolDetailViewController.h"
#include "features/schools/SelectSchoolPartViewController.h"
#include "features/schools/SelectSchoolYardViewController.h"
#include "platform/services/Analytics.h"
#include "services/state/TqnGlobalData.h"

namespace SchoolScreens {

namespace {

Environment& environment() {
  static Environment env;
  return env;
}

}  // namespace

void setEnvironment(Environment env) { environment() = std::move(env); }

void locate(TqnLocationManager::Completed completed) {
  if (environment().locate) {
    environment().locate(std::move(completed));
    return;
  }
  if (auto manager = TqnLocationManager::shareManager()) manager->startLocateWithCompleted(std::move(completed));
}

std::shared_ptr<TqnRegisterInfo> recordOf(bool fromInfoSelect) {
  auto global = BaseViewController::globalData();
  if (!global) return nullptr;
  return fromInfoSelect ? global->uploadAreaInfo() : global->areaInfo();
}

std::shared_ptr<TqnUser> markingUser() {
  auto global = BaseViewController::globalData();
  if (!global) return nullptr;
  return BaseViewController::hasStoredUser() ? global->user : global->registerUser;
}

ui::Color rgb(int r, int g, int b, double a) { return ui::Color::rgb(r / 255.0, g / 255.0, b / 255.0, a); }

void logEvent(const char* name) {
  if (auto analytics = svc::AnalyticsClient::shared()) analytics->event(name);
}

void registerScreens() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  ScreenRegistry::registerScreens();
  ScreenRegistry::registerScreen<SelectGradeViewController>();
  ScreenRegistry::registerScreen<SelectAreaViewController>();
  ScreenRegistry::registerScreen<SelectCountyViewController>();
  ScreenRegistry::registerScreen<SelectSchoolViewController>();
  ScreenRegistry::registerScreen<SelectSchoolTypeViewController>();
  ScreenRegistry::registerScreen<SelectSchoolYardViewController>();
  ScreenRegistry::registerScreen<SelectSchoolPartViewController>();
  ScreenRegistry::registerScreen<SchoolDetailViewController>();
  ScreenRegistry::registerScreen<UploadSchoolViewController>();
  for (const char* name : {kInviteScreen, kUserDetailScreen, kUploadPaperInfoScreen}) {
    if (ScreenRegistry::isRegistered(name)) continue;
    const std::string className = name;
    ScreenRegistry::registerScreen(className,
                                   [className] { return std::make_shared<PlaceholderViewController>(className); });
  }
}

}  // namespace SchoolScreens
