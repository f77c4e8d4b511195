#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/advert/AdvertManager.h"
#include "app/base/HomeViewController.h"
#include "features/zone/RVX_ImageLoopView.h"
#include "features/search/common/SearchScreens.h"
#include "framework/Request/QArgsModel.h"
#include "models/book/ZoneAnswers.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "services/storage/TqnAppData.h"

class TqnAlertView;

// The zone tab, the first of the four tabs: below the bar a banner carousel
// (the built-in pictures, then the server's banners, then the banners with
// the adverts of position 12) and the entry buttons to my answers, my wrong
// questions, compositions and translation. Its loading also applies the
// stored start-up configuration and asks for a fresh one (action 110018),
// and, once both the run's login and the new-term recommendation are known,
// shows at most one prompt: the new-term offer or the textbook reminder.
// The screen lives for the whole run. Main thread only.
class KPZoneViewController : public HomeViewController,
                             public RVX_ImageLoopViewDelegate,
                             public ZoneAnswerGuideScreen {
  UI_CLASS(KPZoneViewController, HomeViewController)

 public:
  static constexpr int kAdvertPosition = 12;
  // The rows' shares of the height left under the bars and the gaps.
  static constexpr double kUnitRows = 904;
  static constexpr int kTagMyAnswers = 0;
  static constexpr int kTagMyPapers = 1;
  static constexpr int kTagMyWrong = 2;
  static constexpr int kTagComposition = 3;
  static constexpr int kTagTranslate = 4;
  static constexpr const char* kTranslateImage = "mokuai_08";
  static constexpr const char* kTranslateHiddenImage = "mokuai_08_g";
  // The prompts.
  static constexpr const char* kOfferTitle = "已为您匹配新学期资料";
  static constexpr const char* kOfferText = "点击一键收藏自动收藏新学期书籍";
  static constexpr const char* kOfferConfirm = "一键收藏";
  static constexpr const char* kCancel = "取消";
  static constexpr const char* kCollectedText = "收藏成功请到答案库查看";
  static constexpr const char* kRemindTitle = "设置教材";
  static constexpr const char* kRemindText = "为了准确的给您推荐辅导资料请您设置教材";
  static constexpr const char* kRemindConfirm = "设置";
  static constexpr std::int64_t kRefusalsToStop = 3;

  KPZoneViewController();
  ~KPZoneViewController() override;

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void setupUI();
  std::shared_ptr<ui::Button> createButtonWithFrame(const ui::Rect& frame, const std::string& imageName, int tag);
  void createZonePaperPromptView();
  void createZoneAnswerPromptView() override;
  void btnDidClicked(ui::Control& sender);

  // The carousel's content.
  void bannerListRequest();
  void requestAdvertBanner();
  void requestRelaxBanner(std::int64_t articleId);
  void imageLoopViewHasShowWithBannerModel(RVX_ImageLoopView& view,
                                           const std::shared_ptr<RVX_BannerModel>& model) override;
  void imageLoopViewDidClickedWithModel(RVX_ImageLoopView& view,
                                        const std::shared_ptr<RVX_BannerModel>& model) override;
  // The three built-in items.
  static RVX_BannerList builtInBanners();

  // The start-up configuration and the prompts.
  void loginNotification(const fnd::Notification& notification) override;
  void networkingReachabilityDidChange(const fnd::Notification& notification);
  void setLoginRequestStatus(std::optional<bool> status);
  void setAnswerUpGradeRecommendList(std::shared_ptr<ZoneSelfAnswerList> list);
  void dealWithAlertView();
  void requestBookInfoConfig();
  // Applies a configuration reply to the global state.
  void updateLoginInfoWithQArgsModel(const QArgsModel& args);
  void answerUpGradeRecommendListRequest();
  void collectToMyzoneRequest();
  void remindSetupUserBookVersion();
  void recommendAnswerListByUpGrade();

  // The stored copy of a reply: the same arguments with the image-signing
  // key left out (it goes to the secure store).
  static std::shared_ptr<QArgsModel> storedCopyOf(const QArgsModel& reply);

  std::shared_ptr<RVX_ImageLoopView> bannerView() const { return bannerView_.lock(); }
  const std::shared_ptr<AdvertManager>& advertManager() const { return advertManager_; }
  const RVX_BannerList& originalBannerArray() const { return originalBannerArray_; }
  bool isRequesting() const { return isRequesting_; }
  const std::optional<bool>& loginRequestStatus() const { return loginRequestStatus_; }
  const std::shared_ptr<ZoneSelfAnswerList>& answerUpGradeRecommendList() const {
    return answerUpGradeRecommendList_;
  }
  // The entry button of the tag (null for tag 1 and unknown tags).
  std::shared_ptr<ui::Button> entryButton(int tag) const;
  // The prompt on screen, null when none.
  std::shared_ptr<TqnAlertView> alertView() const { return alertView_.lock(); }

  // Where an offer the user may turn down is kept: the day it was last made,
  // how often it was turned down, and that it is made no more.
  struct RefusableOffer {
    void (TqnAppData::*setShownDate)(std::optional<TqnAppData::Date>);
    const std::int64_t& (TqnAppData::*refusals)() const;
    void (TqnAppData::*setRefusals)(std::int64_t);
    void (TqnAppData::*setStopped)(bool);
  };

 private:
  void pushScreen(const std::string& className);
  // The offer's alert: the confirm button runs `accepted`; after
  // kRefusalsToStop refusals the offer stops. The day it is made is kept.
  void showRefusableOffer(const char* title, const char* text, const char* confirm, const RefusableOffer& offer,
                          std::function<void()> accepted);
  void openHomeBanner(const RVX_BannerModel& item);

  std::weak_ptr<RVX_ImageLoopView> bannerView_;
  std::shared_ptr<AdvertManager> advertManager_;
  RVX_BannerList originalBannerArray_;
  bool isRequesting_ = false;
  std::optional<bool> loginRequestStatus_;
  std::shared_ptr<ZoneSelfAnswerList> answerUpGradeRecommendList_;
  std::vector<std::weak_ptr<ui::Button>> buttons_;
  std::weak_ptr<TqnAlertView> alertView_;
  std::vector<fnd::ObserverRegistration> observers_;
};
