/*
 * Turns the shared bar into the home bar: the left button becomes the user's portrait with a red
 * dot, and the right side gets message, history and more buttons depending on the screen's class.
 * viewDidLoad builds these parts and then fills them from the stored user, settings and global
 * state; notifications later run the same update methods again. Button actions go through weak
 * references and push screens by registered name, some of them after the login gate. The more
 * button, the overlay tap and the quick entries share one toggle that shows or hides the quick
 * panel.
 */
#include "app/base/HomeViewController.h"

#include <cmath>

#include "app/AppDelegate.h"
#include "app/ScreenRegistry.h"
#include "app/TqnNotifications.h"
#include "app/base/RootDrawer.h"
#include "app/root/UserLeftViewController.h"
#include "app/utils/DrawerExtension.h"
#include "app/utils/ImageViewExtension.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Animation.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "services/state/TqnGlobalData.h"
#include "services/storage/TqnAppData.h"

namespace {

const ui::Color kRedDotColor = ui::Color::rgb(230 / 255.0, 45 / 255.0, 54 / 255.0);
const ui::Color kQuickTitleColor = ui::Color::hex(0x333333);
const ui::Color kQuickLineColor = ui::Color::hex(0xE5E5E5);
const ui::Color kPlatformRed = ui::Color::rgb(1, 0, 0);

bool oldSystem() { return fnd::Device::current().systemVersionNumber() < 7; }

void logEvent(const char* name) { svc::AnalyticsClient::shared()->event(name); }

}  // namespace

HomeViewController::HomeViewController() = default;

// Each token from observe() is handed back, so the notification center doesn't keep handlers for a
// screen that's gone.
HomeViewController::~HomeViewController() {
  auto& center = fnd::NotificationCenter::defaultCenter();
  for (auto token : observers_) center.removeObserver(token);
}

void HomeViewController::observe(const char* name, Handler handler) {
  // Must run on an object already owned by a shared_ptr, so not from the constructor, where
  // weak_from_this() is empty. Holding it weakly keeps the center from extending the screen's
  // life.
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  observers_.push_back(fnd::NotificationCenter::defaultCenter().addObserver(
      name, [weak, handler = std::move(handler)](const fnd::Notification& note) {
        if (auto self = std::static_pointer_cast<HomeViewController>(weak.lock())) handler(*self, note);
      }));
}

void HomeViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // Order matters: setupUserHeadUI() restyles the left button made by setupHomeUI(), and the
  // updates after it need the portrait, count label and dot to exist.
  setupHomeUI();
  setupUserHeadUI();
  setupUserHeadData();
  updateNumberLabel();
  updateRedView();
  observe(tqnnote::kMessageCenterCountChanged,
          [](HomeViewController& self, const fnd::Notification&) { self.updateNumberLabel(); });
  observe(tqnnote::kLoginStatusOrUserInfoChanged,
          [](HomeViewController& self, const fnd::Notification& note) { self.loginNotification(note); });
  observe(tqnnote::kHomeAndSideBarNeedToUpdateRedView,
          [](HomeViewController& self, const fnd::Notification&) { self.updateRedView(); });
  // Puts the bar above whatever the view holds by now; views added later go above it again.
  view()->bringSubviewToFront(navImageView());
}

void HomeViewController::viewWillAppear(bool animated) {
  // The menu may have been replaced meanwhile (a screen that showed another side).
  if (auto drawer = rootDrawer()) {
    auto left = drawer->leftDrawerViewController();
    if (!left || !left->isKindOf<UserLeftViewController>()) {
      drawer->setLeftDrawerViewController(std::make_shared<UserLeftViewController>());
    }
  }
  BaseViewController::viewWillAppear(animated);
}

void HomeViewController::setupHomeUI() {
  // Written to the label only, so title() stays as it was. setupRightButtons() clears this text
  // again for any class but kFeedBackScreen.
  titleLabel()->setText(fnd::Bundle::main().displayName());
  // Replaces the back button the base gives to a pushed screen, along with its pop action.
  initWithLeftButtonWithImage(ui::Image::named("navigation_menu"), std::nullopt);
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  leftButton()->addTarget(
      [weak](ui::Control& sender) {
        if (auto self = std::static_pointer_cast<HomeViewController>(weak.lock())) self->leftButtonClick(&sender);
      },
      ui::ControlEvent::TouchUpInside);
  setupRightButtons();
}

void HomeViewController::setupUserHeadUI() {
  const auto& button = leftButton();
  button->setImageEdgeInsets({});
  button->setFrame({10, 25, 29, 29});
  button->setCornerRadius(14.5);
  button->setClipsToBounds(true);
  button->setBackgroundImage(nullptr);
  // Drops the menu image from setupHomeUI(), since headView_ now fills the button.
  button->setImage(nullptr);

  headView_ = std::make_shared<ui::ImageView>(button->bounds());
  // Lets touches go to the button that holds the portrait.
  headView_->setUserInteractionEnabled(false);
  button->addSubview(headView_);

  const ui::Rect frame = button->frame();
  redView_ = std::make_shared<ui::View>(ui::Rect{frame.maxX() - 8, frame.y(), 8, 8});
  redView_->setBackgroundColor(kRedDotColor);
  redView_->setCornerRadius(4);
  redView_->setClipsToBounds(true);
  // Added to the bar, not the button, whose round clipping would cut it off. The button ends at x
  // 39, so the dot covers 31 to 39 at the top right corner.
  navImageView()->addSubview(redView_);
}

// The screen owns its buttons, so a strong capture would form a cycle; the action is a member
// pointer called only while the screen is alive.
void HomeViewController::bindAction(ui::Button& button, Action action) {
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  button.addTarget(
      [weak, action](ui::Control& sender) {
        if (auto self = std::static_pointer_cast<HomeViewController>(weak.lock())) ((*self).*action)(&sender);
      },
      ui::ControlEvent::TouchUpInside);
}

std::shared_ptr<ui::Button> HomeViewController::createRightButtonWithImageName(const std::string& imageName,
                                                                              Action action) {
  auto image = ui::Image::named(imageName);
  // An image 25 wide gives a button of 40; a missing image still leaves 15.
  const double width = (image ? image->size().width : 0) + 15;
  auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom, ui::Rect{0, oldSystem() ? 0.0 : 20.0, width, 44});
  button->setImage(std::move(image));
  bindAction(*button, action);
  return button;
}

void HomeViewController::setupRightButtons() {
  if (isKindOf(kFeedBackScreen)) return;
  titleLabel()->setText("");
  const double edge = view()->bounds().width();
  // Buttons are laid out from the right edge leftwards, 5 points apart. With an edge of 320 and
  // 40-wide buttons they start at 280, 235 and 190.
  auto place = [this](const std::shared_ptr<ui::Button>& button, double right) {
    ui::Rect frame = button->frame();
    frame.origin.x = right - frame.width();
    button->setFrame(frame);
    navImageView()->addSubview(button);
  };
  if (isKindOf(kZoneScreen) || isKindOf(kRelaxScreen)) {
    moreButton_ = createRightButtonWithImageName("home_more", &HomeViewController::moreBtnClick);
    place(moreButton_, edge);
    historyButton_ = createRightButtonWithImageName("home_history", &HomeViewController::historyBtnClick);
    place(historyButton_, moreButton_->frame().x() - 5);
    messageButton_ = createRightButtonWithImageName("home_message", &HomeViewController::messageBtnClick);
    place(messageButton_, historyButton_->frame().x() - 5);
  } else if (isKindOf(kSearchScreen)) {
    historyButton_ = createRightButtonWithImageName("home_history", &HomeViewController::historyBtnClick);
    place(historyButton_, edge);
    messageButton_ = createRightButtonWithImageName("home_message", &HomeViewController::messageBtnClick);
    place(messageButton_, historyButton_->frame().x() - 5);
  }
  // Screens without a message button get no count label, which is why updateNumberLabel() checks
  // for null.
  if (!messageButton_) return;
  numLabel_ = std::make_shared<ui::Label>(ui::Rect{messageButton_->frame().width() * 0.5, 6, 15, 15});
  numLabel_->setTextColor(ui::Color::white());
  numLabel_->setCornerRadius(7.5);
  numLabel_->setClipsToBounds(true);
  numLabel_->setFont(ui::Font::systemFont(10));
  numLabel_->setAdjustsFontSizeToFitWidth(true);
  numLabel_->setBackgroundColor(kPlatformRed);
  numLabel_->setTextAlignment(ui::TextAlignment::Center);
  messageButton_->addSubview(numLabel_);
}

std::shared_ptr<ui::Button> HomeViewController::createQuickButtonWithFrame(const ui::Rect& frame,
                                                                          const std::string& imageName,
                                                                          const std::string& title, Action action) {
  auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom, frame);
  button->setImage(ui::Image::named(imageName));
  button->setTitle(title);
  button->setTitleColor(kQuickTitleColor);
  button->titleLabel()->setFont(ui::Font::systemFont(12.5));
  button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
  bindAction(*button, action);
  return button;
}

std::shared_ptr<ui::View> HomeViewController::createQuickView() {
  auto image = ui::Image::named("home_quick_bg");
  auto panel = std::make_shared<ui::ImageView>(image);
  if (image) panel->setFrame({{0, 0}, image->size()});
  panel->setUserInteractionEnabled(true);
  const double pixel = ui::Screen::pixel();
  const double w = panel->bounds().width() - 30;
  const double h = std::floor((panel->bounds().height() - 6 - pixel) * 0.5);

  auto scan = createQuickButtonWithFrame({15, 6, w, h}, "home_quick_scan", "扫码搜索  ",
                                         &HomeViewController::quickScanBtnClick);
  scan->setImageEdgeInsets({0, 4, 0, 0});
  scan->setTitleEdgeInsets({0, 10, 0, 0});
  panel->addSubview(scan);

  auto keyword = createQuickButtonWithFrame({15, scan->frame().maxY() + pixel, w, h}, "home_quick_keyword",
                                            "关键字搜索", &HomeViewController::quickKeywordBtnClick);
  keyword->setImageEdgeInsets({0, 7, 0, 0});
  keyword->setTitleEdgeInsets({0, 13, 0, 0});
  panel->addSubview(keyword);

  auto line = std::make_shared<ui::View>(ui::Rect{15, scan->frame().maxY(), w, pixel});
  line->setBackgroundColor(kQuickLineColor);
  panel->addSubview(line);
  return panel;
}

void HomeViewController::setupUserHeadData() {
  if (!hasStoredUser()) {
    headView_->setImage(ui::Image::named("home_no_login_head"));
    return;
  }
  // Stays unset when the global state, the user or the portrait name is missing;
  // common_head_default is then all the call has to go on.
  std::optional<std::string> url;
  const auto global = globalData();
  const auto user = global ? global->user : nullptr;
  if (user && user->hasHeadPortrait()) url = global->serverConfig().urlUserHead() + user->getHeadPortrait();
  ImageViewExtension::tqn_setImageWithUrl(*headView_, url, "common_head_default");
}

void HomeViewController::loginNotification(const fnd::Notification&) {
  setupUserHeadData();
  updateRedView();
}

void HomeViewController::updateNumberLabel() {
  if (!numLabel_) return;
  const auto global = globalData();
  // Before the global state exists the count is taken as 0, which hides the label.
  const std::int64_t count = global ? global->messageNum() : 0;
  numLabel_->setText(std::to_string(count));
  numLabel_->setHidden(count == 0);
}

void HomeViewController::updateRedView() {
  if (!redView_) return;
  const auto data = appData();
  // Shown only to a signed-in user whose settings don't yet have hasUserCenterSchoolGuide() set.
  redView_->setHidden(!hasStoredUser() || (data && data->hasUserCenterSchoolGuide()));
}

void HomeViewController::leftButtonClick(ui::Control*) {
  if (needLogin()) return;
  if (auto drawer = rootDrawer()) DrawerExtension::openLeftView(*drawer);
}

// Does nothing when no screen can be made for the name or there is no navigation controller, so a
// tap is then silently ignored.
void HomeViewController::pushScreen(const std::string& className) {
  auto screen = ScreenRegistry::create(className);
  auto navigation = navigationController();
  if (screen && navigation) navigation->pushViewController(screen, true);
}

void HomeViewController::messageBtnClick(ui::Control*) {
  if (needLogin()) return;
  pushScreen(kMessageScreen);
}

// Unlike messages, the history opens without a signed-in user.
void HomeViewController::historyBtnClick(ui::Control*) {
  logEvent("3browsinghistory");
  pushScreen(kHistoryScreen);
}

void HomeViewController::moreBtnClick(ui::Control*) {
  logEvent("3buttonlist");
  // Built on the first tap and kept, starting at alpha 0 so that the toggle below fades it in.
  if (!quickView_) {
    auto root = view();
    quickView_ = std::make_shared<ui::View>(root->bounds());
    quickView_->setBackgroundColor(ui::Color::black().withAlpha(0.4));
    quickView_->setAlpha(0);
    root->addSubview(quickView_);
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    quickView_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& tap) {
      auto self = std::static_pointer_cast<HomeViewController>(weak.lock());
      if (self && tap.state() == ui::GestureRecognizer::State::Recognized) self->quickViewTap();
    }));
    auto panel = createQuickView();
    ui::Rect frame = panel->frame();
    // The panel's right edge stays 5 points from the view's: a 140-wide panel on a 320-wide view
    // starts at 175.
    frame.origin = {root->bounds().width() - 5 - frame.width(), oldSystem() ? kOldQuickPanelTop : kQuickPanelTop};
    panel->setFrame(frame);
    quickView_->addSubview(panel);
  }
  auto overlay = quickView_;
  // The state is the alpha itself: 0 becomes 1, anything else becomes 0. The overlay is captured
  // by shared pointer, so it lasts through the animation even if the screen goes.
  ui::animate(kQuickFadeSeconds, [overlay] { overlay->setAlpha(overlay->alpha() == 0 ? 1 : 0); });
}

void HomeViewController::quickScanBtnClick(ui::Control*) {
  logEvent("3scan_buttonlist");
  pushScreen(kScanSearchScreen);
  // The panel is open when this button is tapped, so the toggle closes it and it's gone when the
  // user comes back.
  moreBtnClick(nullptr);
}

void HomeViewController::quickKeywordBtnClick(ui::Control*) {
  logEvent("3search_buttonlist");
  pushScreen(kKeywordSearchScreen);
  moreBtnClick(nullptr);
}

void HomeViewController::quickViewTap() { moreBtnClick(nullptr); }
