#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

// The base of the application's table cells. A cell class names its reuse
// identifier with a static cellIdentifier(); one that does not shares the
// base's "BaseTableViewCell" with every other such class.
class BaseTableViewCell : public ui::TableViewCell {
  UI_CLASS(BaseTableViewCell, TableViewCell)

 public:
  using ui::TableViewCell::TableViewCell;

  static std::string cellIdentifier() { return "BaseTableViewCell"; }

  // A free cell of `Cell` from the table under Cell::cellIdentifier(), or a
  // new one of the default style with that identifier. A free cell of
  // another class that shares the identifier is not handed out as a `Cell`.
  template <class Cell>
  static std::shared_ptr<Cell> dequeueReusableCellWithTableView(ui::TableView& tableView) {
    const std::string identifier = Cell::cellIdentifier();
    if (auto cell = std::dynamic_pointer_cast<Cell>(tableView.dequeueReusableCell(identifier))) return cell;
    return std::make_shared<Cell>(ui::TableViewCellStyle::Default, identifier);
  }
};
