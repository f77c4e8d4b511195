#include <gtest/gtest.h>

#include <functional>

#include "platform/ui/CollectionView.h"
#include "tests/platform/ui/ScrollFixture.h"

namespace collection_view_test {

using namespace scrolltest;
using touchtest::Fingers;
using ui::CollectionView;
using ui::CollectionViewCell;
using ui::CollectionViewFlowLayout;
using ui::IndexPath;
using ui::Point;
using ui::Rect;
using ui::Size;
using Strings = std::vector<std::string>;

class GridCell : public CollectionViewCell {
  UI_CLASS(GridCell, CollectionViewCell)

 public:
  GridCell() { ++made; }
  static inline int made = 0;
  Strings heard;
  // A touched cell shows as selected, as the page strip's numbers do.
  void setHighlighted(bool highlighted) override {
    CollectionViewCell::setHighlighted(highlighted);
    heard.push_back(highlighted ? "highlighted" : "unhighlighted");
  }
  void setSelected(bool selected) override {
    CollectionViewCell::setSelected(selected);
    heard.push_back(selected ? "selected" : "unselected");
  }
};

class Header : public ui::CollectionReusableView {
  UI_CLASS(Header, ui::CollectionReusableView)
};

struct Source : ui::CollectionViewDataSource, ui::CollectionViewDelegate {
  std::vector<int> items{10};
  std::function<std::optional<Size>(const IndexPath&)> size = [](const IndexPath&) { return std::nullopt; };
  Strings log;

  int numberOfSectionsInCollectionView(CollectionView&) override { return static_cast<int>(items.size()); }
  int collectionViewNumberOfItemsInSection(CollectionView&, int s) override {
    return items[static_cast<std::size_t>(s)];
  }
  std::shared_ptr<CollectionViewCell> collectionViewCellForItemAtIndexPath(CollectionView& cv,
                                                                           const IndexPath& ip) override {
    return cv.dequeueReusableCell("cell", ip);
  }
  std::shared_ptr<ui::CollectionReusableView> collectionViewViewForSupplementaryElementOfKind(
      CollectionView& cv, const std::string& kind, const IndexPath& ip) override {
    return cv.dequeueReusableSupplementaryView(kind, "header", ip);
  }
  std::optional<Size> collectionViewLayoutSizeForItemAtIndexPath(CollectionView&, ui::CollectionViewLayout&,
                                                                 const IndexPath& ip) override {
    return size(ip);
  }
  void collectionViewDidSelectItemAtIndexPath(CollectionView&, const IndexPath& ip) override {
    log.push_back("select " + std::to_string(ip.item()));
  }
  void collectionViewDidDeselectItemAtIndexPath(CollectionView&, const IndexPath& ip) override {
    log.push_back("deselect " + std::to_string(ip.item()));
  }
};

class CollectionViewTest : public testing::Test {
 protected:
  void build(Rect frame = {0, 0, 320, 568}, std::shared_ptr<CollectionViewFlowLayout> layout = nullptr) {
    GridCell::made = 0;
    layout_ = layout ? layout : std::make_shared<CollectionViewFlowLayout>();
    cv_ = std::make_shared<CollectionView>(frame, layout_);
    cv_->registerClass<GridCell>("cell");
    if (!ui::ClassRegistry::isRegistered(Header::kClassName)) ui::ClassRegistry::registerClass<Header>();
    cv_->registerClassForSupplementaryView(Header::kClassName, CollectionView::kElementKindSectionHeader,
                                           "header");
    cv_->setDataSource(source_);
    cv_->setDelegate(source_);
    f_.window()->addSubview(cv_);
  }
  Rect frameOf(int item, int section = 0) {
    return cv_->layoutAttributesForItem(IndexPath::forItem(item, section))->frame;
  }
  std::shared_ptr<GridCell> cell(int item) {
    return std::dynamic_pointer_cast<GridCell>(cv_->cellForItem(IndexPath::forItem(item, 0)));
  }
  Point at(int item) { return cv_->convertPoint(frameOf(item).center(), f_.window()); }

  Fingers f_;
  std::shared_ptr<Source> source_ = std::make_shared<Source>();
  std::shared_ptr<CollectionViewFlowLayout> layout_;
  std::shared_ptr<CollectionView> cv_;
};

TEST_F(CollectionViewTest, FlowLayoutPutsFourToARowOnA320PointScreen) {
  struct Case {
    double item, spacing, inset;
    double xs[4];
    double rowStep, contentHeight;
  } cases[] = {
      // Exactly filled: (320 - 5 x 10) / 4 wide, 10 apart and 10 from the edges.
      {67.5, 10, 10, {10, 87.5, 165, 242.5}, 77.5, 10 + 3 * 67.5 + 2 * 10 + 10},
      // Room left over: the line is spread edge to edge.
      {70, 5, 0, {0, 70 + 40.0 / 3, 2 * (70 + 40.0 / 3), 250}, 75, 3 * 70 + 2 * 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    build();
    layout_->setItemSize({c.item, c.item});
    layout_->setMinimumInteritemSpacing(c.spacing);
    layout_->setMinimumLineSpacing(c.spacing);
    layout_->setSectionInset({c.inset, c.inset, c.inset, c.inset});
    cv_->reloadData();
    for (int i = 0; i < 10; ++i) {
      Rect f = frameOf(i);
      EXPECT_NEAR(f.x(), c.xs[i % 4], 1e-9) << i;
      EXPECT_DOUBLE_EQ(f.y(), c.inset + (i / 4) * c.rowStep) << i;
      EXPECT_EQ(f.size, (Size{c.item, c.item}));
    }
    EXPECT_DOUBLE_EQ(cv_->contentSize().height, c.contentHeight);
    EXPECT_EQ(cv_->visibleCells().size(), 10u);
    cv_->removeFromSuperview();
  }
}

TEST_F(CollectionViewTest, HorizontalStripWithSizesFromTheDelegateCentresTheSelection) {
  source_->items = {20};
  source_->size = [](const IndexPath&) { return Size{40, 30}; };
  auto layout = std::make_shared<CollectionViewFlowLayout>();
  layout->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
  layout->setMinimumLineSpacing(0);
  layout->setMinimumInteritemSpacing(0);
  build({0, 0, 320, 30}, layout);
  cv_->reloadData();
  EXPECT_EQ(frameOf(3), (Rect{120, 0, 40, 30}));
  EXPECT_EQ(cv_->contentSize(), (Size{800, 30}));
  EXPECT_EQ(cv_->visibleCells().size(), 8u);

  auto log = std::make_shared<ScrollLog>();
  cv_->ScrollView::setDelegate(log);
  cv_->selectItem(IndexPath::forItem(10, 0), true, ui::CollectionViewScrollPosition::CenteredHorizontally);
  f_.wait(1s);
  EXPECT_EQ(cv_->contentOffset(), (Point{10 * 40 + 20 - 160, 0}));
  EXPECT_EQ(log->milestones(), (Strings{"end anim"}));
  EXPECT_TRUE(cell(10)->isSelected());
  // Near the end the centring stops at the last item.
  cv_->selectItem(IndexPath::forItem(19, 0), false, ui::CollectionViewScrollPosition::CenteredHorizontally);
  EXPECT_EQ(cv_->contentOffset(), (Point{800 - 320, 0}));
  EXPECT_EQ(cv_->indexPathsForSelectedItems(), (std::vector<IndexPath>{IndexPath::forItem(19, 0)}));
  EXPECT_TRUE(cell(19)->isSelected());
}

TEST_F(CollectionViewTest, TapHighlightsThenSelectsAndTellsTheDelegate) {
  build();
  cv_->reloadData();
  f_.down(at(2));
  EXPECT_TRUE(cell(2)->isHighlighted());
  f_.up(at(2));
  f_.wait(1s);
  f_.tap(at(5));
  f_.wait(1s);
  f_.tap(at(5));
  EXPECT_EQ(source_->log, (Strings{"select 2", "deselect 2", "select 5", "select 5"}));
  EXPECT_EQ(cell(2)->heard,
            (Strings{"unselected", "highlighted", "unhighlighted", "selected", "unselected"}));
  EXPECT_TRUE(cell(5)->isSelected());

  cv_->setAllowsMultipleSelection(true);
  f_.wait(1s);
  f_.tap(at(7));
  f_.wait(1s);
  f_.tap(at(5));
  EXPECT_EQ(cv_->indexPathsForSelectedItems(), (std::vector<IndexPath>{IndexPath::forItem(7, 0)}));
}

TEST_F(CollectionViewTest, LongGridKeepsOnlyCellsInSightAndReusesThem) {
  source_->items = {400};
  build();
  layout_->setItemSize({80, 80});
  layout_->setMinimumInteritemSpacing(0);
  layout_->setMinimumLineSpacing(0);
  cv_->reloadData();
  EXPECT_EQ(cv_->visibleCells().size(), 32u);  // 568 / 80 rounded up, times 4
  for (int i = 0; i < 10; ++i) {
    drag(f_, {160, 500}, {0, -400}, true);
    f_.wait(1s);
  }
  EXPECT_EQ(cv_->contentOffset().y, 4000);
  EXPECT_LE(GridCell::made, 36);
  for (const auto& c : cv_->visibleCells()) {
    EXPECT_EQ(c->frame(), frameOf(cv_->indexPathForCell(*c)->item()));
  }
  EXPECT_EQ(cv_->dataItemCount(), 400);
}

TEST_F(CollectionViewTest, PagedFullWidthItemsSnapByPage) {
  source_->items = {5};
  auto layout = std::make_shared<CollectionViewFlowLayout>();
  layout->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
  layout->setItemSize({320, 200});
  layout->setMinimumLineSpacing(0);
  build({0, 0, 320, 200}, layout);
  cv_->setPagingEnabled(true);
  cv_->reloadData();
  drag(f_, {300, 100}, {-192, 0}, true);
  f_.wait(1s);
  EXPECT_EQ(cv_->contentOffset(), (Point{320, 0}));
  EXPECT_EQ(cv_->indexPathsForVisibleItems(), (std::vector<IndexPath>{IndexPath::forItem(1, 0)}));
}

// A layout that sizes its items from the collection's width, as screens do in prepareLayout.
class ThirdsLayout : public CollectionViewFlowLayout {
 public:
  int prepared = 0;
  void prepareLayout() override {
    ++prepared;
    double w = collectionView()->bounds().width() / 3;
    setMinimumInteritemSpacing(0);
    setMinimumLineSpacing(0);
    setItemSize({w, w});
    CollectionViewFlowLayout::prepareLayout();
  }
};

TEST_F(CollectionViewTest, OverriddenPrepareLayoutRunsOnReloadAndOnResize) {
  auto layout = std::make_shared<ThirdsLayout>();
  layout->setHeaderReferenceSize({0, 30});
  build({0, 0, 300, 568}, layout);
  cv_->reloadData();
  EXPECT_EQ(frameOf(4), (Rect{100, 130, 100, 100}));
  bool found = false;
  for (const auto& v : cv_->subviews()) {
    if (v->isKindOf<Header>()) {
      found = true;
      EXPECT_EQ(v->frame(), (Rect{0, 0, 300, 30}));
    }
  }
  EXPECT_TRUE(found);
  cv_->setFrame({0, 0, 600, 568});
  f_.wait(0ms);
  f_.main()->runUntilIdle();
  EXPECT_EQ(frameOf(4), (Rect{200, 230, 200, 200}));
  EXPECT_GE(layout->prepared, 2);
}

}  // namespace collection_view_test
