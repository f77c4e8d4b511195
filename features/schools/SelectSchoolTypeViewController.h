#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/base/BaseViewController.h"
#include "platform/ui/TableView.h"

// A one-list step that sets the school stage of the chain's record and opens
// the school list titled by the stage. Nothing in the chain opens it; a
// caller may push it in place of the school list. Main thread only.
class SelectSchoolTypeViewController : public BaseViewController,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate {
  UI_CLASS(SelectSchoolTypeViewController, BaseViewController)

 public:
  const std::string& mCityName() const { return mCityName_; }
  void setMCityName(std::string name) { mCityName_ = std::move(name); }
  bool fromInfoSelect() const { return fromInfoSelect_; }
  void setFromInfoSelect(bool value) { fromInfoSelect_ = value; }
  const std::vector<std::string>& titleDataSource() const { return titleDataSource_; }
  const std::vector<std::int64_t>& typeDataSource() const { return typeDataSource_; }
  std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }

  void viewDidLoad() override;
  int tableViewNumberOfRowsInSection(ui::TableView&, int) override {
    return static_cast<int>(titleDataSource_.size());
  }
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

 private:
  std::string mCityName_;
  bool fromInfoSelect_ = false;
  std::vector<std::string> titleDataSource_;
  std::vector<std::int64_t> typeDataSource_;
  std::weak_ptr<ui::TableView> tableView_;
};
