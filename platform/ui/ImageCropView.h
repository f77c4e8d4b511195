#pragma once

#include <array>
#include <memory>

#include "platform/ui/CropBoxRules.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageCrop.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

namespace ui {

// Draws a crop box: white border lines 1/zoomScale points wide just outside
// its bounds and white round dots 8/zoomScale points wide on its corners.
class CropOverlayView : public View {
  UI_CLASS(CropOverlayView, View)

 public:
  using View::View;

  double zoomScale() const { return zoomScale_; }
  void setZoomScale(double scale) {
    zoomScale_ = scale > 0 ? scale : 1;
    setNeedsDisplay();
  }

  void drawContent(Canvas& canvas) const override;

 private:
  double zoomScale_ = 1;
};

// A photo under a crop box. The photo moves and zooms in a scroll view
// (touches on the dimmed area) and turns counterclockwise in quarter turns;
// the box is dragged by its edges and corners (touches within kEdgeGrip of
// them) and never leaves the displayed photo. croppedImage() cuts out what
// the box shows, upright as seen.
//
// Make it with create(): its subviews and recognisers need a shared_ptr to join.
class ImageCropView : public View {
  UI_CLASS(ImageCropView, View)

 public:
  static constexpr double kMinimumBoxSide = crop::kMinimumBoxSide;
  static constexpr double kEdgeGrip = crop::kEdgeGrip;
  static constexpr double kCornerReach = crop::kCornerReach;
  static constexpr double kDimAlpha = 0.6;

  static std::shared_ptr<ImageCropView> create(const Rect& frame, ImagePtr image);
  ImageCropView(const Rect& frame, ImagePtr image);
  ~ImageCropView() override;

  const ImagePtr& image() const { return image_; }
  const std::shared_ptr<ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<View>& containerView() const { return container_; }
  const std::shared_ptr<ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<CropOverlayView>& overlay() const { return overlay_; }
  const std::array<std::shared_ptr<View>, 4>& coverViews() const {
    return covers_;
  }  // top, left, right, bottom
  const std::shared_ptr<PanGestureRecognizer>& cropPanGestureRecognizer() const { return cropPan_; }

  // In this view's coordinates. Cut to the displayed photo; unchanged for a
  // rectangle with a side below the float epsilon.
  const Rect& cropBoxFrame() const { return cropBox_; }
  void setCropBoxFrame(Rect box);
  // Slides the box to the middle of the scroll view with the photo moving along.
  void moveCropBoxToCenter();

  // 0, 90, 180 or 270: how far the photo is turned counterclockwise.
  int angle() const { return angle_; }
  // A quarter turn counterclockwise; the same part of the photo stays boxed and the relative zoom carries
  // over.
  void rotateCounterclockwise();

  double minimumZoomScale() const;
  double maximumZoomScale() const;
  // The displayed photo in this view's coordinates.
  Rect photoFrame() const;
  // The box in the photo's own points (zoom and turn undone).
  Rect cropBoxInImage() const;
  CropEdge edgeForPoint(Point point) const;
  ImagePtr croppedImage() const;

 private:
  class Delegates;

  void build();
  void layoutInitialImage();
  void dragBox(Point point);
  void placeCovers();

  ImagePtr image_;
  std::shared_ptr<ScrollView> scrollView_;
  std::shared_ptr<View> container_;
  std::shared_ptr<ImageView> imageView_;
  std::shared_ptr<CropOverlayView> overlay_;
  std::array<std::shared_ptr<View>, 4> covers_;
  std::shared_ptr<PanGestureRecognizer> cropPan_;
  std::shared_ptr<Delegates> delegates_;

  Rect cropBox_;
  int angle_ = 0;
  double baseMinZoom_ = 1, baseMaxZoom_ = 1, rotatedMinZoom_ = 1, rotatedMaxZoom_ = 1;
  double relativeZoom_ = 1;  // the zoom over the minimum of its moment
  CropEdge grippedEdge_ = CropEdge::None;
  Rect dragOriginBox_;
  Point dragOrigin_;
};

}  // namespace ui
