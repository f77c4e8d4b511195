/*
 * Shows one campus photo with its likers and the buttons that act on it. The caller hands over a
 * photo record and a completion block through plain setters that only store them; loading, drawing
 * and the button actions are separate methods, with their progress kept in flags. The screen owns
 * the record and the strip of likers, but reaches its other widgets through weak pointers, so
 * something else must keep those alive.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "app/base/BaseViewController.h"
#include "app/views/TqnActionSheet.h"
#include "models/community/AreasAndSchools.h"
#include "models/community/UserAccounts.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ScrollView.h"

// The strip of users who like a campus photo: their heads in one row and
// "%@人喜欢", or an invitation to like it when nobody does.
class SchoolPraiseView : public ui::View,
                         public ui::CollectionViewDataSource,
                         public ui::CollectionViewDelegate {
  UI_CLASS(SchoolPraiseView, View)

 public:
  static constexpr const char* kEmptyText = "喜欢这张校园图片就来赞一个吧";
  static constexpr int kHeadTag = 10086;

  // Builds its parts; call once it is shared (the grid's data source is the strip).
  static std::shared_ptr<SchoolPraiseView> create(const ui::Rect& frame);
  explicit SchoolPraiseView(const ui::Rect& frame);

  // Not owned: the list belongs to the photo record.
  void setUserList(const std::shared_ptr<TqnUserList>& list);
  // Null when no list was set or once its last owner has let go, so check the result before use.
  std::shared_ptr<TqnUserList> userList() const { return userList_.lock(); }
  void setPraiseNum(std::int64_t number);
  std::int64_t praiseNum() const { return praiseNum_; }
  const std::shared_ptr<ui::Label>& noResultView();
  const std::shared_ptr<ui::CollectionView>& collectionView() const { return collectionView_; }
  const std::shared_ptr<ui::Label>& praiseLabel() const { return praiseLabel_; }

  int collectionViewNumberOfItemsInSection(ui::CollectionView&, int) override;
  std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView&,
                                                                               const ui::IndexPath&) override;

 private:
  void build();

  std::shared_ptr<ui::Label> noResultView_;
  std::shared_ptr<ui::CollectionView> collectionView_;
  std::shared_ptr<ui::Label> praiseLabel_;
  // Kept apart from the list, so the count can differ from the number of users the list holds.
  std::int64_t praiseNum_ = 0;
  std::weak_ptr<TqnUserList> userList_;
};

// One campus photo full width with its uploader, date and likers; the bar
// below saves or reports it and likes it or withdraws the like. Main thread only.
class SchoolDetailViewController : public BaseViewController, public TqnActionSheetDelegate {
  UI_CLASS(SchoolDetailViewController, BaseViewController)

 public:
  static constexpr const char* kMoreTitle = ". . .";
  static constexpr const char* kLikeTitle = "赞一个";
  static constexpr const char* kWithdrawTitle = "取消赞";
  static constexpr const char* kSaveTitle = "保存到本地";
  static constexpr const char* kReportTitle = "举报这张图";
  static constexpr const char* kNotLoadedText = "正在获取图片";
  static constexpr const char* kSaveFailedText = "保存失败";
  static constexpr const char* kSavedText = "您的校园靓照已成功保存";
  static constexpr const char* kReportedText = "举报成功,我们会尽快处理";

  // Where the photo goes: the saved-photos album unless a test says otherwise.
  using SavePhoto = std::function<void(const ui::ImagePtr& image,
                                       std::function<void(std::optional<std::string> error)> completion)>;
  // Static, so the choice is not tied to one screen: a test that sets it should put the old
  // behaviour back for those that follow. The completion takes an optional text, where an empty
  // optional means no error.
  static void setSavePhoto(SavePhoto save);

  const std::shared_ptr<TqnSchoolInfo>& schoolInfo() const { return schoolInfo_; }
  // Swaps the pointer and nothing else: labels and pictures already on screen do not change
  // through this call.
  void setSchoolInfo(std::shared_ptr<TqnSchoolInfo> info) { schoolInfo_ = std::move(info); }
  const std::function<void()>& praiseActionComplete() const { return praiseActionComplete_; }
  // The screen keeps this block until another replaces it, so a block that holds the screen by a
  // shared pointer would keep both alive.
  void setPraiseActionComplete(std::function<void()> block) { praiseActionComplete_ = std::move(block); }
  bool isPraise() const { return isPraise_; }
  void setIsPraise(bool praise);
  // True once the 120004 reply has been applied.
  bool detailLoaded() const { return detailLoaded_; }
  const std::shared_ptr<TqnUser>& praiseUser();
  const std::shared_ptr<SchoolPraiseView>& praiseView() const { return praiseView_; }
  // This getter and the ones below it lock weak pointers: they give null until the widget exists
  // and again after it is destroyed.
  std::shared_ptr<ui::ImageView> avatarImageView() const { return avatarImageView_.lock(); }
  std::shared_ptr<ui::ImageView> iconImageView() const { return iconImageView_.lock(); }
  std::shared_ptr<ui::Label> nameLabel() const { return nameLabel_.lock(); }
  std::shared_ptr<ui::Label> timeLabel() const { return timeLabel_.lock(); }
  std::shared_ptr<ui::Button> praiseBtn() const { return praiseBtn_.lock(); }
  std::shared_ptr<ui::Button> moreBtn() const { return moreBtn_.lock(); }

  void viewDidLoad() override;
  void createUi();
  void updateUi();
  void requestScoolInfo();
  void requestPraiseAction();
  void requestReportAction();
  void moreBtnAction();
  void actionSheet(TqnActionSheet& sheet, long clickedButtonAtIndex) override;
  void didFinishSaving(const std::optional<std::string>& error);
  void praiseBtnAction();
  void praiseActionSuccess();
  void leftButtonDidClicked() override;
  ui::StatusBarStyle tqn_preferredStatusBarStyle() const override { return ui::StatusBarStyle::LightContent; }

 private:
  std::shared_ptr<ui::Button> createBottomBtnWithFrame(const ui::Rect& frame, const std::string& title,
                                                       const std::string& image);
  void savePhoto();

  // Shared ownership keeps the record alive while the screen has it; the strip holds its list of
  // users only weakly and so adds no owner.
  std::shared_ptr<TqnSchoolInfo> schoolInfo_;
  std::function<void()> praiseActionComplete_;
  bool isPraise_ = false;
  bool detailLoaded_ = false;
  bool photoLoaded_ = false;
  bool praiseSending_ = false;
  std::shared_ptr<TqnUser> praiseUser_;
  std::shared_ptr<SchoolPraiseView> praiseView_;
  // A widget kept in one of these weak pointers needs another owner, such as its parent view,
  // before the local shared pointer goes; otherwise the weak one expires at once.
  std::weak_ptr<ui::ScrollView> scrollView_;
  std::weak_ptr<ui::ImageView> avatarImageView_;
  std::weak_ptr<ui::ImageView> iconImageView_;
  std::weak_ptr<ui::Label> nameLabel_;
  std::weak_ptr<ui::Label> timeLabel_;
  std::weak_ptr<ui::Button> praiseBtn_;
  std::weak_ptr<ui::Button> moreBtn_;
};
