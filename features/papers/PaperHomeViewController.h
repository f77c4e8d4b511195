#pragma once

#include <cstddef>
#include <memory>

#include "app/base/BaseViewController.h"
#include "features/papers/SchoolBadgeView.h"
#include "models/book/ZonePapers.h"
#include "platform/ui/TableView.h"

// "名校试卷库": two rows of recommended school badges over the recommended
// papers, both from one request (action 110025), replaced on every pull-down.
// A badge opens the school's papers, "查看全部" the school chooser, a paper
// its detail. Main thread only.
class PaperHomeViewController : public BaseViewController,
                                public SchoolBadgeViewDelegate,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate {
  UI_CLASS(PaperHomeViewController, BaseViewController)

 public:
  static constexpr const char* kTitle = "名校试卷库";
  static constexpr const char* kSectionTitle = "推荐试卷";
  static constexpr double kSectionHeaderHeight = 32;

  // Two rows of badges under the strip's title row.
  static double badgeStripHeight();

  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<ZoneRecommendSchoolList>& schoolList() const { return schoolList_; }
  const std::shared_ptr<ZoneSelfPaperList>& paperList() const { return paperList_; }
  std::shared_ptr<SchoolBadgeView> badgeView() const;

  void viewDidLoad() override;
  void requestRecommendList();
  void setRecommendSchoolInfo();
  void createUI();
  void loadNewData();
  void schoolBadgeViewHeadDidClicked() override;
  void schoolBadgeViewSchoolDidClicked(std::size_t index) override;

  int tableViewNumberOfRowsInSection(ui::TableView&, int) override;
  std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView&, int) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

 private:
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ZoneRecommendSchoolList> schoolList_ = std::make_shared<ZoneRecommendSchoolList>();
  std::shared_ptr<ZoneSelfPaperList> paperList_ = std::make_shared<ZoneSelfPaperList>();
};
