#pragma once

#include <array>
#include <functional>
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

// A frosted layer over the dimmed area around the box (not over the box).
class CropTranslucencyView : public View {
  UI_CLASS(CropTranslucencyView, View)

 public:
  using View::View;

  const Rect& clearRect() const { return clearRect_; }
  void setClearRect(const Rect& rect) {
    clearRect_ = rect;
    setNeedsDisplay();
  }
  void drawContent(Canvas& canvas) const override;

 private:
  Rect clearRect_;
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
  // The content bounds lie this far inside the scroll view's frame.
  static constexpr double kContentPadding = 14;

  // Where an application adjusts every crop view it makes: each hook set runs
  // in place of the view's own step and is handed that step to run itself.
  // Installed once at start, on the main thread, before any view is made.
  struct Hooks {
    using Step = std::function<void()>;
    std::function<void(ImageCropView&, const Step& own)> setup;
    std::function<void(ImageCropView&, const Step& own)> layoutInitialImage;
    std::function<void(ImageCropView&, bool animated, const Step& own)> moveCroppedContentToCenter;
  };
  static void setHooks(Hooks hooks);
  static const Hooks& hooks();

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
  // The dimming around the box: the four covers' colour.
  Color dimmingColor() const;
  void setDimmingColor(const Color& color);
  // The frosted layer over the dimming; null once taken away.
  const std::shared_ptr<CropTranslucencyView>& translucencyView() const { return translucency_; }
  void removeTranslucencyView();
  // The area the photo and the box are laid out in.
  Rect contentBounds() const;
  // A flag an application may keep with the view; the view never reads it.
  bool moveToCenter() const { return moveToCenter_; }
  void setMoveToCenter(bool moveToCenter) { moveToCenter_ = moveToCenter; }

  // In this view's coordinates. Cut to the displayed photo; unchanged for a
  // rectangle with a side below the float epsilon.
  const Rect& cropBoxFrame() const { return cropBox_; }
  void setCropBoxFrame(Rect box);
  // Slides the box to the middle of the scroll view with the photo moving along.
  void moveCropBoxToCenter();
  // After an edit (a drag that ended): the box to the middle, through the hook when one is set.
  void moveCroppedContentToCenter(bool animated);
  // Keeps the boxed part of the photo, for the next turn to box again.
  void captureStateForImageRotation();
  const Rect& capturedBoxInImage() const { return capturedBoxInImage_; }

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
  void setup();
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
  std::shared_ptr<CropTranslucencyView> translucency_;
  std::shared_ptr<Delegates> delegates_;
  bool moveToCenter_ = true;
  Rect capturedBoxInImage_;

  Rect cropBox_;
  int angle_ = 0;
  double baseMinZoom_ = 1, baseMaxZoom_ = 1, rotatedMinZoom_ = 1, rotatedMaxZoom_ = 1;
  double relativeZoom_ = 1;  // the zoom over the minimum of its moment
  CropEdge grippedEdge_ = CropEdge::None;
  Rect dragOriginBox_;
  Point dragOrigin_;
};

// The buttons under a crop view: cancel and done as icons and as words,
// the quarter turn and the reset. Laid out as one bar along its bottom
// unless an application's layout hook places them.
// Make it with create(): its buttons join after construction.
class ImageCropToolbar : public View {
  UI_CLASS(ImageCropToolbar, View)

 public:
  static constexpr double kBarHeight = 44;

  struct Hooks {
    using Step = std::function<void()>;
    std::function<void(ImageCropToolbar&, const Step& own)> setup;
    // In place of the toolbar's own layout (the plain view's comes first).
    std::function<void(ImageCropToolbar&)> layoutSubviews;
  };
  static void setHooks(Hooks hooks);
  static const Hooks& hooks();

  static std::shared_ptr<ImageCropToolbar> create(const Rect& frame);
  using View::View;

  const std::shared_ptr<View>& cancelIconButton() const { return cancelIcon_; }
  const std::shared_ptr<View>& doneIconButton() const { return doneIcon_; }
  const std::shared_ptr<View>& cancelTextButton() const { return cancelText_; }
  const std::shared_ptr<View>& doneTextButton() const { return doneText_; }
  const std::shared_ptr<View>& rotateButton() const { return rotate_; }
  const std::shared_ptr<View>& resetButton() const { return reset_; }

  void layoutSubviews() override;

 private:
  void setup();
  void layoutOwn();

  std::shared_ptr<View> cancelIcon_, doneIcon_, cancelText_, doneText_, rotate_, reset_;
};

}  // namespace ui
