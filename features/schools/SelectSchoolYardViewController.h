/*
 * Declares a school page that is driven by an id set from outside and holds the last server reply
 * as its state. The views made for the header and the scroll area belong to the view tree and are
 * held here weakly, so their accessors can return null. The screen is also the delegate of the
 * upload panel it opens.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/ScreenRegistry.h"
#include "app/base/BaseViewController.h"
#include "features/schools/UploadSchoolView.h"
#include "models/community/AreasAndSchools.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ScrollView.h"

// One school's page: its name and class-mate count on a red header, its
// campus parts with their covers, the campus photo upload and, for another
// school than the user's own, "设为我的学校". "切换学校" starts the school
// choice chain. Main thread only.
class SelectSchoolYardViewController : public BaseViewController,
                                       public ScreenWithSchoolID,
                                       public uploadSchoolViewDelegate {
  UI_CLASS(SelectSchoolYardViewController, BaseViewController)

 public:
  // Also the top of the scroll view, which takes the rest of the screen's height.
  static constexpr double kHeaderHeight = 160;
  static constexpr const char* kSwitchTitle = "切换学校";
  static constexpr const char* kSetMySchoolTitle = "设为我的学校";
  static constexpr const char* kSceneryTitle = "校园风光";
  static constexpr const char* kAlertTitle = "设置学校";
  static constexpr const char* kAlertText = "是否设置当前学校为注册学校";

  ~SelectSchoolYardViewController() override;

  // Set it before the view loads: viewDidLoad sends the request with this id, and setting it later
  // does not start another.
  void setSchoolID(std::int64_t schoolId) override { schoolID_ = schoolId; }
  std::int64_t schoolID() const override { return schoolID_; }
  const std::shared_ptr<TqnNewSchool>& school() const { return school_; }
  const std::shared_ptr<TqnSchoolCampusList>& schoolCampusList() const { return schoolCampusList_; }
  const std::function<void()>& setMySchoolBlock() const { return setMySchoolBlock_; }
  // Run when the set-school alert is confirmed; it may be left empty.
  void setSetMySchoolBlock(std::function<void()> block) { setMySchoolBlock_ = std::move(block); }
  // Null until createUI has run, like the other view accessors here; the upload button appears
  // only after a reply with at least one part.
  std::shared_ptr<ui::Label> stuNumLable() const { return stuNumLable_.lock(); }
  std::shared_ptr<ui::View> lineView() const { return lineView_.lock(); }
  std::shared_ptr<ui::Button> setSchoolBtn() const { return setSchoolBtn_.lock(); }
  std::shared_ptr<ui::ScrollView> scrollContentView() const { return scrollContentView_.lock(); }
  std::shared_ptr<ui::Button> uploadButton() const { return uploadBtn_.lock(); }
  // The part pictures in reply order.
  const std::vector<std::shared_ptr<ui::ImageView>>& partPictures() const { return partPictures_; }

  void viewDidLoad() override;
  // Does nothing before the first reply or when ownSchool_ is already set.
  void userInfoChanged(const fnd::Notification& notification);
  void createUI();
  void requestSchoolInfo();
  void resetUi();
  void uploadSchoolViewButtonDidClicked(const std::shared_ptr<TqnSchoolCampus>& campus) override;
  void uploadAction();
  // The position is an index into schoolCampusList; one out of range is ignored.
  void handleTap(int position);
  void changeSchoolAction();
  void setSchoolBtnAction();
  void leftButtonDidClicked() override;
  ui::StatusBarStyle tqn_preferredStatusBarStyle() const override { return ui::StatusBarStyle::LightContent; }

 private:
  void showCount(std::int64_t count);
  void dropSetSchool();

  std::int64_t schoolID_ = 0;
  // Null until the first complete reply, as is the campus list; both are replaced together.
  std::shared_ptr<TqnNewSchool> school_;
  std::shared_ptr<TqnSchoolCampusList> schoolCampusList_;
  std::function<void()> setMySchoolBlock_;
  // The page was the user's own school when last drawn.
  bool ownSchool_ = false;
  std::weak_ptr<ui::Label> stuNumLable_;
  std::weak_ptr<ui::View> lineView_;
  std::weak_ptr<ui::Button> setSchoolBtn_;
  std::weak_ptr<ui::ScrollView> scrollContentView_;
  std::weak_ptr<ui::Button> uploadBtn_;
  // Strong references, unlike the views above, so resetUi clears them along with the old subviews.
  std::vector<std::shared_ptr<ui::ImageView>> partPictures_;
  // Zero while no observer is registered.
  fnd::NotificationCenter::Token observer_ = 0;
};
