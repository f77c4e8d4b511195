/*
 * Offers three fixed school stages in one table and passes the pick on. viewDidLoad fills two
 * parallel lists, one with the row texts and one with the stage numbers. A tap uses the same row
 * in both: the number goes into the record, the text to the next screen as its title.
 */
#include "features/schools/SelectSchoolTypeViewController.h"

#include "features/schools/SchoolScreens.h"
#include "features/schools/SelectItemCell.h"
#include "features/schools/SelectSchoolViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

void SelectSchoolTypeViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(mCityName_);
  titleDataSource_ = {"小学", "初中", "高中"};
  // Same order and length as the titles: row 1 shows 初中 and stores 1.
  typeDataSource_ = {0, 1, 2};
  auto table = SchoolScreens::makeChoiceTable(*this);
  view()->addSubview(table);
  tableView_ = table;
}

std::shared_ptr<ui::TableViewCell> SelectSchoolTypeViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
  auto cell = BaseTableViewCell::dequeueReusableCellWithTableView<SelectItemCell>(tableView);
  if (indexPath.row >= 0 && indexPath.row < static_cast<int>(titleDataSource_.size())) {
    cell->textLabel()->setText(titleDataSource_[static_cast<std::size_t>(indexPath.row)]);
  }
  return cell;
}

void SelectSchoolTypeViewController::tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
  if (indexPath.row < 0 || indexPath.row >= static_cast<int>(typeDataSource_.size())) return;
  const auto row = static_cast<std::size_t>(indexPath.row);
  // Written before the push, because the school list reads the stage from the record when it
  // builds its query.
  if (auto record = SchoolScreens::recordOf(fromInfoSelect_)) record->setSchoolType(typeDataSource_[row]);
  auto next = std::make_shared<SelectSchoolViewController>();
  next->setSchoolTypeString(titleDataSource_[row]);
  next->setFromInfoSelect(fromInfoSelect_);
  if (auto navigation = navigationController()) navigation->pushViewController(next, true);
}
