/*
 * Gives the school screens their common parts: a location lookup that can be replaced, the records
 * they work on, the look of their bars and tables, and their registration. The record and user
 * lookups depend on app-wide global data and return null without it. The bar and table helpers
 * work on the screen passed in, which must already be held by a shared pointer; they leave the
 * second line's text and the placing of the table in the view to the caller.
 */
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
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "services/state/TqnGlobalData.h"

namespace SchoolScreens {

namespace {

Environment& environment() {
  static Environment env;
  return env;
}

}  // namespace

// Replaces everything at once; an Environment without a locate function brings back the shared
// location manager.
void setEnvironment(Environment env) { environment() = std::move(env); }

void locate(TqnLocationManager::Completed completed) {
  if (environment().locate) {
    environment().locate(std::move(completed));
    return;
  }
  if (auto manager = TqnLocationManager::shareManager()) manager->startLocateWithCompleted(std::move(completed));
}

// The flag picks the upload area record over the ordinary one; callers must allow for null.
std::shared_ptr<TqnRegisterInfo> recordOf(bool fromInfoSelect) {
  auto global = BaseViewController::globalData();
  if (!global) return nullptr;
  return fromInfoSelect ? global->uploadAreaInfo() : global->areaInfo();
}

std::shared_ptr<TqnUser> markingUser() {
  auto global = BaseViewController::globalData();
  if (!global) return nullptr;
  // Without a stored user the choice falls to registerUser.
  return BaseViewController::hasStoredUser() ? global->user : global->registerUser;
}

// Scales 0 to 255 down to 0 to 1, so 238 becomes 0.933; dividing by 255.0 rather than 255 avoids
// integer division. Alpha passes unchanged and is expected as 0 to 1.
ui::Color rgb(int r, int g, int b, double a) { return ui::Color::rgb(r / 255.0, g / 255.0, b / 255.0, a); }

void logEvent(const char* name) {
  if (auto analytics = svc::AnalyticsClient::shared()) analytics->event(name);
}

void useWhiteBackButton(BaseViewController& screen) {
  std::weak_ptr<ui::ViewController> weak = screen.weak_from_this();
  screen.linLabel()->removeFromSuperview();
  if (!screen.leftButton()) screen.initWithLeftButtonWithImage(nullptr, std::nullopt);
  screen.leftButton()->setImage(ui::Image::named("navigation_back_white"));
  // Earlier handlers go first, or one tap would run the old action as well as the new one, and
  // dressing the same screen twice would go back twice.
  screen.leftButton()->removeAllTargets();
  screen.leftButton()->addTarget(
      [weak](ui::Control&) {
        if (auto s = std::static_pointer_cast<BaseViewController>(weak.lock())) s->leftButtonDidClicked();
      },
      ui::ControlEvent::TouchUpInside);
}

std::shared_ptr<ui::Label> dressRedBar(BaseViewController& screen, const char* rightTitle, double lineFontSize) {
  const double W = ui::Screen::size().width;
  constexpr double kBar = SelectSchoolYardViewController::kHeaderHeight;
  useWhiteBackButton(screen);
  screen.initWithRightButtonWithImage(nullptr, std::string(rightTitle));
  screen.rightButton()->setTitleColor(ui::Color::white());

  auto bar = screen.navImageView();
  bar->setBackgroundColor(rgb(238, 69, 69));
  bar->setFrame({0, 0, W, kBar});
  auto title = screen.titleLabel();
  title->setTextColor(ui::Color::white());
  title->setFont(ui::Font::boldSystemFont(22));
  title->setFrame({0, 75, W, 25});
  // The title ends at 75 + 25 = 100, so this line starts at 110 and ends at 130. It is returned
  // empty for the caller to fill.
  auto line = std::make_shared<ui::Label>(ui::Rect{0, title->frame().maxY() + 10, W, 20});
  line->setTextColor(ui::Color::white());
  line->setFont(ui::Font::systemFont(lineFontSize));
  line->setTextAlignment(ui::TextAlignment::Center);
  bar->addSubview(line);
  return line;
}

std::shared_ptr<ui::TableView> makeChoiceTable(BaseViewController& screen, double bottomInset) {
  const double W = ui::Screen::size().width;
  const double H = ui::Screen::size().height;
  const double B = BaseViewController::navigationBarHeight();
  auto table = std::make_shared<ui::TableView>(ui::Rect{0, B, W, H - B - bottomInset});
  // An empty footer keeps the table from drawing separators for rows that do not exist.
  table->setTableFooterView(std::make_shared<ui::View>());
  auto self = screen.shared_from_this();
  // The cast gives null when the screen lacks the interface, which would leave the table without a
  // data source; the screen must implement both interfaces.
  table->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(self));
  table->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(self));
  return table;
}

void registerScreens() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  // The general screens go first, so the loop below adds placeholders only for names that are
  // still unclaimed.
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
    // The factory runs later, so it holds its own copy of the name.
    const std::string className = name;
    ScreenRegistry::registerScreen(className,
                                   [className] { return std::make_shared<PlaceholderViewController>(className); });
  }
}

}  // namespace SchoolScreens
