#pragma once

#include <memory>

#include "app/base/BaseViewController.h"
#include "features/search/common/SearchScreens.h"
#include "features/search/recommend/AnswerRecommendCell.h"
#include "models/book/ZoneAnswers.h"
#include "platform/ui/TableView.h"

// "精选推荐": answers recommended to a newly registered user, each with a
// tick. "跳过" leaves; once something is ticked the right button reads
// "一键收藏" and adds the ticked answers to the user's library in one
// request. A row opens its answer in the reader. Main thread only.
class AnswerRecommendViewController : public BaseViewController,
                                      public RecommendAnswersScreen,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate,
                                      public AnswerRecommendCellDelegate {
  UI_CLASS(AnswerRecommendViewController, BaseViewController)

 public:
  static constexpr const char* kTitle = "精选推荐";
  static constexpr const char* kSkipTitle = "跳过";
  static constexpr const char* kCollectTitle = "一键收藏";
  static constexpr const char* kCollectedText = "收藏成功请到首页答案库查看";

  void setDataSource(std::shared_ptr<ZoneSelfAnswerList> list) override { dataSource_ = std::move(list); }
  std::shared_ptr<ZoneSelfAnswerList> dataSource() const override { return dataSource_; }

  void viewDidLoad() override;
  void backBtnClick(ui::Control* sender) override;
  void close();
  void rightButtonClick();
  void collectToMyzoneRequest();
  void cellDidSelectBtnClick(AnswerRecommendCell& cell) override;

  std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }

  int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

 private:
  void setupUI();
  std::shared_ptr<ZoneSelfAnswer> itemAt(std::size_t index) const;

  std::shared_ptr<ZoneSelfAnswerList> dataSource_ = std::make_shared<ZoneSelfAnswerList>();
  std::weak_ptr<ui::TableView> tableView_;
};
