#pragma once

#include <string>

#include "app/base/BaseTableViewCell.h"

// One keyword suggestion: a small magnifier and the suggested text.
class KeywordTableViewCell : public BaseTableViewCell {
  UI_CLASS(KeywordTableViewCell, BaseTableViewCell)

 public:
  KeywordTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

  static double cellHeight() { return 40; }
  static std::string cellIdentifier() { return "KeywordTableViewCell"; }
};
