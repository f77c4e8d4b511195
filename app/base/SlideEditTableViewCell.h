#pragma once

#include <memory>

#include "app/base/BaseTableViewCell.h"
#include "platform/ui/Button.h"

// The base of the rows that reach beyond the right edge of the screen by
// their selection mark: in edit mode the content slides left by that width,
// bringing the mark into view, and while editing the mark shows the row's
// selection. The table's own editing look is not used and rows show no
// highlight. Main thread only.
class SlideEditTableViewCell : public BaseTableViewCell {
  UI_CLASS(SlideEditTableViewCell, BaseTableViewCell)

 public:
  static constexpr const char* kSelectImage = "zone_editing_normal";
  static constexpr const char* kSelectedImage = "zone_editing_selected";

  using BaseTableViewCell::BaseTableViewCell;

  void setEditing(bool editing, bool animated) override;
  void setEditing(bool editing);
  void setSelected(bool selected, bool animated) override;
  void setSelected(bool selected);
  void setHighlighted(bool highlighted, bool animated) override;
  void setHighlighted(bool) {}
  bool isEditing() const { return editing_; }
  bool isSelected() const { return selected_; }

  const std::shared_ptr<ui::Button>& selectBtn() const { return selectBtn_; }

 protected:
  // The mark, for the subclass to add where it belongs: at (x, y), `height`
  // tall and `padding` wider than its picture, not touchable itself.
  const std::shared_ptr<ui::Button>& makeSelectBtn(double x, double y, double padding, double height);
  // The content's frame: slid left in edit mode. The content, not the cell,
  // slides: the table sets its cells' frames whenever it lays them out, which
  // would undo a moved cell.
  ui::Rect contentFrame() const;

 private:
  std::shared_ptr<ui::Button> selectBtn_;
  bool editing_ = false;
  bool selected_ = false;
};
