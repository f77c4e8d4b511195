/*
 * Lays out the school row once, at construction: the name on the left and the centred count beside
 * it.
 */
#include "features/schools/SelectItemCell.h"

#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

SelectItemNumCell::SelectItemNumCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : BaseTableViewCell(style, std::move(reuseIdentifier)) {
  const double W = ui::Screen::size().width;
  schoolLable_ = std::make_shared<ui::Label>(ui::Rect{15, 7, W - 100, 30});
  schoolLable_->setFont(ui::Font::systemFont(17));
  contentView()->addSubview(schoolLable_);
  // At a width of 320 the name spans 15 to 235 and the count 240 to 320, ending at the screen
  // edge.
  studentLable_ = std::make_shared<ui::Label>(ui::Rect{schoolLable_->frame().maxX() + 5, 7, 80, 30});
  studentLable_->setTextAlignment(ui::TextAlignment::Center);
  studentLable_->setFont(ui::Font::systemFont(14));
  contentView()->addSubview(studentLable_);
}
