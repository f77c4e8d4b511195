/*
 * Connects the table's callbacks to the displayed rows, which are adverts mixed with answers. Both
 * drawing and tapping ask the advert base first and treat a row as an answer only when it
 * declines.
 */
#include "features/search/common/AnswerListViewController.h"

#include "features/search/common/MyAnswerTableViewCell.h"
#include "features/search/common/SearchScreens.h"
#include "platform/ui/NavigationController.h"

int AnswerListViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
  return static_cast<int>(dataSource().size());
}

std::shared_ptr<ui::TableViewCell> AnswerListViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
  if (isAdvert(indexPath)) return createRelaxBaseCell(indexPath);
  auto cell = BaseTableViewCell::dequeueReusableCellWithTableView<MyAnswerTableViewCell>(tableView);
  // A row of another type casts to null, which makes the cell clear itself instead of keeping a
  // reused answer.
  cell->setModel(std::dynamic_pointer_cast<ZoneSelfAnswer>(rowAt(indexPath)));
  return cell;
}

void AnswerListViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                const ui::IndexPath& indexPath) {
  tableView.deselectRow(indexPath, true);
  if (isAdvertClicked(indexPath)) return;
  auto answer = std::dynamic_pointer_cast<ZoneSelfAnswer>(rowAt(indexPath));
  auto navigation = navigationController();
  if (!answer || !navigation) return;
  // Runs before the push and on the same object the reader receives, so a subclass's changes reach
  // the reader.
  answerWillOpen(*answer);
  SearchScreens::pushReader(*navigation, answer);
}
