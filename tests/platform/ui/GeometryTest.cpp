#include <gtest/gtest.h>

#include <numbers>

#include "platform/ui/Geometry.h"

namespace geometry_test {

using ui::AffineTransform;
using ui::Point;
using ui::Rect;

void expectNear(Point actual, Point expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-9);
  EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

TEST(GeometryTest, RectContainsLeftAndTopEdgesButNotRightAndBottom) {
  Rect r{10, 20, 30, 40};
  struct Case {
    Point p;
    bool inside;
  } cases[] = {
      {{10, 20}, true},     {{39.999, 59.999}, true}, {{40, 30}, false}, {{20, 60}, false},
      {{9.999, 30}, false}, {{20, 19.999}, false},    {{25, 40}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(r.contains(c.p), c.inside) << c.p.x << "," << c.p.y;
  // A rectangle given with a negative size covers the same area.
  EXPECT_TRUE((Rect{40, 60, -30, -40}).contains(Point{10, 20}));
  EXPECT_FALSE((Rect{0, 0, 0, 10}).contains(Point{0, 5}));
}

TEST(GeometryTest, RectsLaidEdgeToEdgeDoNotOverlap) {
  Rect a{0, 0, 10, 10};
  Rect b{10, 0, 10, 10};
  EXPECT_FALSE(a.intersects(b));
  EXPECT_TRUE(a.intersection(b).isEmpty());
  EXPECT_EQ(a.unionWith(b), (Rect{0, 0, 20, 10}));
  EXPECT_EQ(a.intersection(Rect{5, 5, 10, 10}), (Rect{5, 5, 5, 5}));
  EXPECT_EQ(a.inset(ui::EdgeInsets{1, 2, 3, 4}), (Rect{2, 1, 4, 6}));
  EXPECT_TRUE(a.contains(Rect{0, 0, 10, 10}));
}

TEST(GeometryTest, TransformsComposeInThePlatformsOrder) {
  // translate-then-scale as written: the scale applies to the point first.
  auto t = AffineTransform::translation(10, 0).scale(2, 2);
  expectNear(t.apply(Point{1, 1}), {12, 2});
  // concat: this one first, then the other.
  auto c = AffineTransform::scaling(2, 2).concat(AffineTransform::translation(10, 0));
  expectNear(c.apply(Point{1, 1}), {12, 2});
  // A quarter turn takes x towards y.
  auto r = AffineTransform::rotation(std::numbers::pi / 2);
  expectNear(r.apply(Point{1, 0}), {0, 1});
  expectNear(r.apply(Point{0, 1}), {-1, 0});
  EXPECT_EQ(r.apply(Rect{0, 0, 20, 10}), (Rect{-10, 0, 10, 20}));
}

TEST(GeometryTest, InverseUndoesTheTransform) {
  auto t = AffineTransform::identity().translate(5, -3).rotate(0.7).scale(2, 0.5);
  auto inv = t.inverted();
  for (Point p : {Point{0, 0}, Point{3, 4}, Point{-7, 11}}) expectNear(inv.apply(t.apply(p)), p);
  EXPECT_TRUE(t.concat(inv).apply(Point{9, 9}).x - 9 < 1e-9);
  // A collapsed transform has no inverse and is left alone rather than filled with infinities.
  auto flat = AffineTransform::scaling(0, 1);
  EXPECT_FALSE(flat.isInvertible());
  EXPECT_EQ(flat.inverted(), flat);
}

TEST(GeometryTest, ColorFromHex) {
  auto c = ui::Color::hex(0xff8000, 0.5);
  EXPECT_DOUBLE_EQ(c.red, 1);
  EXPECT_DOUBLE_EQ(c.green, 128 / 255.0);
  EXPECT_DOUBLE_EQ(c.blue, 0);
  EXPECT_DOUBLE_EQ(c.alpha, 0.5);
  EXPECT_TRUE(ui::Color::clear().isClear());
}

}  // namespace geometry_test
