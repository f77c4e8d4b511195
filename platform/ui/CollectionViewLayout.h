#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/IndexPath.h"

namespace ui {

class CollectionView;

// Where one cell or supplementary view (a section header or footer) goes.
struct CollectionViewLayoutAttributes {
  IndexPath indexPath;
  Rect frame;
  // Empty for a cell; CollectionView::kElementKindSectionHeader/Footer otherwise.
  std::string kind;
  bool isCell() const { return kind.empty(); }
};

// Places the items of a collection view. The collection view calls
// prepareLayout before it asks anything else, after every reload and every
// invalidateLayout(); subclasses compute their frames there.
class CollectionViewLayout {
 public:
  CollectionViewLayout() = default;
  virtual ~CollectionViewLayout() = default;
  CollectionViewLayout(const CollectionViewLayout&) = delete;
  CollectionViewLayout& operator=(const CollectionViewLayout&) = delete;

  // The collection view using this layout (null before one takes it).
  CollectionView* collectionView() const { return collectionView_; }

  virtual void prepareLayout() {}
  virtual Size collectionViewContentSize() const = 0;
  virtual std::vector<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(
      const Rect& rect) const = 0;
  virtual std::optional<CollectionViewLayoutAttributes> layoutAttributesForItem(
      const IndexPath& indexPath) const = 0;
  virtual std::optional<CollectionViewLayoutAttributes> layoutAttributesForSupplementaryView(
      const std::string& kind, const IndexPath& indexPath) const {
    (void)kind;
    (void)indexPath;
    return std::nullopt;
  }
  // Asked when the collection view's bounds change; true lays out again.
  virtual bool shouldInvalidateLayoutForBoundsChange(const Rect& newBounds) const;

  // The next pass calls prepareLayout again.
  void invalidateLayout();
  bool isValid() const { return valid_; }

 private:
  friend class CollectionView;
  CollectionView* collectionView_ = nullptr;
  bool valid_ = false;
  Size preparedFor_;
};

enum class CollectionViewScrollDirection { Vertical, Horizontal };

// Items in lines across the scroll direction, each line filled as far as the
// width (or height) allows. Lines the next item does not fit on are spread
// edge to edge; a section's last line keeps the spacing of the lines above it.
class CollectionViewFlowLayout : public CollectionViewLayout {
 public:
  Size itemSize() const { return itemSize_; }
  void setItemSize(Size size) {
    itemSize_ = size;
    invalidateLayout();
  }
  double minimumLineSpacing() const { return minimumLineSpacing_; }
  void setMinimumLineSpacing(double spacing) {
    minimumLineSpacing_ = spacing;
    invalidateLayout();
  }
  double minimumInteritemSpacing() const { return minimumInteritemSpacing_; }
  void setMinimumInteritemSpacing(double spacing) {
    minimumInteritemSpacing_ = spacing;
    invalidateLayout();
  }
  const EdgeInsets& sectionInset() const { return sectionInset_; }
  void setSectionInset(const EdgeInsets& inset) {
    sectionInset_ = inset;
    invalidateLayout();
  }
  CollectionViewScrollDirection scrollDirection() const { return direction_; }
  void setScrollDirection(CollectionViewScrollDirection d) {
    direction_ = d;
    invalidateLayout();
  }
  // Height (vertical) or width (horizontal) of each section's header and footer; 0 for none.
  Size headerReferenceSize() const { return headerSize_; }
  void setHeaderReferenceSize(Size size) {
    headerSize_ = size;
    invalidateLayout();
  }
  Size footerReferenceSize() const { return footerSize_; }
  void setFooterReferenceSize(Size size) {
    footerSize_ = size;
    invalidateLayout();
  }

  void prepareLayout() override;
  Size collectionViewContentSize() const override { return contentSize_; }
  std::vector<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(
      const Rect& rect) const override;
  std::optional<CollectionViewLayoutAttributes> layoutAttributesForItem(
      const IndexPath& indexPath) const override;
  std::optional<CollectionViewLayoutAttributes> layoutAttributesForSupplementaryView(
      const std::string& kind, const IndexPath& indexPath) const override;

 private:
  Size itemSize_{50, 50};
  double minimumLineSpacing_ = 10;
  double minimumInteritemSpacing_ = 10;
  EdgeInsets sectionInset_;
  CollectionViewScrollDirection direction_ = CollectionViewScrollDirection::Vertical;
  Size headerSize_;
  Size footerSize_;

  Size contentSize_;
  std::vector<std::vector<CollectionViewLayoutAttributes>> items_;  // by section
  std::vector<CollectionViewLayoutAttributes> supplementary_;
};

}  // namespace ui
