#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/base/BaseTableViewCell.h"
#include "app/base/BaseViewController.h"
#include "app/views/InfoItemModel.h"
#include "app/views/RVX_TabView.h"
#include "features/uploads/UploadInfoModel.h"
#include "platform/ui/TableView.h"

// One row of the option list: grey text and a tick shown only on the
// selected row; touching a row shows no highlight.
class SelectInfoCell : public BaseTableViewCell {
  UI_CLASS(SelectInfoCell, BaseTableViewCell)

 public:
  static constexpr double kCellHeight = 50;
  static constexpr const char* kTickImage = "upload_choose_selected";
  static double cellHeight() { return kCellHeight; }
  static std::string cellIdentifier() { return "SelectInfoCell"; }

  SelectInfoCell() : SelectInfoCell(ui::TableViewCellStyle::Default, cellIdentifier()) {}
  SelectInfoCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

  void setSelected(bool selected, bool animated) override;
  void setHighlighted(bool, bool) override {}
  const std::shared_ptr<ui::ImageView>& tick() const { return tick_; }

 private:
  std::shared_ptr<ui::ImageView> tick_;
};

// The one list on which an upload form's choice is made (edition, grade,
// subject, school year, textbook year, paper type, half grade, by `type`).
// A tap writes the choice into the form's model and pops. Types above 20
// add the term strip, which writes the model's term at once. The caller sets
// `infoModel` before `type`. Main thread only.
class SelectInfoListViewController : public BaseViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate,
                                     public RVX_TabViewDelegate {
  UI_CLASS(SelectInfoListViewController, BaseViewController)

 public:
  enum Type : std::uint64_t {
    kBookVersion = 1,
    kGrade = 2,
    kSubject = 3,
    kSchoolYear = 4,
    kTextbookYear = 5,
    kPaperType = 6,
    kHalfGrade = 7,
    kGradeWithTerm = 21,
    kSchoolYearWithTerm = 22,
  };
  static constexpr const char* kFirstTerm = "上学期";
  static constexpr const char* kSecondTerm = "下学期";

  void viewDidLoad() override;

  std::shared_ptr<UploadInfoModel> infoModel() const { return infoModel_.lock(); }
  void setInfoModel(const std::shared_ptr<UploadInfoModel>& model) { infoModel_ = model; }
  std::uint64_t type() const { return type_; }
  void setType(std::uint64_t type);
  std::int64_t term() const { return term_; }
  void setTerm(std::int64_t term);
  bool isMultipleChoice() const { return isMultipleChoice_; }
  std::int64_t selectedIndex() const { return selectedIndex_; }
  const std::vector<std::shared_ptr<InfoItemModel>>& dataSource() const { return dataSource_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<RVX_TabView>& termView() const { return termView_; }

  void setupDataSource();
  void setupUI();
  void tableViewReloadData();

  void tabView(RVX_TabView& tabView, long index) override;
  int tableViewNumberOfRowsInSection(ui::TableView&, int) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                    const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

 private:
  bool withTerm() const { return type_ == kGradeWithTerm || type_ == kSchoolYearWithTerm; }
  void add(std::shared_ptr<InfoItemModel> item, bool current);

  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<RVX_TabView> termView_;
  std::vector<std::shared_ptr<InfoItemModel>> dataSource_;
  std::int64_t selectedIndex_ = -1;
  bool isMultipleChoice_ = false;
  std::int64_t term_ = 0;
  std::weak_ptr<UploadInfoModel> infoModel_;
  std::uint64_t type_ = 0;
};
