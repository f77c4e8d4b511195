#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/views/TqnPulldownView.h"
#include "features/zone/MyListBaseViewController.h"
#include "models/book/ZonePapers.h"
#include "platform/ui/Label.h"

// "错题本": the pupil's wrong questions as the server keeps them (action
// 110004, 20 a page after the last id), grouped by month in the order their
// first question comes, under a strip with the total and the mastered count.
// The title bar holds a subject filter and a switch that dims the mastered
// questions; selected rows are deleted with 110005; a question is added or
// changed in the editor, whose saved question the list applies with the
// counters kept under the filter. Nothing is stored on the phone. Main thread only.
class MyWrongListViewController : public MyListBaseViewController, public TqnPulldownViewDelegate {
  UI_CLASS(MyWrongListViewController, MyListBaseViewController)

 public:
  static constexpr const char* kDeleteTitle = "删除错题";
  static constexpr const char* kAddTitle = "上传错题";
  static constexpr const char* kMoreTitle = "再来一题";
  static constexpr const char* kNoResultImage = "zone_noproblem";
  static constexpr const char* kNoResultText = "您还没有上传错题";
  static constexpr const char* kTotalFormat = "错题总数:  %ld";
  static constexpr const char* kLearnFormat = "已会错题:  %ld";
  static constexpr const char* kUnknownMonth = "未知";
  static constexpr const char* kAddedText = "上传成功";
  static constexpr const char* kChangedText = "修改成功";
  static constexpr const char* kAllTitle = "全部";
  static constexpr const char* kGuideTitle = "上传向导";
  static constexpr const char* kGuideText = "请按照以下步骤操作\n步骤1:  点击上传错题\n步骤2:  拍照或选择照片\n步骤3:  编辑上传";
  static constexpr const char* kSectionHeaderIdentifier = "sectionHeader";
  static constexpr int kSectionLabelTag = 10002;
  static constexpr double kHeadHeight = 40;

  void viewDidLoad() override;
  void setupDataSourceDicAndSortedkeys();
  void setHeadViewInfo();
  void setupUI();
  void tableViewReloadData() override;
  void rightButtonClick();
  void pulldownBtnClick();
  void uploadBtnClick() override;
  void getListRequest() override;
  void deleteRequest() override;
  std::shared_ptr<ZoneSelfProblem> getModelWithIndexPath(const ui::IndexPath& indexPath) const;
  std::shared_ptr<AQListModel> getDeleteList() override;
  void dismissPromptBtnClick();

  // What the editor's completion does with the saved question.
  void applyAddedProblem(const std::shared_ptr<ZoneSelfProblem>& added);
  void applyEditedProblem(const std::shared_ptr<ZoneSelfProblem>& old, const std::shared_ptr<ZoneSelfProblem>& saved);
  void applyDeletedProblems(const std::vector<std::shared_ptr<ZoneSelfProblem>>& deleted);

  int numberOfSectionsInTableView(ui::TableView& tableView) override;
  int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) override;
  std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& tableView, int section) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  void tableViewDidDeselectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  void pulldownViewDidClidked(TqnPulldownView& view, std::int64_t modelId, const std::string& title) override;
  void pulldownViewIsEndHiddenOrEndShow(TqnPulldownView& view) override;

  std::shared_ptr<ZoneSelfProblem> requestProblem();
  std::shared_ptr<TqnPulldownView> pulldownView();
  std::shared_ptr<ui::View> promptView();

  // The month key of an add time: "2016年09月", or "未知" without a date.
  static std::string monthKey(const ZoneSelfProblem& problem);
  // The counter text with its digits (from UTF-16 index 7) in red.
  static ui::AttributedString counterText(const char* format, std::int64_t count);

  const std::vector<std::string>& sortedKeys() const { return sortedKeys_; }
  bool showLearnlLight() const { return showLearnlLight_; }
  std::int64_t problemSum() const;
  std::int64_t learnSum() const;
  const std::shared_ptr<ui::Button>& pulldownBtn() const { return pulldownBtn_; }
  std::shared_ptr<ui::View> headView() const { return headView_.lock(); }
  std::shared_ptr<ui::Label> problemNumLabel() const { return problemNumLabel_.lock(); }
  std::shared_ptr<ui::Label> learnNumLabel() const { return learnNumLabel_.lock(); }

 private:
  void addToSums(std::int64_t problems, std::int64_t learnt);

  std::shared_ptr<TqnPulldownView> pulldownView_;
  std::shared_ptr<ui::Button> pulldownBtn_;
  std::weak_ptr<ui::Label> problemNumLabel_;
  std::weak_ptr<ui::Label> learnNumLabel_;
  std::weak_ptr<ui::View> headView_;
  std::shared_ptr<ui::View> promptView_;
  std::vector<std::string> sortedKeys_;
  std::map<std::string, std::vector<std::shared_ptr<ZoneSelfProblem>>> dataSourceDic_;
  std::shared_ptr<ZoneSelfProblem> requestProblem_;
  std::shared_ptr<ZoneProblemSum> sumModel_ = std::make_shared<ZoneProblemSum>();
  bool showLearnlLight_ = false;
};
