#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/views/TqnPulldownView.h"
#include "features/zone/MyListBaseViewController.h"
#include "models/book/ZonePapers.h"
#include "platform/foundation/NotificationCenter.h"

// "我的试卷库": the user's own and collected test papers. The papers stored
// on the phone (the downloaded ones) show at once; the server's pages
// (110028, 20 a page after the last id, by the subject filter in the title
// bar) replace them; selected papers are deleted with 110033, never the one
// whose pages are being uploaded. "上传试卷" opens the paper form with the
// filter's subject. A row opens the paper's detail, its running upload, or
// for an own paper without pages the page upload. Main thread only.
class MyPaperListViewController : public MyListBaseViewController, public TqnPulldownViewDelegate {
  UI_CLASS(MyPaperListViewController, MyListBaseViewController)

 public:
  static constexpr const char* kTitle = "我的试卷库";
  static constexpr const char* kDeleteTitle = "删除试卷";
  static constexpr const char* kUploadTitle = "上传试卷";
  static constexpr const char* kNoResultImage = "zone_nopaper";
  static constexpr const char* kAllTitle = "全部";
  static constexpr const char* kUploadingText = "正在上传，请稍候...";
  static constexpr const char* kDeleteUploadingText = "该试卷正在上传中,暂不可删除";
  static constexpr const char* kGuideTitle = "试卷上传说明";
  static constexpr const char* kGuideText =
      "1,选择学校, 确认试卷来源\n2,完善信息, 便于搜索查询\n3,顺序拍摄, 试卷的每一页\n4,确认上传, 舟舟与你一起努力";

  void viewDidLoad() override;
  void addSuccessNotification(const fnd::Notification& notification) override;
  void uploadFinishNotification(const fnd::Notification& notification) override;

  void setupDBDataSource() override;
  void tableViewReloadData() override;
  void getListRequest() override;
  void deleteRequest() override;
  void deleteFromDB(const AQListModel& list) override;
  void uploadBtnClick() override;
  void pulldownBtnClick();
  void dismissPromptBtnClick();

  std::shared_ptr<ZoneSelfPaper> requestPaper();
  std::shared_ptr<TqnPulldownView> pulldownView();
  std::shared_ptr<ui::View> promptView();

  void pulldownViewDidClidked(TqnPulldownView& view, std::int64_t modelId, const std::string& title) override;
  void pulldownViewIsEndHiddenOrEndShow(TqnPulldownView& view) override;

  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowWithModel(const std::shared_ptr<ZoneSelfPaper>& model, bool hasUploadingVc);

  // The filter button (the title bar's right button).
  const std::shared_ptr<ui::Button>& pulldownBtn() const { return rightButton(); }
  std::shared_ptr<ZoneSelfPaper> paperAt(std::size_t row) const;

 private:
  std::shared_ptr<ZoneSelfPaper> requestPaper_;
  std::shared_ptr<TqnPulldownView> pulldownView_;
  std::shared_ptr<ui::View> promptView_;
};
