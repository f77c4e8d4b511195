/*
 * Builds the navigation bar shared by the screens and ties their life cycle to the status bar,
 * analytics and side menu. viewDidLoad creates the bar; the button methods change it later,
 * loading the view first if needed. Settings, database and global state are looked up through one
 * static environment on each call, so a replacement takes effect at the next lookup.
 * hasStoredUser() reads those settings and decides both whether the menu can be dragged and
 * whether needLogin() lets the caller go on.
 */
#include "app/base/BaseViewController.h"

#include "app/AppDelegate.h"
#include "app/ScreenRegistry.h"
#include "app/base/RootDrawer.h"
#include "app/utils/DrawerExtension.h"
#include "app/utils/ImageViewExtension.h"
#include "app/views/TqnLoadingView.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "services/state/TqnGlobalData.h"
#include "services/storage/TqnAppData.h"
#include "services/storage/TqnDataBase.h"

namespace {

const ui::Color kBackground = ui::Color::hex(0xF7F7F7);
const ui::Color kTitleColor = ui::Color::hex(0x333333);
const ui::Color kLineColor = ui::Color::hex(0xCDCDCD);

BaseViewController::Environment& environmentSlot() {
  static BaseViewController::Environment environment;
  return environment;
}

}  // namespace

void BaseViewController::setEnvironment(Environment environment) { environmentSlot() = std::move(environment); }

std::shared_ptr<TqnAppData> BaseViewController::appData() {
  const auto& environment = environmentSlot();
  return environment.appData ? environment.appData() : TqnAppData::instance();
}

std::shared_ptr<TqnDataBase> BaseViewController::database() {
  const auto& environment = environmentSlot();
  return environment.database ? environment.database() : TqnDataBase::instance();
}

std::shared_ptr<TqnGlobalData> BaseViewController::globalData() {
  const auto& environment = environmentSlot();
  return environment.globalData ? environment.globalData() : TqnGlobalData::existing();
}

double BaseViewController::navigationBarHeight() {
  return fnd::Device::current().systemVersionNumber() >= 7 ? kBarHeight : kOldBarHeight;
}

bool BaseViewController::hasStoredUser() {
  auto data = appData();
  return data && data->userId() && !data->userId()->empty();
}

bool BaseViewController::isRootOfNavigation() const {
  // A screen outside a navigation controller, or in an empty one, isn't a root, so its side menu
  // drag stays off.
  auto navigation = navigationController();
  if (!navigation || navigation->viewControllers().empty()) return false;
  return navigation->viewControllers().front().get() == this;
}

void BaseViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  const double width = ui::Screen::size().width;
  const double pixel = ui::Screen::pixel();
  const double bar = navigationBarHeight();

  auto root = view();
  root->setBackgroundColor(kBackground);
  auto navigation = navigationController();
  if (navigation) navigation->setNavigationBarHidden(true);

  navImageView_ = std::make_shared<ui::ImageView>(ui::Rect{0, 0, width, bar});
  navImageView_->setBackgroundColor(ui::Color::white());
  // Buttons are added inside this image view, so it must accept touches itself.
  navImageView_->setUserInteractionEnabled(true);
  root->addSubview(navImageView_);

  // 80 points are left free on each side, the width of the side buttons: on a 320-wide screen the
  // title spans 80 to 240.
  titleLabel_ = std::make_shared<ui::Label>(ui::Rect{80, 20, width - 160, 44});
  titleLabel_->setBackgroundColor(ui::Color::clear());
  titleLabel_->setTextColor(kTitleColor);
  titleLabel_->setFont(ui::Font::systemFont(18));
  titleLabel_->setTextAlignment(ui::TextAlignment::Center);
  navImageView_->addSubview(titleLabel_);

  // One pixel high, at the bottom edge inside the bar: with a bar of 64 and a pixel of 0.5 it
  // starts at 63.5.
  linLabel_ = std::make_shared<ui::Label>(ui::Rect{0, bar - pixel, width, pixel});
  linLabel_->setBackgroundColor(kLineColor);
  navImageView_->addSubview(linLabel_);

  // Only a screen above the root of its stack gets the back button; there has to be something to
  // pop to.
  if (navigation && !navigation->viewControllers().empty() && !isRootOfNavigation()) {
    initWithLeftButtonWithImage(ui::Image::named(kBackImage), std::nullopt);
    // The button belongs to this screen, so a strong capture would keep both alive for ever.
    leftButton_->addTarget(
        [weak = weak_from_this()](ui::Control& sender) {
          if (auto self = std::dynamic_pointer_cast<BaseViewController>(weak.lock())) self->backBtnClick(&sender);
        },
        ui::ControlEvent::TouchUpInside);
  }
  // A title set before the view loaded was only stored, because titleLabel_ was still null; this
  // puts it on the bar.
  if (!title().empty()) setTitle(title());
}

void BaseViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  TqnLoadingView::needToUpdateWithViewController(shared_from_this());
}

void BaseViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  auto drawer = rootDrawer();
  // While the side menu moves, the drawer sets the style itself once the side has changed.
  if (!drawer || !DrawerExtension::leftSideAnimating(*drawer)) {
    ui::Application::shared().setStatusBarStyle(tqn_preferredStatusBarStyle(), false);
  }
  svc::AnalyticsClient::shared()->beginLogPageView(std::string(className()));
  // Set on each appearance, so a pushed screen turns the drag off and coming back to the root
  // turns it on again for a signed-in user.
  if (drawer) DrawerExtension::setPanEnabled(*drawer, isRootOfNavigation() && hasStoredUser());
}

void BaseViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  svc::AnalyticsClient::shared()->endLogPageView(std::string(className()));
}

void BaseViewController::didReceiveMemoryWarning() {
  ui::ViewController::didReceiveMemoryWarning();
  ImageViewExtension::imageDownloader().cache().clearMemory();
}

void BaseViewController::setTitle(const std::string& title) {
  ui::ViewController::setTitle(title);
  if (titleLabel_) titleLabel_->setText(title);
}

void BaseViewController::backBtnClick(ui::Control*) {
  if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void BaseViewController::leftButtonDidClicked() { backBtnClick(leftButton_.get()); }

// True also when the login screen can't be shown, so callers stop in either case; the reason goes
// to the log.
bool BaseViewController::needLogin() {
  if (hasStoredUser()) return false;
  auto login = ScreenRegistry::create(kLoginScreen);
  auto drawer = rootDrawer();
  if (!login || !drawer) {
    fnd::writeLog(std::string("BaseViewController: no login screen shown from ") + std::string(className()) +
                  (login ? ": there is no root drawer" : ": the login screen is not registered"));
    return true;
  }
  drawer->presentViewController(ui::NavigationController::withRoot(login), true, [] {});
  return true;
}

void BaseViewController::initWithLeftButtonWithImage(ui::ImagePtr image, const std::optional<std::string>& name) {
  // view() runs viewDidLoad, which makes the bar. That may also add the back button, so the old
  // button is removed only after this.
  if (!navImageView_) view();
  if (leftButton_) leftButton_->removeFromSuperview();
  auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom, ui::Rect{0, 20, 80, 44});
  button->titleLabel()->setFont(ui::Font::systemFont(15));
  button->setImage(std::move(image));
  button->setTitle(name);
  button->setTitleColor(ui::Color::black());
  button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
  button->setImageEdgeInsets({0, 10, 0, 0});
  navImageView_->addSubview(button);
  leftButton_ = std::move(button);
}

void BaseViewController::initWithRightButtonWithImage(ui::ImagePtr image, const std::optional<std::string>& name) {
  if (!navImageView_) view();
  if (rightButton_) rightButton_->removeFromSuperview();
  // The button sits against the right end of the bar: a width of 320 puts it at 240 to 320.
  const double barWidth = navImageView_->bounds().width();
  auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom, ui::Rect{barWidth - 80, 20, 80, 44});
  button->titleLabel()->setFont(ui::Font::systemFont(16));
  // Worked out before std::move empties the image pointer.
  const bool both = image && name;
  button->setImage(std::move(image));
  button->setTitle(name);
  button->setTitleColor(ui::Color::gray(0.5));
  button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Right);
  button->setContentEdgeInsets({0, 0, 0, 10});
  if (both) button->setImageEdgeInsets({0, 0, 0, 4});
  navImageView_->addSubview(button);
  rightButton_ = std::move(button);
}
