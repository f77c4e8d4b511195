#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/base/BaseViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

// The base of the four tab root screens. The bar's left button becomes the
// user's round head picture, which opens the side menu (or asks for a
// login), with a red dot beside it; on the right, by the screen's class,
// up to three buttons: more (a small quick panel with scan and keyword
// search), history, and messages with the unread count. The head picture,
// the count and the dot follow their notifications for the screen's life.
//
// The buttons are chosen by class name (isKindOf), so a subclass of one of
// the tab screens, or its placeholder, gets that screen's buttons. Main thread only.
class HomeViewController : public BaseViewController {
  UI_CLASS(HomeViewController, BaseViewController)

 public:
  static constexpr const char* kZoneScreen = "KPZoneViewController";
  static constexpr const char* kSearchScreen = "KPSearchViewController";
  static constexpr const char* kRelaxScreen = "KPRelaxViewController";
  static constexpr const char* kFeedBackScreen = "KPFeedBackViewController";
  static constexpr const char* kMessageScreen = "MessageViewController";
  static constexpr const char* kHistoryScreen = "HistoryViewController";
  static constexpr const char* kScanSearchScreen = "ScanSearchViewController";
  static constexpr const char* kKeywordSearchScreen = "KeywordSearchViewController";
  // Where the quick panel hangs (below system version 7: kOldQuickPanelTop).
  static constexpr double kQuickPanelTop = 69;
  static constexpr double kOldQuickPanelTop = 49;
  static constexpr double kQuickFadeSeconds = 0.3;

  HomeViewController();
  ~HomeViewController() override;

  void viewDidLoad() override;
  // First puts a new side menu in the drawer when the drawer holds another
  // left controller; then the base's appearance.
  void viewWillAppear(bool animated) override;

  // Subclasses extend it, calling the base first.
  virtual void loginNotification(const fnd::Notification& notification);
  void updateNumberLabel();
  void updateRedView();

  void leftButtonClick(ui::Control* sender);
  void messageBtnClick(ui::Control* sender);
  void historyBtnClick(ui::Control* sender);
  void moreBtnClick(ui::Control* sender);
  void quickScanBtnClick(ui::Control* sender);
  void quickKeywordBtnClick(ui::Control* sender);
  void quickViewTap();

  // The unread badge on the message button (null without one).
  const std::shared_ptr<ui::Label>& numLabel() const { return numLabel_; }
  const std::shared_ptr<ui::ImageView>& headView() const { return headView_; }
  // The dimmed overlay holding the quick panel; null until the first tap on more.
  const std::shared_ptr<ui::View>& quickView() const { return quickView_; }
  const std::shared_ptr<ui::View>& redView() const { return redView_; }
  // The bar buttons on the right, left to right (those this screen has).
  const std::shared_ptr<ui::Button>& messageButton() const { return messageButton_; }
  const std::shared_ptr<ui::Button>& historyButton() const { return historyButton_; }
  const std::shared_ptr<ui::Button>& moreButton() const { return moreButton_; }

 protected:
  void setupHomeUI();
  void setupUserHeadUI();
  void setupRightButtons();
  void setupUserHeadData();

 private:
  using Action = void (HomeViewController::*)(ui::Control*);
  std::shared_ptr<ui::Button> createRightButtonWithImageName(const std::string& imageName, Action action);
  std::shared_ptr<ui::Button> createQuickButtonWithFrame(const ui::Rect& frame, const std::string& imageName,
                                                         const std::string& title, Action action);
  // A tap on `button` runs `action` on this screen while it is there.
  void bindAction(ui::Button& button, Action action);
  std::shared_ptr<ui::View> createQuickView();
  void pushScreen(const std::string& className);
  using Handler = std::function<void(HomeViewController&, const fnd::Notification&)>;
  void observe(const char* name, Handler handler);

  std::shared_ptr<ui::Label> numLabel_;
  std::shared_ptr<ui::ImageView> headView_;
  std::shared_ptr<ui::View> quickView_;
  std::shared_ptr<ui::View> redView_;
  std::shared_ptr<ui::Button> messageButton_;
  std::shared_ptr<ui::Button> historyButton_;
  std::shared_ptr<ui::Button> moreButton_;
  std::vector<fnd::NotificationCenter::Token> observers_;
};
