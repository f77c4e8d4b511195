#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace ui {

// A view a collection view hands out again by identifier (headers, footers, cells).
class CollectionReusableView : public View {
  UI_CLASS(CollectionReusableView, View)

 public:
  using View::View;

  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  void setReuseIdentifier(std::string identifier) { reuseIdentifier_ = std::move(identifier); }
  // Before the collection view hands the view out again.
  virtual void prepareForReuse() {}

 private:
  std::string reuseIdentifier_;
};

// One item of a collection. Subclasses build their content in contentView()
// in their default constructor and may override setSelected/setHighlighted.
class CollectionViewCell : public CollectionReusableView {
  UI_CLASS(CollectionViewCell, CollectionReusableView)

 public:
  CollectionViewCell();
  explicit CollectionViewCell(const Rect& frame);

  const std::shared_ptr<View>& contentView() const;
  const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
  void setBackgroundView(const std::shared_ptr<View>& view);
  // Shown while the cell is selected or highlighted.
  const std::shared_ptr<View>& selectedBackgroundView() const { return selectedBackgroundView_; }
  void setSelectedBackgroundView(const std::shared_ptr<View>& view);

  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted);

  void prepareForReuse() override;
  void layoutSubviews() override;

 protected:
  void didMoveToSuperview() override;

 private:
  void attachParts() const;
  void updateSelectedBackground();

  std::shared_ptr<View> contentView_;
  std::shared_ptr<View> backgroundView_;
  std::shared_ptr<View> selectedBackgroundView_;
  bool selected_ = false;
  bool highlighted_ = false;
};

}  // namespace ui
