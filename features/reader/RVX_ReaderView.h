#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/share/TqnSharing.h"
#include "app/views/RVX_NoResultView.h"
#include "app/views/TqnActionSheet.h"
#include "features/reader/RVX_BottomView.h"
#include "features/reader/RVX_CenterView.h"
#include "features/reader/RVX_DownloadView.h"
#include "features/reader/RVX_HandleRemindView.h"
#include "features/reader/RVX_NavigationView.h"
#include "features/reader/RVX_PageView.h"
#include "features/reader/RVX_SettingView.h"
#include "models/book/ZoneAnswers.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"

class BaseViewController;

// The whole answer reader inside its screen: the page area, the page strip,
// the top and bottom bars, the settings panel over a dimming mask, the
// translate button of English books, the empty-answer view, the one-time
// gesture reminders and the download sheet. It lays them out for portrait
// and landscape, turns taps on a page into flips or a toggle of the bars,
// keeps the page area and the strip on the same page, remembers the page
// last read, and performs the bars' and the panel's actions (collect,
// download, share, report, public or private, add pages, translate) through
// its screen. Make it with create(). Main thread only.
class RVX_ReaderView : public ui::View,
                       public RVX_PageViewDelegate,
                       public RVX_NavigationViewDelegate,
                       public RVX_SettingViewDelegte,
                       public RVX_CenterViewDelegate,
                       public RVX_BottomViewDelegate,
                       public ui::GestureRecognizerDelegate,
                       public TqnShareAlertViewDelegate,
                       public TqnActionSheetDelegate {
  UI_CLASS(RVX_ReaderView, View)

 public:
  using Block = std::function<void()>;
  static constexpr double kBarAnimationSeconds = 0.3;
  static constexpr double kPanelAnimationSeconds = 0.2;
  static constexpr double kBottomBarHeight = 49;
  static constexpr const char* kEnglish = "英语";
  static constexpr const char* kTranslateImage = "reader_translate";
  static constexpr const char* kTranslateScreen = "TranslateViewController";
  static constexpr const char* kUploadScreen = "UploadImagesViewController";
  static constexpr const char* kCollectedText = "收藏成功请到首页答案库查看";
  static constexpr const char* kUncollectText = "确定取消吗?取消收藏后，下载答案也会删除";
  static constexpr const char* kFeedbackText = "反馈成功！";
  static constexpr const char* kUploadingText = "正在上传，请稍候...";

  // The view with its parts; the parts' delegates are the view.
  static std::shared_ptr<RVX_ReaderView> create(const ui::Rect& frame);
  ~RVX_ReaderView() override;

  void layoutSubviews() override;

  std::shared_ptr<BaseViewController> viewController() const { return viewController_.lock(); }
  void setViewController(const std::shared_ptr<BaseViewController>& controller);
  const std::shared_ptr<ZoneSelfAnswer>& model() const { return model_; }
  void setModel(const std::shared_ptr<ZoneSelfAnswer>& answer);
  const std::vector<std::string>& dataSource() const { return dataSource_; }
  void setDataSource(const std::vector<std::string>& urls);
  const std::optional<long>& lastReadIndex() const { return lastReadIndex_; }
  void setLastReadIndex(long index);
  // The host's way of turning; without one the view turns itself.
  void setPortraitBlock(Block block) { portraitBlock_ = std::move(block); }
  void setLanscapeBlock(Block block) { lanscapeBlock_ = std::move(block); }

  const std::shared_ptr<RVX_CenterView>& centerView() const { return centerView_; }
  const std::shared_ptr<RVX_NavigationView>& navigationView() const { return navigationView_; }
  const std::shared_ptr<RVX_PageView>& pageView() const { return pageView_; }
  const std::shared_ptr<RVX_BottomView>& bottomView() const { return bottomView_; }
  // Null while the view shows an English book's button no more.
  std::shared_ptr<ui::Button> translateBtn() const { return translateBtn_.lock(); }
  // Null until first used.
  std::shared_ptr<ui::View> maskViewIfMade() const { return maskView_.lock(); }
  std::shared_ptr<RVX_SettingView> settingViewIfMade() const { return settingView_.lock(); }
  std::shared_ptr<RVX_NoResultView> noResultViewIfMade() const { return noResultView_.lock(); }
  std::shared_ptr<RVX_DownloadView> downloadViewIfMade() const { return downloadView_; }
  // Made on first use.
  std::shared_ptr<ui::View> maskView();
  std::shared_ptr<RVX_SettingView> settingView();
  std::shared_ptr<RVX_NoResultView> noResultView();
  std::shared_ptr<RVX_DownloadView> downloadView();

  double realWidth() const { return bounds().width(); }
  double realHeight() const { return bounds().height(); }
  // The width equals the screen height.
  bool isLandscape() const;
  // The bars count as shown while the top bar is at the top.
  bool menuShown() const;
  void setupPortrait();
  void setupLanscape();
  void showMenu();
  void hideMenu();
  void showSettingView();
  void dismissSettingView();
  void showHandleRemindView(bool landscape);

  // The last read page, in the page cache (type 0 = answer).
  void saveReadPageIndex(long index);
  long getLastReadPageIndex() const;
  // The page on screen into the page cache and the answer into the browsing
  // history; nothing while the page list is empty. The back button, the
  // screen disappearing and the move to the background all call it.
  void saveReadingPosition();

  // Tap zones, `point` in this view's coordinates.
  void readerViewTapAtPoint(ui::Point point);

  // The parts' delegates.
  void pageView(RVX_PageView& pageView, const ui::IndexPath& didClickAtIndex) override;
  void navigationViewDidClickBackBtn(RVX_NavigationView& view) override;
  void navigationViewDidClickSettingBtn(RVX_NavigationView& view) override;
  void setttingView(RVX_SettingView& view, unsigned settingWithActionType, std::function<void()> completion) override;
  void centerViewDidScrollChangeCurrentIndex(RVX_CenterView& centerView, long index) override;
  void centerViewDidScrollByFlipOver(RVX_CenterView& centerView, bool flipOver) override;
  void bottomViewActionWithType(unsigned type, std::function<void()> completion) override;
  bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer& recognizer, const ui::Touch& touch) override;
  void shareAlertViewDidShareWithType(int type) override;
  void actionSheet(TqnActionSheet& actionSheet, long clickedButtonAtIndex) override;

  // The actions (RVX_ReaderViewActions.cpp).
  void collectToMyZoneRequestWithCompletion(Block completion);
  void deleteMyCollectionAnswerRewueatWithCompletion(Block completion);
  void setFriendCouldSeeRequestWithCompletion(Block completion);
  void feedbackWithfeedbackType(long reason);
  void downloadAnswer();
  void translateBtnClick();
  void addAnswerPages();

 protected:
  void didMoveToSuperview() override;

 private:
  explicit RVX_ReaderView(const ui::Rect& frame);
  void setUp();
  std::shared_ptr<RVX_ReaderView> self();
  void layoutBars();
  void turnPortrait();
  void turnLandscape();
  void insertBelowPanelOrTopBar(const std::shared_ptr<ui::View>& view);
  // The login gate of the hosting screen: true when the action must stop.
  bool needLogin();
  void showText(const std::string& text);

  std::weak_ptr<BaseViewController> viewController_;
  std::shared_ptr<ZoneSelfAnswer> model_;
  std::vector<std::string> dataSource_;
  std::optional<long> lastReadIndex_;
  Block portraitBlock_;
  Block lanscapeBlock_;

  std::shared_ptr<RVX_CenterView> centerView_;
  std::shared_ptr<RVX_NavigationView> navigationView_;
  std::shared_ptr<RVX_PageView> pageView_;
  std::shared_ptr<RVX_BottomView> bottomView_;
  std::weak_ptr<ui::Button> translateBtn_;
  std::weak_ptr<ui::View> maskView_;
  std::weak_ptr<RVX_SettingView> settingView_;
  std::weak_ptr<RVX_NoResultView> noResultView_;
  std::shared_ptr<RVX_DownloadView> downloadView_;
  std::shared_ptr<ui::TapGestureRecognizer> tap_;
  fnd::NotificationCenter::Token backgroundToken_ = 0;
};
