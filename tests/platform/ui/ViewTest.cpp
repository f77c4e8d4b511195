#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "platform/foundation/MainQueue.h"
#include "platform/ui/Window.h"

namespace view_test {

using ui::Point;
using ui::Rect;
using ui::View;
using ViewPtr = std::shared_ptr<View>;

ViewPtr makeView(const Rect& frame = {}, int tag = 0) {
  auto v = std::make_shared<View>(frame);
  v->setTag(tag);
  return v;
}

std::vector<int> tags(const View& view) {
  std::vector<int> out;
  for (const auto& sub : view.subviews()) out.push_back(sub->tag());
  return out;
}

void expectNear(Point actual, Point expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-9);
  EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

class ViewTreeTest : public testing::Test {
 protected:
  fnd::ScopedMainQueue main_;
  ViewPtr parent_ = makeView({0, 0, 100, 100}, 100);
  ViewPtr a_ = makeView({}, 1);
  ViewPtr b_ = makeView({}, 2);
  ViewPtr c_ = makeView({}, 3);
};

TEST_F(ViewTreeTest, SubviewOrderOperations) {
  parent_->addSubview(a_);
  parent_->addSubview(b_);
  parent_->insertSubview(c_, 1);
  EXPECT_EQ(tags(*parent_), (std::vector<int>{1, 3, 2}));

  parent_->bringSubviewToFront(a_);
  EXPECT_EQ(tags(*parent_), (std::vector<int>{3, 2, 1}));
  parent_->sendSubviewToBack(a_);
  EXPECT_EQ(tags(*parent_), (std::vector<int>{1, 3, 2}));

  // Moves within the same superview keep one entry per view.
  parent_->insertSubviewAbove(a_, b_);
  EXPECT_EQ(tags(*parent_), (std::vector<int>{3, 2, 1}));
  parent_->insertSubviewBelow(a_, c_);
  EXPECT_EQ(tags(*parent_), (std::vector<int>{1, 3, 2}));
  parent_->insertSubviewBelow(b_, a_);
  EXPECT_EQ(tags(*parent_), (std::vector<int>{2, 1, 3}));
  parent_->insertSubview(b_, 99);
  EXPECT_EQ(tags(*parent_), (std::vector<int>{1, 3, 2}));
  parent_->addSubview(a_);
  EXPECT_EQ(tags(*parent_), (std::vector<int>{3, 2, 1}));

  c_->removeFromSuperview();
  EXPECT_EQ(tags(*parent_), (std::vector<int>{2, 1}));
  EXPECT_EQ(c_->superview(), nullptr);
  c_->removeFromSuperview();  // a second time is harmless
}

TEST_F(ViewTreeTest, AddingToAnotherSuperviewMovesTheView) {
  auto other = makeView();
  parent_->addSubview(a_);
  other->addSubview(a_);
  EXPECT_TRUE(parent_->subviews().empty());
  EXPECT_EQ(a_->superview(), other);
  // An ancestor cannot become a subview: that tree would own itself.
  a_->addSubview(other);
  a_->addSubview(a_);
  EXPECT_TRUE(a_->subviews().empty());
}

TEST_F(ViewTreeTest, SuperviewIsWeakAndRemovalKeepsTheViewAlive) {
  std::weak_ptr<View> child;
  {
    auto temp = makeView();
    temp->addSubview(makeView({}, 7));
    child = temp->subviews().front();
    auto keep = child.lock();
    temp.reset();  // the parent goes, the child stays with `keep`
    EXPECT_EQ(keep->superview(), nullptr);
  }
  EXPECT_TRUE(child.expired());

  // Removing the last reference's holder from inside must not free the view mid-call.
  parent_->addSubview(makeView({}, 8));
  std::weak_ptr<View> removed = parent_->subviews().front();
  removed.lock()->removeFromSuperview();
  EXPECT_TRUE(removed.expired());
}

TEST_F(ViewTreeTest, TagsAndWindow) {
  auto window = std::make_shared<ui::Window>(Rect{0, 0, 320, 568});
  window->addSubview(parent_);
  parent_->addSubview(a_);
  a_->addSubview(b_);
  parent_->addSubview(c_);
  EXPECT_EQ(window->viewWithTag(2), b_);
  EXPECT_EQ(parent_->viewWithTag(100), parent_);
  EXPECT_EQ(a_->viewWithTag(3), nullptr);
  EXPECT_EQ(b_->window(), window);
  parent_->removeFromSuperview();
  EXPECT_EQ(b_->window(), nullptr);
}

class MoveRecorder : public View {
 public:
  std::vector<bool> moves;  // whether there was a superview after each move

 protected:
  void didMoveToSuperview() override { moves.push_back(superview() != nullptr); }
};

TEST_F(ViewTreeTest, DidMoveToSuperviewOnJoinMoveAndLeave) {
  auto v = std::make_shared<MoveRecorder>();
  auto other = makeView();
  parent_->addSubview(v);
  other->addSubview(v);
  parent_->addSubview(a_);
  parent_->bringSubviewToFront(a_);
  v->removeFromSuperview();
  EXPECT_EQ(v->moves, (std::vector<bool>{true, true, false}));
}

// Geometry and conversions.

TEST(ViewGeometryTest, FrameBoundsAndCenter) {
  auto v = makeView({10, 20, 100, 50});
  EXPECT_EQ(v->bounds(), (Rect{0, 0, 100, 50}));
  EXPECT_EQ(v->center(), (Point{60, 45}));
  v->setCenter({0, 0});
  EXPECT_EQ(v->frame(), (Rect{-50, -25, 100, 50}));
  v->setBounds({5, 5, 20, 10});
  EXPECT_EQ(v->frame(), (Rect{-10, -5, 20, 10}));

  // A turned view's frame is the box around it; setting a frame then only moves it.
  v->setFrame({0, 0, 100, 50});
  v->setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
  EXPECT_EQ(v->frame(), (Rect{25, -25, 50, 100}));
  v->setFrame({0, 0, 50, 100});
  EXPECT_EQ(v->bounds().size, (ui::Size{100, 50}));
  EXPECT_EQ(v->center(), (Point{25, 50}));
}

TEST(ViewGeometryTest, ConversionsThroughOffsetsAndTransforms) {
  auto root = makeView({0, 0, 320, 568});
  auto page = makeView({10, 20, 200, 100});
  root->addSubview(page);
  auto child = makeView({5, 5, 10, 10});
  page->addSubview(child);

  expectNear(child->convertPoint(Point{0, 0}, root), {15, 25});
  expectNear(root->convertPoint(Point{15, 25}, child), {0, 0});
  expectNear(child->convertPoint(Point{1, 1}, nullptr), {16, 26});
  expectNear(child->convertPointFrom(Point{16, 26}, nullptr), {1, 1});

  // The bounds origin is the scroll offset: content moves up and left.
  page->setBounds({0, 30, 200, 100});
  expectNear(child->convertPoint(Point{0, 0}, root), {15, -5});

  // The reader turns its page by a quarter turn about the centre.
  page->setBounds({0, 0, 200, 100});
  page->setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
  // Centre (110, 70); the page's own (0, 0) is 100 left and 50 up of its centre,
  // which turns to 50 right and 100 up.
  struct Case {
    Point inPage;
    Point inRoot;
  } cases[] = {
      {{100, 50}, {110, 70}},
      {{0, 0}, {160, -30}},
      {{200, 0}, {160, 170}},
      {{0, 100}, {60, -30}},
  };
  for (const auto& c : cases) {
    expectNear(page->convertPoint(c.inPage, root), c.inRoot);
    expectNear(root->convertPoint(c.inRoot, page), c.inPage);
    expectNear(page->convertPointFrom(c.inRoot, root), c.inPage);
  }
  // Between siblings in different branches, through the turned one.
  auto side = makeView({300, 0, 20, 20});
  root->addSubview(side);
  expectNear(child->convertPoint(Point{0, 0}, side), {160 - 5 - 300, -30 + 5});
  EXPECT_EQ(page->convertRect(Rect{0, 0, 200, 100}, root), page->frame());
  EXPECT_EQ(root->convertRectFrom(Rect{0, 0, 200, 100}, page), (Rect{60, -30, 100, 200}));
}

// Hit testing.

class ViewHitTestTest : public testing::Test {
 protected:
  ViewHitTestTest() {
    root_->addSubview(panel_);
    panel_->addSubview(back_);
    panel_->addSubview(front_);
  }
  fnd::ScopedMainQueue main_;
  ViewPtr root_ = makeView({0, 0, 320, 568}, 1);
  ViewPtr panel_ = makeView({100, 100, 100, 100}, 2);
  ViewPtr back_ = makeView({0, 0, 60, 60}, 3);
  ViewPtr front_ = makeView({40, 40, 100, 100}, 4);  // sticks out of the panel
};

TEST_F(ViewHitTestTest, FrontmostTakesThePointWithinEachParentsBounds) {
  struct Case {
    Point p;
    int tag;
  } cases[] = {
      {{110, 110}, 3},                   // back only
      {{150, 150}, 4},                   // overlap: the later subview is on top
      {{199, 199}, 4}, {{200, 200}, 1},  // in front's frame, outside the panel's bounds
      {{100, 100}, 3},                   // left/top edge is inside
      {{160, 120}, 2}, {{320, 10}, 0},   // outside the root
  };
  for (const auto& c : cases) {
    auto hit = root_->hitTest(c.p);
    EXPECT_EQ(hit ? hit->tag() : 0, c.tag) << c.p.x << "," << c.p.y;
  }
}

TEST_F(ViewHitTestTest, SkippedViewsLetThePointThrough) {
  struct Case {
    const char* name;
    void (*change)(View&);
  } cases[] = {
      {"hidden", [](View& v) { v.setHidden(true); }},
      {"alpha below 0.01", [](View& v) { v.setAlpha(0.009); }},
      {"interaction off", [](View& v) { v.setUserInteractionEnabled(false); }},
  };
  for (const auto& c : cases) {
    auto front = makeView({40, 40, 100, 100}, 4);
    auto inner = makeView({0, 0, 50, 50}, 5);
    front->addSubview(inner);
    panel_->addSubview(front);
    EXPECT_EQ(root_->hitTest({150, 150}), inner) << c.name;
    c.change(*front);
    // Neither the view nor its subviews: the point falls to what is behind.
    EXPECT_EQ(root_->hitTest({150, 150}), front_) << c.name;
    front->removeFromSuperview();
  }
  auto faint = makeView({0, 0, 10, 10}, 6);
  faint->setAlpha(0.01);
  panel_->addSubview(faint);
  EXPECT_EQ(root_->hitTest({105, 105}), faint);
}

TEST_F(ViewHitTestTest, TurnedViewsAreHitWhereTheyAreDrawn) {
  auto bar = makeView({0, 0, 100, 20}, 9);  // centre (50, 10)
  root_->addSubview(bar);
  bar->setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
  // Now 20 wide and 100 tall about (50, 10).
  EXPECT_EQ(root_->hitTest({45, 55})->tag(), 9);
  EXPECT_EQ(root_->hitTest({90, 10})->tag(), 1);
}

}  // namespace view_test
