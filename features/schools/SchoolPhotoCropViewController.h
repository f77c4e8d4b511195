/*
 * Keeps the state of a crop screen: the picture and block given from outside, the frame, the turn
 * and the zoom limits. There are two sets of limits, one for the upright or upside-down photo and
 * one for quarter turns, and minZoomScale and maxZoomScale pick between them by the angle. Set the
 * picture before the view loads, since the image view is built from it then.
 */
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageCropView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

// The crop and rotate screen of the campus photo upload: the photo moves and
// zooms under a fixed frame of the campus photo's proportions (616 : 844),
// turns by quarter turns, and on confirming the framed region, exactly as
// shown, goes to the owner's block. The owner uploads and leaves the screen.
// Main thread only.
class SchoolPhotoCropViewController : public ui::ViewController, public ui::ScrollViewDelegate {
  UI_CLASS(SchoolPhotoCropViewController, ViewController)

 public:
  using CropFinishBlock = std::function<void(const ui::ImagePtr& picture, SchoolPhotoCropViewController& screen)>;

  const ui::ImagePtr& image() const { return image_; }
  void setImage(ui::ImagePtr image) { image_ = std::move(image); }
  const CropFinishBlock& cropFinishBlock() const { return cropFinishBlock_; }
  void setCropFinishBlock(CropFinishBlock block) { cropFinishBlock_ = std::move(block); }

  // Null before setupUI has run or after the view is gone; the methods that use these getters test
  // for that.
  std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_.lock(); }
  std::shared_ptr<ui::View> containerView() const { return containerView_.lock(); }
  std::shared_ptr<ui::ImageView> imageView() const { return imageView_.lock(); }
  std::shared_ptr<ui::CropOverlayView> cropView() const { return cropView_.lock(); }
  const std::vector<std::shared_ptr<ui::View>>& coverViews() const { return coverViews_; }
  const ui::Rect& cropBoxFrame() const { return cropBoxFrame_; }
  int angle() const { return angle_; }
  double baseMinZoomScale() const { return baseMinZoomScale_; }
  double rotatedBaseMinZoomScale() const { return rotatedBaseMinZoomScale_; }
  double currentZoomScaleScale() const { return currentZoomScaleScale_; }
  std::shared_ptr<ui::Button> closeButton() const { return closeBtn_.lock(); }
  std::shared_ptr<ui::Button> confirmButton() const { return confirmBtn_.lock(); }
  std::shared_ptr<ui::Button> rotateButton() const { return rotateBtn_.lock(); }

  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidLoad() override;
  void setupUI();
  void layoutInitialImage();
  void updateScrollViewContentInset();
  void setCropBoxFrame(const ui::Rect& frame);
  // A half turn leaves width and height as they were, so 180 counts along with 0.
  bool isOrginDirection() const { return angle_ == 0 || angle_ == 180; }
  double minZoomScale() const { return isOrginDirection() ? baseMinZoomScale_ : rotatedBaseMinZoomScale_; }
  double maxZoomScale() const { return isOrginDirection() ? baseMaxZoomScale_ : rotatedBaseMaxZoomScale_; }
  ui::Size imageSize() const;
  double radians() const;
  ui::Rect imageViewConvertFrameToView() const;
  ui::Rect cropViewConvertFrameToImageView() const;
  void backBtnClick();
  void searchBtnClick();
  void rotateBtnClick();

  // Zooming acts on the container and the turn on the picture inside it, so the two transforms do
  // not overwrite each other.
  std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView&) override { return containerView(); }
  void scrollViewDidEndZooming(ui::ScrollView&, ui::View* view, double scale) override;

 private:
  std::weak_ptr<ui::ScrollView> scrollView_;
  std::weak_ptr<ui::View> containerView_;
  std::weak_ptr<ui::ImageView> imageView_;
  std::weak_ptr<ui::CropOverlayView> cropView_;
  // Held strongly, unlike the other views, and in a fixed order: top, left, right, bottom.
  std::vector<std::shared_ptr<ui::View>> coverViews_;
  ui::Rect cropBoxFrame_;
  // Degrees counterclockwise; rotateBtnClick adds 90 modulo 360, so 270 goes back to 0.
  int angle_ = 0;
  double baseMinZoomScale_ = 1;
  double baseMaxZoomScale_ = 1;
  // Photo size at the smallest upright zoom; it serves to centre the photo at the start and is not
  // changed by turns.
  ui::Size baseZoomSize_;
  double rotatedBaseMinZoomScale_ = 1;
  double rotatedBaseMaxZoomScale_ = 1;
  // A multiple of the smallest zoom for the current direction: 1 is the smallest allowed, 2 twice
  // as large.
  double currentZoomScaleScale_ = 1;
  ui::ImagePtr image_;
  // The block receives the screen as an argument, so it need not capture it; a strong capture
  // would form a cycle.
  CropFinishBlock cropFinishBlock_;
  std::weak_ptr<ui::Button> closeBtn_;
  std::weak_ptr<ui::Button> confirmBtn_;
  std::weak_ptr<ui::Button> rotateBtn_;
};
