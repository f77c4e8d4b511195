// The application's start-up adjustments, on the platform crop view and crop
// toolbar themselves (no screen shows them).
#include <gtest/gtest.h>

#include "features/wrongbook/ImageCropAdjustments.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ImageCropView.h"
#include "tests/platform/ui/TouchFixture.h"

namespace {

using ui::Rect;

// A portrait photo: in 320 x 519 it fills the height (zoom 519 / 600).
ui::ImagePtr portrait() {
  ui::Canvas canvas({300, 600}, 1);
  canvas.clear(ui::Color::rgb(0, 0, 1));
  return canvas.makeImage();
}

class CropAdjustmentsTest : public ::testing::Test {
 protected:
  CropAdjustmentsTest() { ImageCropAdjustments::install(); }
  ~CropAdjustmentsTest() override { ImageCropAdjustments::uninstall(); }

  touchtest::Fingers fingers_;
};

TEST_F(CropAdjustmentsTest, TheCropViewDimsAtHalfItsBackgroundLosesItsFrostAndStartsWithAStrip) {
  auto crop = ui::ImageCropView::create({0, 0, 320, 519}, portrait());
  fingers_.window()->addSubview(crop);
  for (const auto& cover : crop->coverViews()) EXPECT_EQ(cover->backgroundColor(), crop->backgroundColor().withAlpha(0.5));
  EXPECT_FALSE(crop->translucencyView());
  for (const auto& view : crop->subviews()) EXPECT_FALSE(view->isKindOf("CropTranslucencyView"));
  EXPECT_FALSE(crop->moveToCenter());
  // Content (14, 14, 292, 491): 14 + floor(128.5), the full height.
  EXPECT_EQ(crop->contentBounds(), (Rect{14, 14, 292, 491}));
  EXPECT_EQ(crop->cropBoxFrame(), (Rect{142, 14, 35, 491}));
  EXPECT_EQ(crop->overlay()->frame(), crop->cropBoxFrame());
  EXPECT_EQ(crop->capturedBoxInImage(), crop->cropBoxInImage());

  // An edit still ends with the box in the middle, whatever the flag says.
  const double y = crop->cropBoxFrame().midY();
  // (A box this narrow is gripped by its left edge anywhere.)
  fingers_.drag({crop->cropBoxFrame().minX() + 5, y}, {crop->cropBoxFrame().minX() - 35, y});
  EXPECT_EQ(crop->cropBoxFrame().width(), 75);
  EXPECT_DOUBLE_EQ(crop->cropBoxFrame().midX(), 160);
}

TEST_F(CropAdjustmentsTest, WithoutThemTheViewKeepsItsOwnDimmingFrostAndFirstBox) {
  ImageCropAdjustments::uninstall();
  auto crop = ui::ImageCropView::create({0, 0, 320, 519}, portrait());
  EXPECT_EQ(crop->dimmingColor(), ui::Color::gray(0, ui::ImageCropView::kDimAlpha));
  ASSERT_TRUE(crop->translucencyView());
  EXPECT_EQ(crop->translucencyView()->clearRect(), crop->cropBoxFrame());
  EXPECT_TRUE(crop->moveToCenter());
  EXPECT_EQ(crop->cropBoxFrame().width(), 60);
}

TEST_F(CropAdjustmentsTest, TheToolbarPutsItsThreeButtonsWhereTheCropScreensHaveTheirs) {
  for (const ui::Size size : {ui::Size{320, 568}, ui::Size{375, 120}}) {
    SCOPED_TRACE(size.width);
    auto bar = ui::ImageCropToolbar::create({{0, 0}, size});
    ASSERT_TRUE(bar->cancelTextButton());  // its own set-up ran
    bar->layoutIfNeeded();
    const double w = size.width, h = size.height;
    EXPECT_EQ(bar->cancelIconButton()->frame(), (Rect{17, h - 50, 33, 33}));
    EXPECT_EQ(bar->doneIconButton()->frame(), (Rect{(w - 62) / 2, h - 66, 62, 62}));
    EXPECT_EQ(bar->rotateButton()->frame(), (Rect{w - 50, h - 50, 33, 33}));
    // No other button is placed.
    EXPECT_EQ(bar->resetButton()->frame(), Rect{});
    EXPECT_EQ(bar->doneTextButton()->frame(), Rect{});
  }
  ImageCropAdjustments::uninstall();
  auto own = ui::ImageCropToolbar::create({0, 0, 320, 44});
  own->layoutIfNeeded();
  EXPECT_EQ(own->doneTextButton()->frame(), (Rect{256, 0, 64, 44}));
}

}  // namespace
