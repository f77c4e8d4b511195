#include "features/account/InviteViewController.h"

#include <exception>

#include "app/TqnNotifications.h"
#include "app/views/ProgressHUDExtension.h"
#include "features/account/AccountScreens.h"
#include "framework/base/QUtil.h"
#include "models/book/TextbookVersions.h"
#include "models/community/AdviceMessagesSharing.h"
#include "models/community/UserAccounts.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "services/request/TqnReqManager.h"
#include "services/request/TqnWaitingDialogTaskListener.h"
#include "services/state/TqnGlobalData.h"
#include "services/storage/TqnAppData.h"
#include "services/storage/TqnDataBase.h"

using AccountScreens::rgb;

void InviteViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  createView();
}

void InviteViewController::createView() {
  const double W = ui::Screen::size().width;
  const double S = ui::Screen::size().height;
  const double H = navigationBarHeight();
  auto picture = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 69, 69});
  picture->setImage(ui::Image::named("register_finish"));
  picture->setCenter({W / 2, view()->bounds().midY() - H});
  view()->addSubview(picture);

  auto caption = std::make_shared<ui::Label>(ui::Rect{0, picture->frame().maxY() + 20, W, 40});
  caption->setText(kCaption);
  caption->setFont(ui::Font::boldSystemFont(23));
  caption->setTextColor(rgb(83, 83, 83));
  caption->setTextAlignment(ui::TextAlignment::Center);
  view()->addSubview(caption);

  const double b = W / 320 * 38;
  confirmBtn_ = std::make_shared<ui::Button>(ui::ButtonType::Custom, ui::Rect{15, S - b - W / 320 * 60, W - 30, b});
  confirmBtn_->setTitle(std::string(kConfirmTitle));
  confirmBtn_->setTitleColor(ui::Color::white());
  confirmBtn_->titleLabel()->setFont(ui::Font::systemFont(19));
  confirmBtn_->setBackgroundImage(ui::Image::withColor(rgb(238, 69, 69)));
  confirmBtn_->setCornerRadius(5);
  confirmBtn_->setClipsToBounds(true);
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  confirmBtn_->addTarget(
      [weak](ui::Control&) {
        if (auto self = std::static_pointer_cast<InviteViewController>(weak.lock())) self->confirmMethod();
      },
      ui::ControlEvent::TouchUpInside);
  view()->addSubview(confirmBtn_);
}

void InviteViewController::confirmMethod() {
  auto global = globalData();
  if (!global || !global->reqManager()) return;
  auto user = global->registerUser;
  if (!user) {
    ProgressHUDExtension::showOnlyText(kFailedText);
    return;
  }
  auto area = global->areaInfo();
  if (area) {
    user->setProvinceId(area->getProvinceId());
    user->setCityId(area->getCityId());
    user->setCountyId(area->getCountyId());
    user->setSchoolId(area->getSchoolId());
    user->setGradeId(area->getGradeId());
  }
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  auto listener = TqnWaitingDialogTaskListener::listenerWithController(
      shared_from_this(), [weak](const std::shared_ptr<QReqResultContext>& context) {
        auto self = std::static_pointer_cast<InviteViewController>(weak.lock());
        if (self && context) self->registerSucceeded(*context);
      });
  global->reqManager()->registerWithName(TqnReqManager::kHttp, user, std::nullopt, listener);
}

void InviteViewController::registerSucceeded(const QReqResultContext& context) {
  auto global = globalData();
  auto data = appData();
  auto db = database();
  auto user = global ? global->registerUser : nullptr;
  if (!user || !data) return;
  // Every field taken from the reply must be there: a missing one raises and
  // the request ends as -5000 (nothing shown) before the user is signed in.
  const auto reply = AccountScreens::replyUser(context);
  user->setId(reply->getId());
  user->setScore(reply->getScore());
  user->setRegisterTime(reply->getRegisterTime());
  user->setProvince(reply->getProvince());
  user->setCity(reply->getCity());
  user->setCounty(reply->getCounty());
  user->setSchool(reply->getSchool());
  user->setGrade(reply->getGrade());
  // The server's name of the uploaded head image in place of the platform's URL.
  if (user->hasHeadPortrait()) user->setHeadPortrait(reply->getHeadPortrait());
  const bool isThirdLogin = user->hasRegisterType() && user->getRegisterType() != 0;
  const std::optional<std::string> password =
      user->hasPassword() ? std::optional<std::string>(user->getPassword()) : std::nullopt;
  // From here the password lives only in the secure store.
  user->setPassword(std::nullopt);
  global->user = user;
  global->registerUser = nullptr;
  if (db) db->addOrUpdateUser(*user);
  data->setIsThirdLogin(isThirdLogin);
  data->setAccount(user->hasAccount() ? std::optional<std::string>(user->getAccount()) : std::nullopt);
  data->setPassword(password);
  data->setUserId(std::to_string(reply->getId()));

  if (db) {
    TqnMessage welcome;
    welcome.setId(-1);
    welcome.setType(4);
    welcome.setUserId(reply->getId());
    welcome.setTitle(fnd::Bundle::main().displayName());
    welcome.setContent(kWelcomeText);
    welcome.setTime(QTimeUtil::getTimeMillis());
    db->addPushMessage(welcome);
  }
  global->bookVersionSettingList = std::make_shared<TqnMatchingVersionList>();
  global->isNewRegisterUser = true;
  fnd::NotificationCenter::defaultCenter().post(tqnnote::kLoginStatusOrUserInfoChanged, shared_from_this(),
                                                {{tqnnote::kUserChangeType,
                                                  std::string(tqnnote::kUserChangeTypeStatusLogin)}});
  if (global->answerRegisterRecommend) {
    answerRecommendListRequest();
  } else {
    AccountScreens::closeAccountFlow(*this);
  }
}

void InviteViewController::answerRecommendListRequest() {
  auto global = globalData();
  auto data = appData();
  if (!global || !global->reqManager() || !global->user || !data) return;
  const auto& current = *global->user;
  auto user = std::make_shared<TqnUser>();
  try {
    user->setId(std::stoll(data->userId().value_or("0")));
  } catch (const std::exception&) {
    user->setId(0);
  }
  user->setGradeId(current.getGradeId());
  user->setSchoolId(current.getSchoolId());
  user->setProvinceId(current.getProvinceId());
  user->setCityId(current.getCityId());
  user->setCountyId(current.getCountyId());
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  auto listener = TqnWaitingDialogTaskListener::listenerWithController(
      shared_from_this(), [weak](const std::shared_ptr<QReqResultContext>& context) {
        auto self = weak.lock();
        if (!self) return;
        std::shared_ptr<ZoneSelfAnswerList> list;
        try {
          if (context && context->hasArg(0)) list = context->getModelArg(0, std::make_shared<ZoneSelfAnswerList>());
        } catch (const std::exception& e) {
          fnd::writeLog(std::string("InviteViewController: unreadable recommendations: ") + fnd::exceptionTypeName(e));
        }
        if (!list || list->size() == 0) {
          AccountScreens::closeAccountFlow(*self);
          return;
        }
        auto next = ScreenRegistry::create(AccountScreens::kRecommendAnswersScreen);
        auto screen = std::dynamic_pointer_cast<RecommendAnswersScreen>(next);
        auto navigation = self->navigationController();
        if (!screen || !navigation) {
          AccountScreens::closeAccountFlow(*self);
          return;
        }
        screen->setDataSource(list);
        navigation->pushViewController(next, true);
      });
  global->reqManager()->getAnswerRecommendWithUser(user, 0, TqnReqManager::kHttp, listener);
}
