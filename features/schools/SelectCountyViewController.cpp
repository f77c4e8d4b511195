/*
 * Shows a list of counties handed over by the caller, with one row marked from saved data. Loading
 * builds the table and config() picks the row. A tap saves that county and moves on, so this
 * screen needs no confirm button and makes no request of its own.
 */
#include "features/schools/SelectCountyViewController.h"

#include "features/schools/SchoolScreens.h"
#include "features/schools/SelectItemCell.h"
#include "features/schools/SelectSchoolViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

void SelectCountyViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(mTitle_);
  auto table = SchoolScreens::makeChoiceTable(*this);
  view()->addSubview(table);
  tableView_ = table;
  // The rows are loaded before config() selects one of them.
  table->reloadData();
  config();
}

// The marking user's county is the first candidate; in upload mode the record's county replaces it
// if there is one. With ids 5, 8, 9 and target 8, row 1 is marked; with no match, row 0.
void SelectCountyViewController::config() {
  auto table = tableView();
  if (!table || !mCountyList_ || mCountyList_->size() == 0) return;
  std::int64_t target = 0;
  if (auto user = SchoolScreens::markingUser(); user && user->hasCountyId()) target = user->getCountyId();
  if (fromInfoSelect_) {
    if (auto record = SchoolScreens::recordOf(true); record && record->hasCountyId()) target = record->getCountyId();
  }
  int row = -1;
  for (std::size_t i = 0; i < mCountyList_->size(); ++i) {
    auto county = mCountyList_->getAs<TqnCounty>(i);
    if (county && county->hasId() && county->getId() == target) {
      row = static_cast<int>(i);
      break;
    }
  }
  countyIndex_ = row < 0 ? 0 : row;
  table->selectRow(ui::IndexPath::forRow(countyIndex_, 0), true, ui::TableViewScrollPosition::Middle);
}

int SelectCountyViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
  return mCountyList_ ? static_cast<int>(mCountyList_->size()) : 0;
}

std::shared_ptr<ui::TableViewCell> SelectCountyViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
  auto cell = BaseTableViewCell::dequeueReusableCellWithTableView<SelectItemCell>(tableView);
  auto county = mCountyList_ ? mCountyList_->getAs<TqnCounty>(static_cast<std::size_t>(indexPath.row)) : nullptr;
  cell->textLabel()->setText(county && county->hasName() ? county->getName() : "");
  return cell;
}

void SelectCountyViewController::tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
  countyIndex_ = indexPath.row;
  auto county = mCountyList_ ? mCountyList_->getAs<TqnCounty>(static_cast<std::size_t>(indexPath.row)) : nullptr;
  auto record = SchoolScreens::recordOf(fromInfoSelect_);
  // Without a county or a record nothing is written and no screen opens, though countyIndex_ has
  // already moved.
  if (!county || !record) return;
  if (county->hasId()) record->setCountyId(county->getId());
  // A missing name clears the old one, while a missing id leaves the old id in the record.
  record->setCountyName(county->hasName() ? std::optional<std::string>(county->getName()) : std::nullopt);
  auto next = std::make_shared<SelectSchoolViewController>();
  next->setFromInfoSelect(fromInfoSelect_);
  if (auto navigation = navigationController()) navigation->pushViewController(next, true);
}
