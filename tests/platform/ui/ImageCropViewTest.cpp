#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/Canvas.h"
#include "platform/ui/ImageCropView.h"
#include "tests/platform/ui/TouchFixture.h"

namespace image_crop_view_test {

using touchtest::Fingers;
using ui::Color;
using ui::Rect;

const Color kRed = Color::rgb(1, 0, 0);
const Color kBlue = Color::rgb(0, 0, 1);

// Two colours split across the middle: left/right or top/bottom.
ui::ImagePtr halves(ui::Size size, bool sideBySide) {
  ui::Canvas canvas(size, 1);
  canvas.clear(kBlue);
  canvas.fillRect(
      sideBySide ? Rect{0, 0, size.width / 2, size.height} : Rect{0, 0, size.width, size.height / 2}, kRed);
  return canvas.makeImage();
}

bool near(const Color& a, const Color& b) {
  return std::abs(a.red - b.red) < 0.05 && std::abs(a.green - b.green) < 0.05 &&
         std::abs(a.blue - b.blue) < 0.05;
}

TEST(CropImage, CutsTheFrameAndTurnsItUpright) {
  const auto photo = halves({40, 20}, true);  // red left, blue right
  struct Case {
    int angle;
    double width, height;
    ui::Point redAt, blueAt;
  } cases[] = {
      {0, 40, 20, {5, 10}, {35, 10}},
      {90, 20, 40, {10, 35}, {10, 5}},  // counterclockwise: the right half goes up
      {180, 40, 20, {35, 10}, {5, 10}},
      {270, 20, 40, {10, 5}, {10, 35}},
      {45, 40, 20, {5, 10}, {35, 10}},  // not a quarter turn: as it is
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    const auto cut = ui::cropImage(*photo, {0, 0, 40, 20}, c.angle);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->orientation(), ui::ImageOrientation::Up);
    EXPECT_EQ(cut->pixelWidth(), c.width);
    EXPECT_EQ(cut->pixelHeight(), c.height);
    EXPECT_TRUE(near(cut->pixelAt(static_cast<int>(c.redAt.x), static_cast<int>(c.redAt.y)), kRed));
    EXPECT_TRUE(near(cut->pixelAt(static_cast<int>(c.blueAt.x), static_cast<int>(c.blueAt.y)), kBlue));
  }
  const auto right = ui::cropImage(*photo, {20, 0, 20, 20}, 0);
  EXPECT_TRUE(near(right->pixelAt(0, 0), kBlue));
  EXPECT_TRUE(near(right->pixelAt(19, 19), kBlue));
  EXPECT_FALSE(ui::cropImage(*photo, {0, 0, 0, 10}, 0));
}

// A portrait photo (red top, blue bottom) in a crop view filling a 320 x 519 screen area.
class ImageCropViewTest : public ::testing::Test {
 protected:
  ImageCropViewTest() {
    crop_ = ui::ImageCropView::create({0, 0, 320, 519}, halves({300, 600}, false));
    fingers_.window()->addSubview(crop_);
  }
  const Rect& box() const { return crop_->cropBoxFrame(); }

  Fingers fingers_;
  std::shared_ptr<ui::ImageCropView> crop_;
};

TEST_F(ImageCropViewTest, FirstBoxIsANarrowStripHalfThePhotoTall) {
  const double zoom = 519.0 / 600;
  EXPECT_DOUBLE_EQ(crop_->scrollView()->zoomScale(), zoom);
  EXPECT_DOUBLE_EQ(crop_->maximumZoomScale(), 3 * zoom);
  const double h = 600 * zoom * 0.5;
  EXPECT_EQ(box(), (Rect{130, (519 - h) / 2, 60, h}));
  EXPECT_TRUE(crop_->photoFrame().contains(box()));
  // Dimming around the box.
  EXPECT_EQ(crop_->coverViews()[0]->frame(), (Rect{0, 0, 320, box().minY()}));
  EXPECT_EQ(crop_->coverViews()[2]->frame(), (Rect{190, box().minY(), 130, h}));
}

TEST_F(ImageCropViewTest, EdgeDragsRoundUpAndStopAtThirtyPoints) {
  const double y = box().midY();
  const double top = box().minY();
  fingers_.drag({box().maxX() - 5, y}, {box().maxX() - 5 + 20.4, y});
  EXPECT_EQ(box().width(), 81);  // 20.4 rounded up
  // Released drags bring the box back to the middle.
  EXPECT_DOUBLE_EQ(box().midX(), 160);
  EXPECT_DOUBLE_EQ(box().minY(), top);

  fingers_.drag({box().minX() + 5, y}, {box().minX() + 5 - 20.4, y});
  EXPECT_EQ(box().width(), 101);  // -20.4 rounded up is -20

  // Inwards past the minimum: the right edge holds while the finger is down.
  const double right = box().maxX();
  fingers_.down({box().minX() + 5, y});
  for (int i = 1; i <= 5; ++i) {
    fingers_.wait(std::chrono::milliseconds(16));
    fingers_.move({box().minX() + 5 + 30.0 * i, y});
  }
  EXPECT_EQ(box().width(), ui::ImageCropView::kMinimumBoxSide);
  EXPECT_DOUBLE_EQ(box().maxX(), right);
  fingers_.up({200, y});
}

TEST_F(ImageCropViewTest, TouchesAwayFromTheEdgesLeaveBoxAndPhotoAlone) {
  const Rect before = box();
  const ui::Point offset = crop_->scrollView()->contentOffset();
  EXPECT_EQ(crop_->edgeForPoint(before.center()), ui::CropEdge::Left);  // a narrow box: all edge bands
  // 30 points from every edge of a box at least 60 wide: inside the overlay, out of the grip.
  fingers_.drag(before.center(), {before.midX() + 40, before.midY() + 40});
  EXPECT_EQ(box(), before);
  EXPECT_EQ(crop_->scrollView()->contentOffset(), offset);

  // On the dimmed area the photo moves.
  fingers_.drag({40, 300}, {40, 200});
  EXPECT_NE(crop_->scrollView()->contentOffset(), offset);
  EXPECT_EQ(box().size, before.size);
}

TEST_F(ImageCropViewTest, EdgeCodesPreferCornersThenTopAndBottom) {
  crop_->setCropBoxFrame({60, 100, 200, 200});
  const Rect b = box();
  struct Case {
    ui::Point p;
    ui::CropEdge edge;
  } cases[] = {
      {{b.minX(), b.minY()}, ui::CropEdge::TopLeft},    {{b.maxX(), b.minY()}, ui::CropEdge::TopRight},
      {{b.minX(), b.maxY()}, ui::CropEdge::BottomLeft}, {{b.maxX(), b.maxY()}, ui::CropEdge::BottomRight},
      {{b.midX(), b.minY()}, ui::CropEdge::Top},        {{b.midX(), b.maxY()}, ui::CropEdge::Bottom},
      {{b.minX(), b.midY()}, ui::CropEdge::Left},       {{b.maxX(), b.midY()}, ui::CropEdge::Right},
      {{b.midX(), b.midY()}, ui::CropEdge::None},       {{b.minX() - 40, b.midY()}, ui::CropEdge::None},
  };
  for (const auto& c : cases) EXPECT_EQ(crop_->edgeForPoint(c.p), c.edge) << c.p.x << "," << c.p.y;
  // Boxes never leave the photo, and one that misses it is refused.
  crop_->setCropBoxFrame({-50, 100, 200, 200});
  EXPECT_EQ(box().minX(), crop_->photoFrame().minX());
  const Rect kept = box();
  crop_->setCropBoxFrame({0, 0, 5, 5});
  EXPECT_EQ(box(), kept);
}

TEST_F(ImageCropViewTest, QuarterTurnsKeepTheBoxedPartAndTheRelativeZoom) {
  // Red above blue in the box.
  auto cut = crop_->croppedImage();
  ASSERT_TRUE(cut);
  EXPECT_TRUE(near(cut->pixelAt(cut->pixelWidth() / 2, 2), kRed));
  EXPECT_TRUE(near(cut->pixelAt(cut->pixelWidth() / 2, cut->pixelHeight() - 3), kBlue));

  // Zoom in by pinching on the dimmed area.
  fingers_.pinch({60, 260}, 40, 80);
  const double relative = crop_->scrollView()->zoomScale() / crop_->minimumZoomScale();
  ASSERT_GT(relative, 1.2);
  const Rect inImage = crop_->cropBoxInImage();

  crop_->rotateCounterclockwise();
  EXPECT_EQ(crop_->angle(), 90);
  EXPECT_NEAR(crop_->scrollView()->zoomScale() / crop_->minimumZoomScale(), relative, 1e-9);
  EXPECT_DOUBLE_EQ(crop_->minimumZoomScale(), std::min(320.0 / 600, 519.0 / 300));
  // Same photo region, now boxed in the middle and turned: red on the left.
  const Rect after = crop_->cropBoxInImage();
  EXPECT_NEAR(after.midX(), inImage.midX(), 0.5);
  EXPECT_NEAR(after.midY(), inImage.midY(), 0.5);
  EXPECT_NEAR(box().midX(), 160, 0.5);
  EXPECT_NEAR(box().midY(), 519 / 2.0, 0.5);
  cut = crop_->croppedImage();
  ASSERT_TRUE(cut);
  EXPECT_NEAR(cut->pixelWidth(), inImage.height(), 1);
  EXPECT_TRUE(near(cut->pixelAt(2, cut->pixelHeight() / 2), kRed));
  EXPECT_TRUE(near(cut->pixelAt(cut->pixelWidth() - 3, cut->pixelHeight() / 2), kBlue));

  for (int i = 0; i < 3; ++i) crop_->rotateCounterclockwise();
  EXPECT_EQ(crop_->angle(), 0);
  EXPECT_DOUBLE_EQ(crop_->minimumZoomScale(), 519.0 / 600);
  EXPECT_DOUBLE_EQ(crop_->maximumZoomScale(), 3 * 519.0 / 600);
  EXPECT_NEAR(crop_->scrollView()->zoomScale() / crop_->minimumZoomScale(), relative, 1e-9);
}

}  // namespace image_crop_view_test
