#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/base/BaseViewController.h"
#include "features/uploads/UploadInfoModel.h"
#include "models/book/ZonePapers.h"
#include "models/community/UserAccounts.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

// "试卷信息": the school a test paper comes from (changed through the grade,
// area and school choice in upload mode) and its subject, paper type, half
// grade and year. "下一步" checks them in that order, creates the paper
// (110030) and goes on to its page upload. The form starts from the shared
// upload record as it stands when the form is made. Main thread only.
class UploadPaperInfoViewController : public BaseViewController,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate {
  UI_CLASS(UploadPaperInfoViewController, BaseViewController)

 public:
  static constexpr const char* kTitle = "试卷信息";
  static constexpr const char* kSubjectRow = "科目";
  static constexpr const char* kPaperTypeRow = "试卷类型";
  static constexpr const char* kGradeRow = "年级";
  static constexpr const char* kYearRow = "试卷年份";
  static constexpr const char* kNotSet = "未设置";
  static constexpr const char* kChangeTitle = "修改";
  static constexpr const char* kNextTitle = "下一步";
  static constexpr const char* kCellIdentifier = "UploadPaperInfoViewControllerCell";
  static constexpr double kHeaderHeight = 83;

  UploadPaperInfoViewController();
  ~UploadPaperInfoViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void setSubjectId(std::int64_t subjectId);
  std::int64_t subjectId() const { return subjectId_; }

  // Takes over the shared upload record; with `notified` (a school was
  // chosen) the header and rows show it.
  void updateUploadAreaInfo(bool notified);
  // School id, school name, province id, city id, county id and grade id,
  // each only when the source has it (a name it lacks is cleared).
  static void copyAreaInfoFrom(const TqnRegisterInfo& source, TqnRegisterInfo& target);
  void setupSchoolData();
  void setupDataSource();
  void setupUI();
  std::optional<std::string> getSubTitleWithTitle(const std::string& title) const;
  static std::uint64_t getSelectInfoTypeWithTitle(const std::string& title);
  void schoolBtnClick();
  void nextBtnClick();
  // The first failing check's text, none when the form is complete.
  std::optional<std::string> failedCheck() const;
  // The paper the request sends, from the choices.
  std::shared_ptr<ZoneSelfPaper> paperFromChoices() const;

  int tableViewNumberOfRowsInSection(ui::TableView&, int) override { return 4; }
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                    const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

  const std::shared_ptr<UploadInfoModel>& infoModel() const { return infoModel_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  std::shared_ptr<ui::Label> schoolLabel() const { return schoolLabel_.lock(); }
  std::shared_ptr<ui::Button> schoolBtn() const { return schoolBtn_.lock(); }
  const std::shared_ptr<ZoneSelfPaper>& paper() const { return paper_; }

 private:
  std::shared_ptr<ui::TableView> tableView_;
  std::weak_ptr<ui::Label> schoolLabel_;
  std::weak_ptr<ui::Button> schoolBtn_;
  std::vector<std::string> titleGroupDataSource_;
  std::shared_ptr<UploadInfoModel> infoModel_;
  std::int64_t subjectId_ = UploadInfoModel::kNotChosen;
  std::shared_ptr<ZoneSelfPaper> paper_;
  fnd::ObserverRegistration areaObserver_;
};
