#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/base/LeftViewController.h"
#include "app/share/TqnSharing.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

class TqnAlertView;

// The side menu in the root drawer: a header with the user's round head
// picture, nickname and grade; rows for my textbooks, system settings, about
// us and, while the server allows sharing, share with friends; and the red
// sign-out button. A row pushes its screen onto the selected tab and closes
// the menu; sign-out asks first, then forgets the user in the settings, the
// database, the global state and the social platforms and tells everyone.
// Main thread only.
class UserLeftViewController : public LeftViewController,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate,
                               public PopShareViewDelegate,
                               public TqnShareAlertViewDelegate {
  UI_CLASS(UserLeftViewController, LeftViewController)

 public:
  static constexpr double kRowHeight = 55;
  static constexpr const char* kCellIdentifier = "cell";
  static constexpr const char* kSignOutTitle = "退出登录";
  static constexpr const char* kShareTitle = "分享好友";
  // Shown while nobody is signed in.
  static constexpr const char* kDefaultName = "学伴舟舟";
  static constexpr const char* kDefaultGrade = "一年级";
  // The authorisations that sign-out cancels: the QQ (24) and Weibo (1) targets.
  static const std::vector<int>& signOutPlatforms();

  UserLeftViewController();
  ~UserLeftViewController() override;

  void viewDidLoad() override;

  // The rows: three, or four while the global state allows sharing.
  void updateDataSource();
  void updateUserData();
  void updateRedView();
  void loginNotification();

  void headerUserAction();
  void signOutAction();
  // The sign-out itself, also where no menu asked for it (a stored login the
  // server refuses): forgets the user in the settings, the database, the
  // global state and the social platforms, tells everyone with `sender` as
  // the notification's object, and closes the root drawer, its pan off.
  static void signOutUser(const fnd::NotificationObject& sender);
  // A new invite pop-up, kept in shareView() and returned.
  std::shared_ptr<PopShareViewProtocol> shareView();

  void shareViewButtonDidClicked(int tag) override;
  void shareAlertViewDidShareWithType(int type) override;

  int tableViewNumberOfRowsInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                   const ui::IndexPath& path) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

  const std::shared_ptr<ui::View>& headerView() const { return headerView_; }
  const std::shared_ptr<ui::ImageView>& headImageView() const { return headImageView_; }
  const std::shared_ptr<ui::Label>& namelabel() const { return namelabel_; }
  const std::shared_ptr<ui::Label>& gradeLabel() const { return gradeLabel_; }
  const std::shared_ptr<ui::TableView>& mainTableView() const { return mainTableView_; }
  const std::shared_ptr<ui::Button>& signOutButton() const { return signOutButton_; }
  const std::vector<std::string>& imageArr() const { return imageArr_; }
  const std::vector<std::string>& titleArr() const { return titleArr_; }
  const std::shared_ptr<ui::View>& redView() const { return redView_; }
  // The pop-up of the last "分享好友" tap.
  const std::shared_ptr<PopShareViewProtocol>& currentShareView() const { return shareView_; }

 private:
  void setupUI();
  void pushOnSelectedTab(const std::shared_ptr<ui::ViewController>& screen);
  void closeMenu();
  void signOut();

  std::shared_ptr<ui::View> headerView_;
  std::shared_ptr<ui::ImageView> headImageView_;
  std::shared_ptr<ui::Label> namelabel_;
  std::shared_ptr<ui::Label> gradeLabel_;
  std::shared_ptr<ui::TableView> mainTableView_;
  std::shared_ptr<ui::Button> signOutButton_;
  std::vector<std::string> imageArr_;
  std::vector<std::string> titleArr_;
  std::shared_ptr<PopShareViewProtocol> shareView_;
  std::shared_ptr<ui::View> redView_;
  std::vector<fnd::NotificationCenter::Token> observers_;
};
