#pragma once

#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// One row of the side menu: its icon, its title in grey and an arrow.
class UserLeftTableViewCell : public ui::TableViewCell {
  UI_CLASS(UserLeftTableViewCell, TableViewCell)

 public:
  UserLeftTableViewCell();
  UserLeftTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

  const std::shared_ptr<ui::ImageView>& headImage() const { return headImage_; }
  const std::shared_ptr<ui::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<ui::ImageView>& rightImage() const { return rightImage_; }

 private:
  void build();

  std::shared_ptr<ui::ImageView> headImage_;
  std::shared_ptr<ui::Label> nameLabel_;
  std::shared_ptr<ui::ImageView> rightImage_;
};
