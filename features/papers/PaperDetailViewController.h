#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/base/BaseViewController.h"
#include "app/share/TqnSharing.h"
#include "app/views/TqnActionSheet.h"
#include "features/reader/RVX_BottomView.h"
#include "features/reader/RVX_DownloadView.h"
#include "features/reader/RVX_SettingView.h"
#include "features/papers/PaperScreens.h"
#include "models/book/ZonePapers.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"

// "试卷详情": one test paper's pages under its name, uploader and counters,
// with the reader's action bar (collect, download, share) and, behind "设置",
// the reader's settings panel (report, public or private, add pages). The
// pages and live counters come with 110029 when the paper arrives without
// pages and again after a login change; collecting is 110032, visibility
// 110034, reports 110014. A download stores the paper on the phone only once
// every page is in the image cache. The paper object is the opener's and is
// updated in place. Main thread only.
class PaperDetailViewController : public BaseViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public RVX_BottomViewDelegate,
                                  public TqnShareAlertViewDelegate,
                                  public RVX_SettingViewDelegte,
                                  public TqnActionSheetDelegate,
                                  public PaperDetailScreen {
  UI_CLASS(PaperDetailViewController, BaseViewController)

 public:
  static constexpr const char* kTitle = "试卷详情";
  static constexpr const char* kSettingTitle = "设置";
  static constexpr const char* kUploadingText = "正在上传，请稍候...";
  static constexpr const char* kFeedbackText = "反馈成功！";
  static constexpr const char* kMissingReason = "试卷缺失";
  static constexpr const char* kUnrelatedReason = "内容与试卷无关";
  static constexpr double kBarHeight = 49;
  static constexpr double kPanelSeconds = 0.2;
  static constexpr double kPanelGap = 6;
  static constexpr double kPanelRightMargin = 12;

  ~PaperDetailViewController() override;

  std::shared_ptr<ZoneSelfPaper> model() const override { return model_; }
  void setModel(std::shared_ptr<ZoneSelfPaper> model) override { model_ = std::move(model); }

  void viewDidLoad() override;
  void setupUI();
  void setCountData();
  std::shared_ptr<ui::Button> createHeaderBtnWithFrame(const ui::Rect& frame, const std::string& imageN);
  void uploadFinishNotification(const fnd::Notification& notification);
  void loginNotification();

  std::shared_ptr<ui::View> maskView();
  std::shared_ptr<RVX_SettingView> settingView();
  std::shared_ptr<RVX_DownloadView> downloadView();
  void showSettingView();
  void dismissSettingView();
  void rightButtonClick();
  // True while the panel is open (not tucked under the bar).
  bool settingViewShown() const;

  void setttingView(RVX_SettingView& view, unsigned settingWithActionType, std::function<void()> completion) override;
  void actionSheet(TqnActionSheet& actionSheet, long clickedButtonAtIndex) override;
  void bottomViewActionWithType(unsigned type, std::function<void()> completion) override;
  void shareAlertViewDidShareWithType(int type) override;

  void paperDetailRequest();
  void setFriendCouldSeeRequestWithCompletion(std::function<void()> completion);
  void collectToMyZoneRequestWithCompletion(std::function<void()> completion, bool isDownload);
  void feedbackWithfeedbackType(long feedbackType);
  void downloadPaper();
  // Every page's full-size picture is in the image cache's disk.
  bool allPagesDownloaded() const;
  // The full-size page URLs in page order.
  std::vector<std::string> pageUrls() const;

  int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                         const ui::IndexPath& indexPath) override;

  std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
  std::shared_ptr<RVX_BottomView> bottomView() const { return bottomView_.lock(); }
  std::shared_ptr<ui::Button> collectCountBtn() const { return collectCountBtn_.lock(); }
  std::shared_ptr<ui::Button> downloadCountBtn() const { return downloadCountBtn_.lock(); }
  std::shared_ptr<ui::Button> readCountBtn() const { return readCountBtn_.lock(); }
  std::shared_ptr<RVX_SettingView> existingSettingView() const { return settingView_.lock(); }

 private:
  std::shared_ptr<ZonePaperPath> pageAt(std::size_t row) const;

  std::shared_ptr<ZoneSelfPaper> model_;
  std::weak_ptr<ui::TableView> tableView_;
  std::weak_ptr<ui::Button> collectCountBtn_;
  std::weak_ptr<ui::Button> downloadCountBtn_;
  std::weak_ptr<ui::Button> readCountBtn_;
  std::weak_ptr<RVX_BottomView> bottomView_;
  std::weak_ptr<ui::View> maskView_;
  std::weak_ptr<RVX_SettingView> settingView_;
  std::shared_ptr<RVX_DownloadView> downloadView_;
  std::vector<fnd::ObserverRegistration> observers_;
};
