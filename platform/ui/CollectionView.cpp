#include "platform/ui/CollectionView.h"

#include <algorithm>
#include <stdexcept>

#include "platform/ui/Touch.h"

namespace ui {

namespace {

std::string poolKey(const std::string& kind, const std::string& identifier) {
  return kind + "|" + identifier;
}

bool has(CollectionViewScrollPosition set, CollectionViewScrollPosition p) {
  return (static_cast<unsigned>(set) & static_cast<unsigned>(p)) != 0;
}

}  // namespace

CollectionView::CollectionView() : CollectionView(Rect{}, std::make_shared<CollectionViewFlowLayout>()) {}

CollectionView::CollectionView(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout)
    : ScrollView(frame) {
  setCollectionViewLayout(layout ? std::move(layout) : std::make_shared<CollectionViewFlowLayout>());
}

CollectionView::~CollectionView() {
  if (layout_ && layout_->collectionView_ == this) layout_->collectionView_ = nullptr;
}

void CollectionView::setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout) {
  if (!layout) return;
  if (layout_ && layout_->collectionView_ == this) layout_->collectionView_ = nullptr;
  layout_ = std::move(layout);
  layout_->collectionView_ = this;
  layout_->valid_ = false;
  if (loaded_) tile();
}

void CollectionView::setDelegate(const std::shared_ptr<CollectionViewDelegate>& delegate) {
  delegate_ = delegate;
  ScrollView::setDelegate(delegate);
}

// Reuse.

void CollectionView::registerClass(std::string_view className, const std::string& identifier) {
  classes_[poolKey("", identifier)] = std::string(className);
}

void CollectionView::registerClassForSupplementaryView(std::string_view className, const std::string& kind,
                                                       const std::string& identifier) {
  classes_[poolKey(kind, identifier)] = std::string(className);
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCell(const std::string& identifier,
                                                                        const IndexPath& indexPath) {
  auto view = dequeueReusableSupplementaryView("", identifier, indexPath);
  auto cell = std::dynamic_pointer_cast<CollectionViewCell>(view);
  if (!cell) throw std::logic_error("the class registered for " + identifier + " makes no cell");
  return cell;
}

std::shared_ptr<CollectionReusableView> CollectionView::dequeueReusableSupplementaryView(
    const std::string& kind, const std::string& identifier, const IndexPath&) {
  std::string key = poolKey(kind, identifier);
  auto& pool = pool_[key];
  if (!pool.empty()) {
    auto view = pool.back();
    pool.pop_back();
    view->prepareForReuse();
    return view;
  }
  auto it = classes_.find(key);
  if (it == classes_.end()) throw std::logic_error("nothing registered for identifier " + identifier);
  auto view = ClassRegistry::create<CollectionReusableView>(it->second);
  if (!view) throw std::logic_error("the class registered for " + identifier + " makes no reusable view");
  view->setReuseIdentifier(identifier);
  return view;
}

void CollectionView::recycle(const std::shared_ptr<CollectionReusableView>& view, bool cell) {
  view->removeFromSuperview();
  if (cell) {
    if (auto c = std::dynamic_pointer_cast<CollectionViewCell>(view)) c->setHighlighted(false);
  }
  if (view->reuseIdentifier().empty()) return;
  std::string kind;
  if (!cell) {
    for (const auto& [key, v] : supplementary_) {
      if (v == view) kind = key.first;
    }
  }
  pool_[poolKey(kind, view->reuseIdentifier())].push_back(view);
}

void CollectionView::dropAllViews() {
  for (auto& [ip, cell] : cells_) recycle(cell, true);
  cells_.clear();
  for (auto& [key, view] : supplementary_) {
    view->removeFromSuperview();
    if (!view->reuseIdentifier().empty()) pool_[poolKey(key.first, view->reuseIdentifier())].push_back(view);
  }
  supplementary_.clear();
}

// Data and layout.

void CollectionView::reloadData() {
  loaded_ = true;
  dropAllViews();
  selected_.clear();
  touched_.reset();
  counts_.clear();
  if (auto ds = dataSource()) {
    int sections = std::max(0, ds->numberOfSectionsInCollectionView(*this));
    for (int s = 0; s < sections; ++s)
      counts_.push_back(std::max(0, ds->collectionViewNumberOfItemsInSection(*this, s)));
  }
  layout_->valid_ = false;
  tile();
  dataDidReload();
}

void CollectionView::reloadItems(const std::vector<IndexPath>& indexPaths) {
  if (!loaded_) return reloadData();
  for (const auto& ip : indexPaths) {
    auto it = cells_.find(ip);
    if (it == cells_.end()) continue;
    recycle(it->second, true);
    cells_.erase(it);
  }
  layout_->valid_ = false;
  tile();
}

int CollectionView::numberOfItems(int section) const {
  if (section < 0 || section >= numberOfSections()) return 0;
  return counts_[static_cast<std::size_t>(section)];
}

int CollectionView::dataItemCount() const {
  int total = 0;
  for (int c : counts_) total += c;
  return total;
}

void CollectionView::prepareIfNeeded() {
  if (layout_->valid_ && !layout_->shouldInvalidateLayoutForBoundsChange(bounds())) return;
  layout_->preparedFor_ = bounds().size;
  layout_->prepareLayout();
  // After: a subclass may set its own properties in prepareLayout.
  layout_->valid_ = true;
  setContentSize(layout_->collectionViewContentSize());
}

void CollectionView::tile() {
  if (!loaded_ || tiling_) return;
  tiling_ = true;
  prepareIfNeeded();
  Rect visible{contentOffset(), bounds().size};
  std::set<IndexPath> wanted;
  std::set<SupplementaryKey> wantedSupplementary;
  auto attributes = layout_->layoutAttributesForElementsInRect(visible);
  for (const auto& a : attributes) {
    if (a.isCell()) {
      wanted.insert(a.indexPath);
    } else {
      wantedSupplementary.insert({a.kind, a.indexPath});
    }
  }
  for (auto it = cells_.begin(); it != cells_.end();) {
    if (wanted.count(it->first)) {
      ++it;
    } else {
      recycle(it->second, true);
      it = cells_.erase(it);
    }
  }
  for (auto it = supplementary_.begin(); it != supplementary_.end();) {
    if (wantedSupplementary.count(it->first)) {
      ++it;
    } else {
      recycle(it->second, false);
      it = supplementary_.erase(it);
    }
  }
  auto ds = dataSource();
  auto d = delegate();
  for (const auto& a : attributes) {
    if (a.isCell()) {
      if (auto it = cells_.find(a.indexPath); it != cells_.end()) {
        it->second->setFrame(a.frame);
        continue;
      }
      if (!ds) continue;
      auto cell = ds->collectionViewCellForItemAtIndexPath(*this, a.indexPath);
      if (!cell) throw std::logic_error("the collection's data source gave no cell");
      cell->setFrame(a.frame);
      cell->setSelected(selected_.count(a.indexPath) > 0);
      insertSubview(cell, 0);
      cell->layoutIfNeeded();
      cells_[a.indexPath] = cell;
      if (d) d->collectionViewWillDisplayCell(*this, *cell, a.indexPath);
      continue;
    }
    SupplementaryKey key{a.kind, a.indexPath};
    if (auto it = supplementary_.find(key); it != supplementary_.end()) {
      it->second->setFrame(a.frame);
      continue;
    }
    auto view =
        ds ? ds->collectionViewViewForSupplementaryElementOfKind(*this, a.kind, a.indexPath) : nullptr;
    if (!view) continue;
    view->setFrame(a.frame);
    addSubview(view);
    view->layoutIfNeeded();
    supplementary_[key] = view;
  }
  tiling_ = false;
}

void CollectionView::contentOffsetDidChange() { tile(); }

void CollectionView::layoutSubviews() {
  ScrollView::layoutSubviews();
  if (!loaded_) {
    reloadData();
    return;
  }
  tile();
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItem(const IndexPath& ip) const {
  auto it = cells_.find(ip);
  return it == cells_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() const {
  std::vector<std::shared_ptr<CollectionViewCell>> out;
  for (const auto& [ip, cell] : cells_) out.push_back(cell);
  return out;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() const {
  std::vector<IndexPath> out;
  for (const auto& [ip, cell] : cells_) out.push_back(ip);
  return out;
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell) const {
  for (const auto& [ip, c] : cells_) {
    if (c.get() == &cell) return ip;
  }
  return std::nullopt;
}

std::optional<IndexPath> CollectionView::indexPathForItem(Point point) const {
  for (const auto& a : layout_->layoutAttributesForElementsInRect({point.x, point.y, 1, 1})) {
    if (a.isCell() && a.frame.contains(point)) return a.indexPath;
  }
  return std::nullopt;
}

std::optional<CollectionViewLayoutAttributes> CollectionView::layoutAttributesForItem(
    const IndexPath& ip) const {
  return layout_->layoutAttributesForItem(ip);
}

void CollectionView::scrollToItem(const IndexPath& ip, CollectionViewScrollPosition position, bool animated) {
  prepareIfNeeded();
  auto a = layout_->layoutAttributesForItem(ip);
  if (!a) return;
  Rect f = a->frame;
  Size s = bounds().size;
  Point o = contentOffset();
  if (has(position, CollectionViewScrollPosition::Left)) o.x = f.minX();
  if (has(position, CollectionViewScrollPosition::CenteredHorizontally)) o.x = f.midX() - s.width / 2;
  if (has(position, CollectionViewScrollPosition::Right)) o.x = f.maxX() - s.width;
  if (has(position, CollectionViewScrollPosition::Top)) o.y = f.minY();
  if (has(position, CollectionViewScrollPosition::CenteredVertically)) o.y = f.midY() - s.height / 2;
  if (has(position, CollectionViewScrollPosition::Bottom)) o.y = f.maxY() - s.height;
  Point lo = minimumContentOffset(), hi = maximumContentOffset();
  o = {std::max(lo.x, std::min(o.x, hi.x)), std::max(lo.y, std::min(o.y, hi.y))};
  setContentOffset(o, animated);
}

// Selection.

void CollectionView::setItemSelected(const IndexPath& ip, bool selected) {
  if (selected) {
    selected_.insert(ip);
  } else {
    selected_.erase(ip);
  }
  if (auto cell = cellForItem(ip)) cell->setSelected(selected);
}

void CollectionView::selectItem(const IndexPath& ip, bool animated, CollectionViewScrollPosition position) {
  if (ip.row < 0 || ip.row >= numberOfItems(ip.section)) return;
  if (!allowsMultipleSelection_) {
    for (auto other : std::set<IndexPath>(selected_)) {
      if (other != ip) setItemSelected(other, false);
    }
  }
  setItemSelected(ip, true);
  if (position != CollectionViewScrollPosition::None) scrollToItem(ip, position, animated);
}

void CollectionView::deselectItem(const IndexPath& ip, bool) { setItemSelected(ip, false); }

void CollectionView::tapItem(const IndexPath& ip) {
  auto d = delegate();
  if (allowsMultipleSelection_ && selected_.count(ip)) {
    setItemSelected(ip, false);
    if (d) d->collectionViewDidDeselectItemAtIndexPath(*this, ip);
    return;
  }
  if (d && !d->collectionViewShouldSelectItemAtIndexPath(*this, ip)) return;
  if (!allowsMultipleSelection_) {
    for (auto other : std::set<IndexPath>(selected_)) {
      if (other == ip) continue;
      setItemSelected(other, false);
      if (d) d->collectionViewDidDeselectItemAtIndexPath(*this, other);
    }
  }
  setItemSelected(ip, true);
  if (d) d->collectionViewDidSelectItemAtIndexPath(*this, ip);
}

void CollectionView::touchesBegan(const TouchSet& touches, const Event& event) {
  touched_.reset();
  if (allowsSelection_ && touches.size() == 1) {
    touched_ = indexPathForItem(touches.front()->locationInView(this));
    if (touchStoppedMotion()) touched_.reset();
    if (touched_) {
      if (auto cell = cellForItem(*touched_)) cell->setHighlighted(true);
    }
  }
  if (!touched_) ScrollView::touchesBegan(touches, event);
}

void CollectionView::touchesMoved(const TouchSet& touches, const Event& event) {
  if (!touched_) ScrollView::touchesMoved(touches, event);
}

void CollectionView::touchesEnded(const TouchSet& touches, const Event& event) {
  if (!touched_) return ScrollView::touchesEnded(touches, event);
  IndexPath ip = *touched_;
  touched_.reset();
  if (auto cell = cellForItem(ip)) cell->setHighlighted(false);
  if (indexPathForItem(touches.front()->locationInView(this)) == ip) tapItem(ip);
}

void CollectionView::touchesCancelled(const TouchSet& touches, const Event& event) {
  if (!touched_) return ScrollView::touchesCancelled(touches, event);
  if (auto cell = cellForItem(*touched_)) cell->setHighlighted(false);
  touched_.reset();
}

}  // namespace ui
