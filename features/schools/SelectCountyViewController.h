/*
 * Declares a table screen that gets its input through setters and then acts as its own table's
 * source and delegate. The list, the title and the mode must be set before the view loads:
 * viewDidLoad reads them once, and the setters only store their value without refreshing the table
 * or the title.
 */
#pragma once

#include <memory>
#include <string>

#include "app/base/BaseViewController.h"
#include "models/community/AreasAndSchools.h"
#include "platform/ui/TableView.h"

// The counties of the chosen city; a tap writes the county into the record
// of the chain's mode and opens the school list. Main thread only.
class SelectCountyViewController : public BaseViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate {
  UI_CLASS(SelectCountyViewController, BaseViewController)

 public:
  bool fromInfoSelect() const { return fromInfoSelect_; }
  void setFromInfoSelect(bool value) { fromInfoSelect_ = value; }
  const std::shared_ptr<TqnCountyList>& mCountyList() const { return mCountyList_; }
  void setMCountyList(std::shared_ptr<TqnCountyList> list) { mCountyList_ = std::move(list); }
  const std::string& mTitle() const { return mTitle_; }
  void setMTitle(std::string title) { mTitle_ = std::move(title); }
  int countyIndex() const { return countyIndex_; }
  // Null before viewDidLoad and after the table is gone, so check the result.
  std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }

  void viewDidLoad() override;
  void config();

  int tableViewNumberOfRowsInSection(ui::TableView&, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

 private:
  bool fromInfoSelect_ = false;
  std::shared_ptr<TqnCountyList> mCountyList_;
  std::string mTitle_;
  int countyIndex_ = 0;
  // Weak, because the view hierarchy owns the table.
  std::weak_ptr<ui::TableView> tableView_;
};
