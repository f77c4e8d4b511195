#pragma once

#include <string>

#include "app/base/BaseTableViewCell.h"

// The plain row of the province, city, county and school-stage lists: the
// item's name in the text label; the marked row shows the table's selection.
class SelectItemCell : public BaseTableViewCell {
  UI_CLASS(SelectItemCell, BaseTableViewCell)

 public:
  using BaseTableViewCell::BaseTableViewCell;
  static std::string cellIdentifier() { return "SelectItemCell"; }
};

// The school row: the name and "%lld位同学" with its pupil count.
class SelectItemNumCell : public BaseTableViewCell {
  UI_CLASS(SelectItemNumCell, BaseTableViewCell)

 public:
  SelectItemNumCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  static std::string cellIdentifier() { return "SelectItemNumCell"; }

  const std::shared_ptr<ui::Label>& schoolLable() const { return schoolLable_; }
  const std::shared_ptr<ui::Label>& studentLable() const { return studentLable_; }

 private:
  std::shared_ptr<ui::Label> schoolLable_;
  std::shared_ptr<ui::Label> studentLable_;
};
