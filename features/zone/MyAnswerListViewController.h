#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/views/TqnActionSheet.h"
#include "features/zone/MyListBaseViewController.h"
#include "models/book/ZoneAnswers.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Label.h"

// "我的答案": the answer sets in the user's library (own uploads and
// collected ones). The copy stored on the phone shows at once; the server's
// pages (action 110011, 20 a page) replace it; selected answers are deleted
// with action 110016; the add button starts adding an answer by barcode or
// without one. A row opens the reader, or for an own answer without pages the
// page upload. The header shows the total. The rows shown are stored as the
// phone's copy when the user goes back. Main thread only.
class MyAnswerListViewController : public MyListBaseViewController, public TqnActionSheetDelegate {
  UI_CLASS(MyAnswerListViewController, MyListBaseViewController)

 public:
  static constexpr const char* kTitle = "我的答案";
  static constexpr const char* kDeleteTitle = "删除答案";
  static constexpr const char* kUploadTitle = "上传答案";
  static constexpr const char* kNoResultImage = "zone_noanswer";
  static constexpr const char* kNoResultText = "您还没有答案哦";
  static constexpr const char* kTotalFormat = "共有%@本答案";
  static constexpr const char* kUploadingText = "正在上传，请稍候...";
  static constexpr const char* kDeleteUploadingText = "该答案正在上传中,暂不可删除";
  static constexpr const char* kOfflineText = "当前处于无网或弱网状态请稍候重试";
  static constexpr const char* kScanUpload = "扫码上传";
  static constexpr const char* kNoCodeUpload = "无码上传";
  static constexpr int kHeaderLabelTag = 189391;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void createPromptView();
  void addSuccessNotification(const fnd::Notification& notification) override;
  void uploadFinishNotification(const fnd::Notification& notification) override;

  void setupDBDataSource() override;
  void getListRequest() override;
  void deleteRequest() override;
  void deleteFromDB(const AQListModel& list) override;
  void backBtnClick(ui::Control* sender) override;
  void uploadBtnClick() override;
  void actionSheet(TqnActionSheet& actionSheet, long clickedButtonAtIndex) override;

  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowWithModel(const std::shared_ptr<ZoneSelfAnswer>& model, bool hasUploadingVc);
  std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& tableView, int section) override;

  std::int64_t answerCount() const { return answerCount_; }
  // The total's text ("共有N本答案").
  static std::string totalText(std::int64_t count);

 private:
  std::shared_ptr<ZoneSelfAnswer> answerAt(std::size_t row) const;
  void pushReader(const std::shared_ptr<ZoneSelfAnswer>& answer);

  std::int64_t answerCount_ = 0;
  std::shared_ptr<ui::View> header_;
};
