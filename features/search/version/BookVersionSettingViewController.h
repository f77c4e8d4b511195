#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "app/base/BaseViewController.h"
#include "app/views/RVX_TabView.h"
#include "features/search/version/BookVersionSettingSectionHeader.h"
#include "features/search/version/BookVersionSettingTableViewCell.h"
#include "features/search/version/MyBookVersionCellModel.h"
#include "framework/Request/QCommContext.h"
#include "models/book/TextbookVersions.h"
#include "platform/ui/TableView.h"

// The edition choice for one subject: its editions by school stage under the
// tabs "小学", "初中", "高中", each opening into a strip of its grade books;
// one tap marks a book and "完成" saves it on the server. The screen opens on
// the stage of the edition saved already. Main thread only.
class BookVersionSettingViewController : public BaseViewController,
                                         public ui::TableViewDataSource,
                                         public ui::TableViewDelegate,
                                         public BookVersionSettingSectionHeaderDelegate,
                                         public BookVersionSettingTableViewCellDelegate,
                                         public RVX_TabViewDelegate {
  UI_CLASS(BookVersionSettingViewController, BaseViewController)

 public:
  static constexpr const char* kDoneTitle = "完成";
  static constexpr const char* kChooseText = "请选择配套版本";
  static constexpr double kTabHeight = 34;
  static inline const std::array<const char*, 3> kStages = {"小学", "初中", "高中"};

  // The stage tab of a grade: 1 to 6 primary, 7 to 9 junior, 10 and up
  // senior; nullopt for 0 and below (the first shown tab).
  static std::optional<long> stageOfGrade(std::int64_t gradeId);
  // The editions that have grade books, in order.
  static std::shared_ptr<TqnBookVersionList> dealWithOriginalBookVersionList(const TqnBookVersionList* list);

  // Set by the pusher before the screen loads; shared with the subject grid.
  const std::shared_ptr<MyBookVersionCellModel>& model() const { return model_; }
  void setModel(std::shared_ptr<MyBookVersionCellModel> model) { model_ = std::move(model); }

  void viewDidLoad() override;

  std::shared_ptr<TqnMatchingVersion> getCurrentSettingMatchingVersion() const;
  const std::shared_ptr<TqnBookVersion>& getOpenedBookVersion() const { return openedBookVersion_; }
  const std::shared_ptr<TqnMatchingVersion>& selectedMatchingVersion() const { return selectedMatchingVersion_; }
  const std::shared_ptr<TqnBookVersionList>& dataSource() const { return dataSource_; }

  void bookVersionListRequest();
  void setBookVersionRequest();
  void rightButtonClick();

  std::shared_ptr<RVX_TabView> tabView() const { return tabView_.lock(); }
  std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }

  void tabView(RVX_TabView& tabView, long index) override;
  void sectionHeaderDidClickArrowBtn(BookVersionSettingSectionHeader& header, bool open) override;
  void cellDidSelectWithModel(BookVersionSettingTableViewCell& cell,
                              const std::shared_ptr<TqnMatchingVersion>& model) override;

  int numberOfSectionsInTableView(ui::TableView& tableView) override;
  int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) override;
  std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& tableView, int section) override;

 private:
  void setupUI();
  void showReply(const QReqResultContext& result);
  std::shared_ptr<TqnBookVersion> editionAt(int section) const;
  bool holdsSetting(const TqnBookVersion& edition, const TqnMatchingVersion& setting) const;

  std::shared_ptr<MyBookVersionCellModel> model_ = std::make_shared<MyBookVersionCellModel>();
  std::weak_ptr<RVX_TabView> tabView_;
  std::weak_ptr<ui::TableView> tableView_;
  std::vector<std::shared_ptr<TqnBookVersionList>> dataSourceArray_;
  std::shared_ptr<TqnBookVersionList> dataSource_;
  std::shared_ptr<TqnBookVersion> openedBookVersion_;
  std::shared_ptr<TqnMatchingVersion> selectedMatchingVersion_;
};
