#pragma once

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace ui {

enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };
enum class TableViewCellAccessoryType {
  None,
  DisclosureIndicator,
  DetailDisclosureButton,
  Checkmark,
  DetailButton
};
enum class TableViewCellEditingStyle { None, Delete, Insert };

// One row of a table. Subclasses build their content in contentView() in
// their constructor (cells registered by class are made with the default
// one) and may override setSelected/setHighlighted/setEditing to show those
// states their own way.
class TableViewCell : public View {
  UI_CLASS(TableViewCell, View)

 public:
  TableViewCell();
  TableViewCell(TableViewCellStyle style, std::string reuseIdentifier);

  TableViewCellStyle style() const { return style_; }
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  void setReuseIdentifier(std::string identifier) { reuseIdentifier_ = std::move(identifier); }

  const std::shared_ptr<View>& contentView() const;
  // Made on first use, inside the content view.
  const std::shared_ptr<Label>& textLabel() const;
  const std::shared_ptr<Label>& detailTextLabel() const;
  const std::shared_ptr<ImageView>& imageView() const;

  TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
  void setSelectionStyle(TableViewCellSelectionStyle style) {
    selectionStyle_ = style;
    setNeedsDisplay();
  }
  TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
  void setAccessoryType(TableViewCellAccessoryType type);
  const std::shared_ptr<View>& accessoryView() const { return accessoryView_; }
  void setAccessoryView(const std::shared_ptr<View>& view);
  const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
  void setBackgroundView(const std::shared_ptr<View>& view);
  const std::shared_ptr<View>& selectedBackgroundView() const { return selectedBackgroundView_; }
  void setSelectedBackgroundView(const std::shared_ptr<View>& view);
  // Where the separator under the cell starts and ends (left and right are used).
  const EdgeInsets& separatorInset() const { return separatorInset_; }
  void setSeparatorInset(const EdgeInsets& insets) {
    separatorInset_ = insets;
    setNeedsDisplay();
  }

  bool isSelected() const { return selected_; }
  void setSelected(bool selected) { setSelected(selected, false); }
  virtual void setSelected(bool selected, bool animated);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted) { setHighlighted(highlighted, false); }
  virtual void setHighlighted(bool highlighted, bool animated);
  bool isEditing() const { return editing_; }
  void setEditing(bool editing) { setEditing(editing, false); }
  virtual void setEditing(bool editing, bool animated);

  // Before the table hands the cell out again from its reuse pool.
  virtual void prepareForReuse();

  void layoutSubviews() override;
  void drawContent(Canvas& canvas) const override;

  // Set by the table as it shows the cell.
  void setSeparator(bool shown, const Color& color) {
    separatorShown_ = shown;
    separatorColor_ = color;
    setNeedsDisplay();
  }

 protected:
  void didMoveToSuperview() override;

 private:
  void attachParts() const;

  TableViewCellStyle style_ = TableViewCellStyle::Default;
  std::string reuseIdentifier_;
  std::shared_ptr<View> contentView_;
  mutable std::shared_ptr<Label> textLabel_;
  mutable std::shared_ptr<Label> detailTextLabel_;
  mutable std::shared_ptr<ImageView> imageView_;
  std::shared_ptr<View> accessoryView_;
  std::shared_ptr<View> backgroundView_;
  std::shared_ptr<View> selectedBackgroundView_;
  TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Default;
  TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
  EdgeInsets separatorInset_{0, 15, 0, 0};
  bool separatorShown_ = false;
  Color separatorColor_;
  bool selected_ = false;
  bool highlighted_ = false;
  bool editing_ = false;
};

// A section header or footer the table can reuse by identifier.
class TableViewHeaderFooterView : public View {
  UI_CLASS(TableViewHeaderFooterView, View)

 public:
  TableViewHeaderFooterView();
  explicit TableViewHeaderFooterView(std::string reuseIdentifier);

  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  void setReuseIdentifier(std::string identifier) { reuseIdentifier_ = std::move(identifier); }
  const std::shared_ptr<View>& contentView() const;
  const std::shared_ptr<Label>& textLabel() const;
  virtual void prepareForReuse() {}

  void layoutSubviews() override;

 protected:
  void didMoveToSuperview() override;

 private:
  void attachParts() const;

  std::string reuseIdentifier_;
  std::shared_ptr<View> contentView_;
  mutable std::shared_ptr<Label> textLabel_;
};

}  // namespace ui
