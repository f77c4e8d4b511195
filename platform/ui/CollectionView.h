#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"

namespace ui {

class CollectionView;

class CollectionViewDataSource {
 public:
  virtual ~CollectionViewDataSource() = default;
  virtual int numberOfSectionsInCollectionView(CollectionView&) { return 1; }
  virtual int collectionViewNumberOfItemsInSection(CollectionView&, int section) = 0;
  virtual std::shared_ptr<CollectionViewCell> collectionViewCellForItemAtIndexPath(CollectionView&,
                                                                                   const IndexPath&) = 0;
  // Section headers and footers, when the layout gives them room.
  virtual std::shared_ptr<CollectionReusableView> collectionViewViewForSupplementaryElementOfKind(
      CollectionView&, const std::string& /*kind*/, const IndexPath&) {
    return nullptr;
  }
};

// All optional; the flow layout's questions (nullopt: the layout's own value) included.
class CollectionViewDelegate : public ScrollViewDelegate {
 public:
  virtual bool collectionViewShouldSelectItemAtIndexPath(CollectionView&, const IndexPath&) { return true; }
  virtual void collectionViewDidSelectItemAtIndexPath(CollectionView&, const IndexPath&) {}
  virtual void collectionViewDidDeselectItemAtIndexPath(CollectionView&, const IndexPath&) {}
  virtual void collectionViewWillDisplayCell(CollectionView&, CollectionViewCell&, const IndexPath&) {}

  virtual std::optional<Size> collectionViewLayoutSizeForItemAtIndexPath(CollectionView&,
                                                                         CollectionViewLayout&,
                                                                         const IndexPath&) {
    return std::nullopt;
  }
  virtual std::optional<EdgeInsets> collectionViewLayoutInsetForSectionAtIndex(CollectionView&,
                                                                               CollectionViewLayout&, int) {
    return std::nullopt;
  }
  virtual std::optional<double> collectionViewLayoutMinimumLineSpacingForSectionAtIndex(CollectionView&,
                                                                                        CollectionViewLayout&,
                                                                                        int) {
    return std::nullopt;
  }
  virtual std::optional<double> collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(
      CollectionView&, CollectionViewLayout&, int) {
    return std::nullopt;
  }
  virtual std::optional<Size> collectionViewLayoutReferenceSizeForHeaderInSection(CollectionView&,
                                                                                  CollectionViewLayout&,
                                                                                  int) {
    return std::nullopt;
  }
  virtual std::optional<Size> collectionViewLayoutReferenceSizeForFooterInSection(CollectionView&,
                                                                                  CollectionViewLayout&,
                                                                                  int) {
    return std::nullopt;
  }
};

// Same bit values as the platform's.
enum class CollectionViewScrollPosition : unsigned {
  None = 0,
  Top = 1u << 0,
  CenteredVertically = 1u << 1,
  Bottom = 1u << 2,
  Left = 1u << 3,
  CenteredHorizontally = 1u << 4,
  Right = 1u << 5,
};

// Items placed by a layout, with only the cells in sight kept as subviews
// (the others go to the reuse pool of their identifier).
class CollectionView : public ScrollView {
  UI_CLASS(CollectionView, ScrollView)

 public:
  static constexpr const char* kElementKindSectionHeader = "UICollectionElementKindSectionHeader";
  static constexpr const char* kElementKindSectionFooter = "UICollectionElementKindSectionFooter";

  CollectionView();
  CollectionView(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout);
  ~CollectionView() override;

  const std::shared_ptr<CollectionViewLayout>& collectionViewLayout() const { return layout_; }
  void setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout);
  std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(const std::shared_ptr<CollectionViewDataSource>& dataSource) {
    dataSource_ = dataSource;
  }
  std::shared_ptr<CollectionViewDelegate> delegate() const { return delegate_.lock(); }
  // Also the scroll view's delegate.
  void setDelegate(const std::shared_ptr<CollectionViewDelegate>& delegate);

  void registerClass(std::string_view className, const std::string& identifier);
  template <class T>
  void registerClass(const std::string& identifier) {
    if (!ClassRegistry::isRegistered(T::kClassName)) ClassRegistry::registerClass<T>();
    registerClass(T::kClassName, identifier);
  }
  // A pooled cell (after prepareForReuse) or a new one of the registered
  // class; std::logic_error when nothing is registered under `identifier`.
  std::shared_ptr<CollectionViewCell> dequeueReusableCell(const std::string& identifier,
                                                          const IndexPath& indexPath);
  void registerClassForSupplementaryView(std::string_view className, const std::string& kind,
                                         const std::string& identifier);
  std::shared_ptr<CollectionReusableView> dequeueReusableSupplementaryView(const std::string& kind,
                                                                           const std::string& identifier,
                                                                           const IndexPath& indexPath);

  // Asks the data source again; the selection is cleared.
  void reloadData();
  void reloadItems(const std::vector<IndexPath>& indexPaths);
  int numberOfSections() const { return static_cast<int>(counts_.size()); }
  int numberOfItems(int section) const;

  std::shared_ptr<CollectionViewCell> cellForItem(const IndexPath& indexPath) const;
  std::vector<std::shared_ptr<CollectionViewCell>> visibleCells() const;
  std::vector<IndexPath> indexPathsForVisibleItems() const;
  std::optional<IndexPath> indexPathForCell(const CollectionViewCell& cell) const;
  std::optional<IndexPath> indexPathForItem(Point point) const;
  std::optional<CollectionViewLayoutAttributes> layoutAttributesForItem(const IndexPath& indexPath) const;

  void scrollToItem(const IndexPath& indexPath, CollectionViewScrollPosition position, bool animated);
  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool allows) { allowsSelection_ = allows; }
  bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
  void setAllowsMultipleSelection(bool allows) { allowsMultipleSelection_ = allows; }
  // Tells no one; scrolls the item to `position`.
  void selectItem(const IndexPath& indexPath, bool animated, CollectionViewScrollPosition position);
  void deselectItem(const IndexPath& indexPath, bool animated);
  std::vector<IndexPath> indexPathsForSelectedItems() const { return {selected_.begin(), selected_.end()}; }

  int dataItemCount() const override;
  int dataSectionCount() const override { return numberOfSections(); }

  void layoutSubviews() override;
  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void touchesCancelled(const TouchSet& touches, const Event& event) override;

 protected:
  void contentOffsetDidChange() override;

 private:
  using SupplementaryKey = std::pair<std::string, IndexPath>;

  void prepareIfNeeded();
  void tile();
  void recycle(const std::shared_ptr<CollectionReusableView>& view, bool cell);
  void dropAllViews();
  void setItemSelected(const IndexPath& indexPath, bool selected);
  void tapItem(const IndexPath& indexPath);

  std::shared_ptr<CollectionViewLayout> layout_;
  std::weak_ptr<CollectionViewDataSource> dataSource_;
  std::weak_ptr<CollectionViewDelegate> delegate_;
  bool loaded_ = false;
  bool tiling_ = false;
  std::vector<int> counts_;
  std::map<IndexPath, std::shared_ptr<CollectionViewCell>> cells_;
  std::map<SupplementaryKey, std::shared_ptr<CollectionReusableView>> supplementary_;
  std::map<std::string, std::vector<std::shared_ptr<CollectionReusableView>>> pool_;  // by kind + identifier
  std::map<std::string, std::string> classes_;                                        // the same keys
  bool allowsSelection_ = true;
  bool allowsMultipleSelection_ = false;
  std::set<IndexPath> selected_;
  std::optional<IndexPath> touched_;
};

}  // namespace ui
