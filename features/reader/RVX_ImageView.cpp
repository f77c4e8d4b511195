#include "features/reader/RVX_ImageView.h"

#include "app/utils/ImageViewExtension.h"

// The page image is what zooms.
class RVX_ImageView::Zoom : public ui::ScrollViewDelegate {
 public:
  explicit Zoom(RVX_ImageView& owner) : owner_(owner) {}
  std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView&) override { return owner_.imageView_; }

 private:
  // The page view owns this and the scroll view holds it weakly, so it never outlives its owner.
  RVX_ImageView& owner_;
};

RVX_ImageView::RVX_ImageView(const ui::Rect& frame) : ui::ScrollView(frame), zoom_(std::make_shared<Zoom>(*this)) {
  setBouncesZoom(false);
  setDelegate(zoom_);
  setMinimumZoomScale(1);
  setMaximumZoomScale(kMaximumZoomScale);
  setShowsHorizontalScrollIndicator(false);
  setShowsVerticalScrollIndicator(false);
  imageView_ = std::make_shared<ui::ImageView>(bounds());
  // Pages keep their proportions whatever the shape of the page view.
  imageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
  addSubview(imageView_);
}

void RVX_ImageView::resetZoom() {
  setZoomScale(1);
  setContentSize({0, 0});
  setContentOffset({0, 0});
  imageView_->setTransform(ui::AffineTransform::identity());
  imageView_->setFrame(bounds().offset(-bounds().x(), -bounds().y()));
}

void RVX_ImageView::layoutSubviews() {
  ui::ScrollView::layoutSubviews();
  // The image view's own (unzoomed) width: its frame grows with the zoom.
  if (imageView_->frame().isEmpty() || imageView_->bounds().width() != bounds().width()) resetZoom();
}

void RVX_ImageView::setModel(const std::string& url) {
  if (model_ == url) return;
  model_ = url;
  ImageViewExtension::tqn_setImageWithUrl(*imageView_, url, kPlaceholder);
  resetZoom();
}

void RVX_ImageView::setIndexPath(const ui::IndexPath& indexPath) {
  if (indexPath_ && indexPath_->row == indexPath.row) return;
  indexPath_ = indexPath;
}
