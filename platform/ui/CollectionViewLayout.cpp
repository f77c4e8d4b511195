#include "platform/ui/CollectionViewLayout.h"

#include <algorithm>

#include "platform/ui/CollectionView.h"

namespace ui {

bool CollectionViewLayout::shouldInvalidateLayoutForBoundsChange(const Rect& newBounds) const {
  return newBounds.size != preparedFor_;
}

void CollectionViewLayout::invalidateLayout() {
  valid_ = false;
  if (collectionView_) collectionView_->setNeedsLayout();
}

namespace {

// Lines run along u (across the scroll direction); v grows with the scroll.
struct Placed {
  double u, v, length, thickness;
};

}  // namespace

void CollectionViewFlowLayout::prepareLayout() {
  items_.clear();
  supplementary_.clear();
  contentSize_ = {};
  CollectionView* cv = collectionView();
  if (!cv) return;
  auto d = cv->delegate();
  bool vertical = direction_ == CollectionViewScrollDirection::Vertical;
  Size box = cv->bounds().size;
  double across = vertical ? box.width : box.height;
  auto toRect = [vertical](const Placed& p) {
    return vertical ? Rect{p.u, p.v, p.length, p.thickness} : Rect{p.v, p.u, p.thickness, p.length};
  };
  double v = 0;
  for (int s = 0; s < cv->numberOfSections(); ++s) {
    EdgeInsets in = d ? d->collectionViewLayoutInsetForSectionAtIndex(*cv, *this, s).value_or(sectionInset_)
                      : sectionInset_;
    double lineSpacing = d ? d->collectionViewLayoutMinimumLineSpacingForSectionAtIndex(*cv, *this, s)
                                 .value_or(minimumLineSpacing_)
                           : minimumLineSpacing_;
    double itemSpacing = d ? d->collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(*cv, *this, s)
                                 .value_or(minimumInteritemSpacing_)
                           : minimumInteritemSpacing_;
    Size header =
        d ? d->collectionViewLayoutReferenceSizeForHeaderInSection(*cv, *this, s).value_or(headerSize_)
          : headerSize_;
    Size footer =
        d ? d->collectionViewLayoutReferenceSizeForFooterInSection(*cv, *this, s).value_or(footerSize_)
          : footerSize_;
    double startInset = vertical ? in.left : in.top, endInset = vertical ? in.right : in.bottom;
    double beforeInset = vertical ? in.top : in.left, afterInset = vertical ? in.bottom : in.right;

    if (double h = vertical ? header.height : header.width; h > 0) {
      supplementary_.push_back(
          {IndexPath::forItem(0, s), toRect({0, v, across, h}), CollectionView::kElementKindSectionHeader});
      v += h;
    }
    v += beforeInset;
    double available = across - startInset - endInset;

    std::vector<CollectionViewLayoutAttributes> section;
    int count = cv->numberOfItems(s);
    std::vector<Size> sizes;
    sizes.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      auto size = d ? d->collectionViewLayoutSizeForItemAtIndexPath(*cv, *this, IndexPath::forItem(i, s))
                    : std::nullopt;
      sizes.push_back(size.value_or(itemSize_));
    }
    auto lengthOf = [vertical](Size sz) { return vertical ? sz.width : sz.height; };
    auto thicknessOf = [vertical](Size sz) { return vertical ? sz.height : sz.width; };
    double spreadSpacing = itemSpacing;
    bool first = true;
    for (int i = 0; i < count;) {
      // Gather a line.
      int end = i;
      double used = 0;
      while (end < count) {
        double len = lengthOf(sizes[static_cast<std::size_t>(end)]);
        double need = end == i ? len : used + itemSpacing + len;
        if (end > i && need > available + 1e-9) break;
        used = need;
        ++end;
      }
      int n = end - i;
      bool last = end == count;
      double sum = 0, thickness = 0;
      for (int k = i; k < end; ++k) {
        sum += lengthOf(sizes[static_cast<std::size_t>(k)]);
        thickness = std::max(thickness, thicknessOf(sizes[static_cast<std::size_t>(k)]));
      }
      double spacing = itemSpacing;
      if (!last && n > 1) {
        spacing = (available - sum) / (n - 1);
        spreadSpacing = spacing;
      } else if (last && !first) {
        spacing = spreadSpacing;
      }
      if (!first) v += lineSpacing;
      double u = startInset;
      for (int k = i; k < end; ++k) {
        Size sz = sizes[static_cast<std::size_t>(k)];
        double t = thicknessOf(sz);
        section.push_back(
            {IndexPath::forItem(k, s), toRect({u, v + (thickness - t) / 2, lengthOf(sz), t}), ""});
        u += lengthOf(sz) + spacing;
      }
      v += thickness;
      first = false;
      i = end;
    }
    v += afterInset;
    if (double h = vertical ? footer.height : footer.width; h > 0) {
      supplementary_.push_back(
          {IndexPath::forItem(0, s), toRect({0, v, across, h}), CollectionView::kElementKindSectionFooter});
      v += h;
    }
    items_.push_back(std::move(section));
  }
  contentSize_ = vertical ? Size{across, v} : Size{v, across};
}

std::vector<CollectionViewLayoutAttributes> CollectionViewFlowLayout::layoutAttributesForElementsInRect(
    const Rect& rect) const {
  std::vector<CollectionViewLayoutAttributes> out;
  for (const auto& section : items_) {
    for (const auto& a : section) {
      if (a.frame.intersects(rect)) out.push_back(a);
    }
  }
  for (const auto& a : supplementary_) {
    if (a.frame.intersects(rect)) out.push_back(a);
  }
  return out;
}

std::optional<CollectionViewLayoutAttributes> CollectionViewFlowLayout::layoutAttributesForItem(
    const IndexPath& ip) const {
  if (ip.section < 0 || ip.section >= static_cast<int>(items_.size())) return std::nullopt;
  const auto& section = items_[static_cast<std::size_t>(ip.section)];
  if (ip.row < 0 || ip.row >= static_cast<int>(section.size())) return std::nullopt;
  return section[static_cast<std::size_t>(ip.row)];
}

std::optional<CollectionViewLayoutAttributes> CollectionViewFlowLayout::layoutAttributesForSupplementaryView(
    const std::string& kind, const IndexPath& ip) const {
  for (const auto& a : supplementary_) {
    if (a.kind == kind && a.indexPath.section == ip.section) return a;
  }
  return std::nullopt;
}

}  // namespace ui
