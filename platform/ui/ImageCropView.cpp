#include "platform/ui/ImageCropView.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "platform/ui/Canvas.h"

namespace ui {

namespace {

constexpr double kEpsilon = static_cast<double>(std::numeric_limits<float>::epsilon());

// Rounded up in single precision, as the box drag has always measured.
double ceilFloat(double value) { return static_cast<double>(std::ceil(static_cast<float>(value))); }

// Where the finger went down: the pan reports only once it has moved a little.
Point touchDownPoint(GestureRecognizer& recognizer, const View* view) {
  const Point p = recognizer.locationInView(view);
  const Point t = static_cast<PanGestureRecognizer&>(recognizer).translationInView(view);
  return {p.x - t.x, p.y - t.y};
}

Rect grown(const Rect& r, double by) {
  return {r.x() - by, r.y() - by, r.width() + 2 * by, r.height() + 2 * by};
}

ImageOrientation orientationForAngle(int angle) {
  switch (angle) {
    case 90:
      return ImageOrientation::Left;
    case 180:
      return ImageOrientation::Down;
    case 270:
      return ImageOrientation::Right;
    default:
      return ImageOrientation::Up;
  }
}

}  // namespace

ImagePtr cropImage(const Image& image, const Rect& frame, int angle) {
  const Rect r = frame.standardized();
  if (r.width() < 1 || r.height() < 1) return nullptr;
  Canvas canvas({std::round(r.width()), std::round(r.height())}, 1);
  const Size size = image.size();
  canvas.drawImage(image, {-r.x(), -r.y(), size.width, size.height});
  ImagePtr cut = canvas.makeImage();
  if (!cut) return nullptr;
  return cut->withOrientation(orientationForAngle(angle))->upright();
}

void CropOverlayView::drawContent(Canvas& canvas) const {
  const Rect b = bounds();
  const double line = 1 / zoomScale_;
  const double dot = 8 / zoomScale_;
  const Color white = Color::white();
  canvas.fillRect({b.minX() - line, b.minY() - line, b.width() + 2 * line, line}, white);
  canvas.fillRect({b.minX() - line, b.maxY(), b.width() + 2 * line, line}, white);
  canvas.fillRect({b.minX() - line, b.minY(), line, b.height()}, white);
  canvas.fillRect({b.maxX(), b.minY(), line, b.height()}, white);
  for (Point c : {Point{b.minX(), b.minY()}, Point{b.maxX(), b.minY()}, Point{b.minX(), b.maxY()},
                  Point{b.maxX(), b.maxY()}})
    canvas.fillEllipse({c.x - dot / 2, c.y - dot / 2, dot, dot}, white);
}

// The scroll view's zooming and the box drag's gate, on behalf of the crop view.
class ImageCropView::Delegates final : public ScrollViewDelegate, public GestureRecognizerDelegate {
 public:
  explicit Delegates(ImageCropView& owner) : owner_(owner) {}

  std::shared_ptr<View> viewForZoomingInScrollView(ScrollView&) override { return owner_.container_; }

  void scrollViewDidEndZooming(ScrollView&, View* view, double scale) override {
    if (view == owner_.container_.get()) owner_.relativeZoom_ = scale / owner_.minimumZoomScale();
  }

  void scrollViewDidEndDecelerating(ScrollView& scroll) override {
    if (scroll.isTracking()) return;
    const Rect photo = owner_.photoFrame();
    const Rect& box = owner_.cropBox_;
    if (!photo.contains(box) && photo.intersects(box)) owner_.setCropBoxFrame(photo.intersection(box));
  }

  bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) override {
    if (&recognizer != owner_.cropPan_.get()) return true;
    const Point p = touchDownPoint(recognizer, &owner_);
    return grown(owner_.cropBox_, kEdgeGrip).contains(p) && !grown(owner_.cropBox_, -kEdgeGrip).contains(p);
  }

  // A second finger does not join a running drag.
  bool gestureRecognizerShouldReceiveTouch(GestureRecognizer& recognizer, const Touch&) override {
    return &recognizer != owner_.cropPan_.get() || recognizer.state() != GestureRecognizer::State::Changed;
  }

 private:
  ImageCropView& owner_;
};

std::shared_ptr<ImageCropView> ImageCropView::create(const Rect& frame, ImagePtr image) {
  auto view = std::make_shared<ImageCropView>(frame, std::move(image));
  view->build();
  return view;
}

ImageCropView::ImageCropView(const Rect& frame, ImagePtr image) : View(frame), image_(std::move(image)) {
  setClipsToBounds(true);
  setBackgroundColor(Color::black());
}

ImageCropView::~ImageCropView() = default;

void ImageCropView::build() {
  delegates_ = std::make_shared<Delegates>(*this);
  scrollView_ = std::make_shared<ScrollView>(Rect{{0, 0}, bounds().size});
  scrollView_->setBackgroundColor(Color::white());
  scrollView_->setDelegate(delegates_);
  scrollView_->setBouncesZoom(false);
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setShowsVerticalScrollIndicator(false);
  addSubview(scrollView_);

  const Size photo = image_ ? image_->size() : Size{1, 1};
  container_ = std::make_shared<View>(Rect{{0, 0}, photo});
  container_->setUserInteractionEnabled(false);
  imageView_ = std::make_shared<ImageView>(image_);
  imageView_->setFrame({{0, 0}, photo});
  container_->addSubview(imageView_);
  scrollView_->addSubview(container_);

  for (auto& cover : covers_) {
    cover = std::make_shared<View>();
    cover->setBackgroundColor(Color::gray(0, kDimAlpha));
    cover->setUserInteractionEnabled(false);
    addSubview(cover);
  }
  // Touches inside the box stop at the overlay: they neither pan nor zoom the photo.
  overlay_ = std::make_shared<CropOverlayView>();
  addSubview(overlay_);

  cropPan_ = std::make_shared<PanGestureRecognizer>([this](GestureRecognizer& r) {
    const Point p = r.locationInView(this);
    using State = GestureRecognizer::State;
    if (r.state() == State::Began) {
      dragOrigin_ = touchDownPoint(r, this);
      dragOriginBox_ = cropBox_;
      grippedEdge_ = edgeForPoint(dragOrigin_);
    }
    dragBox(p);
    if (r.state() == State::Ended || r.state() == State::Cancelled) {
      moveCropBoxToCenter();
      grippedEdge_ = CropEdge::None;
    }
  });
  cropPan_->setDelegate(delegates_);
  addGestureRecognizer(cropPan_);
  scrollView_->panGestureRecognizer()->requireToFail(cropPan_);

  layoutInitialImage();
}

void ImageCropView::layoutInitialImage() {
  const Size s = scrollView_->bounds().size;
  const Size i = imageView_->bounds().size;
  baseMinZoom_ = std::min(s.width / i.width, s.height / i.height);
  baseMaxZoom_ = std::max({s.width / i.width, s.height / i.height, 3 * baseMinZoom_});
  rotatedMinZoom_ = std::min(s.width / i.height, s.height / i.width);
  rotatedMaxZoom_ = std::max({s.width / i.height, s.height / i.width, 3 * rotatedMinZoom_});
  scrollView_->setMinimumZoomScale(baseMinZoom_);
  scrollView_->setMaximumZoomScale(baseMaxZoom_);
  scrollView_->setZoomScale(baseMinZoom_);
  scrollView_->setContentOffset(
      {-(s.width - i.width * baseMinZoom_) / 2, -(s.height - i.height * baseMinZoom_) / 2});
  const double h = i.height * scrollView_->zoomScale() * 0.5;
  const Rect f = static_cast<const View&>(*scrollView_).frame();
  setCropBoxFrame({(f.width() - 60) / 2, (f.height() - h) / 2, 60, h});
}

double ImageCropView::minimumZoomScale() const { return angle_ % 180 == 0 ? baseMinZoom_ : rotatedMinZoom_; }
double ImageCropView::maximumZoomScale() const { return angle_ % 180 == 0 ? baseMaxZoom_ : rotatedMaxZoom_; }

Rect ImageCropView::photoFrame() const { return imageView_->convertRect(imageView_->bounds(), this); }

Rect ImageCropView::cropBoxInImage() const {
  return overlay_->convertRect(overlay_->bounds(), imageView_.get());
}

void ImageCropView::setCropBoxFrame(Rect box) {
  if (box == cropBox_ || box.width() < kEpsilon || box.height() < kEpsilon) return;
  const Point offset = scrollView_->contentOffset();
  const Rect photo = photoFrame();
  if (!photo.contains(box)) {
    // A box that would miss the photo altogether stays where it was.
    if (!photo.intersects(box)) return;
    box = photo.intersection(box);
  }
  cropBox_ = box;
  overlay_->setFrame(box);
  placeCovers();
  const Size s = scrollView_->bounds().size;
  const double v = (s.height - box.height()) / 2;
  const double h = (s.width - box.width()) / 2;
  scrollView_->setContentInset({v, h, v, h});
  scrollView_->setContentOffset(offset);
}

void ImageCropView::placeCovers() {
  const Rect& r = cropBox_;
  const double w = bounds().width();
  const double h = bounds().height();
  covers_[0]->setFrame({0, 0, w, r.minY()});
  covers_[1]->setFrame({0, r.minY(), r.minX(), r.height()});
  covers_[2]->setFrame({r.maxX(), r.minY(), w - r.maxX(), r.height()});
  covers_[3]->setFrame({0, r.maxY(), w, h - r.maxY()});
}

void ImageCropView::moveCropBoxToCenter() {
  const Point centre = static_cast<const View&>(*scrollView_).frame().center();
  const double dx = centre.x - cropBox_.midX();
  const double dy = centre.y - cropBox_.midY();
  const Point o = scrollView_->contentOffset();
  scrollView_->setContentOffset({o.x - dx, o.y - dy});
  setCropBoxFrame(cropBox_.offset(dx, dy));
}

CropEdge ImageCropView::edgeForPoint(Point p) const {
  const Rect o = grown(cropBox_, kCornerReach);
  const double side = 2 * kCornerReach;
  const struct {
    Rect area;
    CropEdge edge;
  } areas[] = {
      {{o.minX(), o.minY(), side, side}, CropEdge::TopLeft},
      {{o.maxX() - side, o.minY(), side, side}, CropEdge::TopRight},
      {{o.minX(), o.maxY() - side, side, side}, CropEdge::BottomLeft},
      {{o.maxX() - side, o.maxY() - side, side, side}, CropEdge::BottomRight},
      {{o.minX(), o.minY(), o.width(), side}, CropEdge::Top},
      {{o.minX(), o.maxY() - side, o.width(), side}, CropEdge::Bottom},
      {{o.minX(), o.minY(), side, o.height()}, CropEdge::Left},
      {{o.maxX() - side, o.minY(), side, o.height()}, CropEdge::Right},
  };
  for (const auto& a : areas)
    if (a.area.contains(p)) return a.edge;
  return CropEdge::None;
}

void ImageCropView::dragBox(Point p) {
  const Rect f = static_cast<const View&>(*scrollView_).frame();
  const Rect& o = dragOriginBox_;
  const double dx = ceilFloat(std::max(p.x, f.minX()) - dragOrigin_.x);
  const double dy = ceilFloat(std::max(p.y, f.minY()) - dragOrigin_.y);
  double x = cropBox_.x(), y = cropBox_.y(), w = cropBox_.width(), h = cropBox_.height();
  switch (grippedEdge_) {
    case CropEdge::TopLeft:
      x = o.x() + dx, y = o.y() + dy, w = o.width() - dx, h = o.height() - dy;
      break;
    case CropEdge::Top:
      y = o.y() + dy, h = o.height() - dy;
      break;
    case CropEdge::TopRight:
      y = o.y() + dy, w = o.width() + dx, h = o.height() - dy;
      break;
    case CropEdge::Right:
      w = o.width() + dx;
      break;
    case CropEdge::BottomRight:
      w = o.width() + dx, h = o.height() + dy;
      break;
    case CropEdge::Bottom:
      h = o.height() + dy;
      break;
    case CropEdge::BottomLeft:
      x = o.x() + dx, w = o.width() - dx, h = o.height() + dy;
      break;
    case CropEdge::Left:
      x = o.x() + dx, w = o.width() - dx;
      break;
    case CropEdge::None:
      return;
  }
  w = std::min(std::max(w, kMinimumBoxSide), f.width());
  h = std::min(std::max(h, kMinimumBoxSide), f.height());
  x = std::min(std::max(x, f.minX()), f.maxX() - kMinimumBoxSide);
  y = std::min(std::max(y, f.minY()), f.maxY() - kMinimumBoxSide);
  const bool leftSide = grippedEdge_ == CropEdge::TopLeft || grippedEdge_ == CropEdge::BottomLeft ||
                        grippedEdge_ == CropEdge::Left;
  const bool topSide = grippedEdge_ == CropEdge::TopLeft || grippedEdge_ == CropEdge::Top ||
                       grippedEdge_ == CropEdge::TopRight;
  // At the smallest size the far edge stays put.
  if (leftSide && w <= kMinimumBoxSide + kEpsilon) x = o.maxX() - kMinimumBoxSide;
  if (topSide && h <= kMinimumBoxSide + kEpsilon) y = o.maxY() - kMinimumBoxSide;
  setCropBoxFrame({x, y, w, h});
}

void ImageCropView::rotateCounterclockwise() {
  const Rect boxInImage = cropBoxInImage();
  angle_ = (angle_ + 90) % 360;
  const double zoom = minimumZoomScale() * relativeZoom_;
  scrollView_->setMinimumZoomScale(minimumZoomScale());
  scrollView_->setMaximumZoomScale(maximumZoomScale());
  const Size i = imageView_->bounds().size;
  const Size turned = angle_ % 180 == 0 ? i : Size{i.height, i.width};
  container_->setTransform(AffineTransform::identity());
  container_->setBounds({{0, 0}, turned});
  imageView_->setTransform(AffineTransform::rotation(-angle_ * std::numbers::pi / 180));
  imageView_->setCenter({turned.width / 2, turned.height / 2});
  scrollView_->setZoomScale(zoom);

  // The same part of the photo, boxed in the middle.
  Rect r = imageView_->convertRect(boxInImage, this);
  const Rect photo = photoFrame();
  if (!photo.contains(r) && photo.intersects(r)) r = photo.intersection(r);
  const Point centre = static_cast<const View&>(*scrollView_).frame().center();
  const double dx = centre.x - r.midX();
  const double dy = centre.y - r.midY();
  const Point o = scrollView_->contentOffset();
  scrollView_->setContentOffset({o.x - dx, o.y - dy});
  setCropBoxFrame(r.offset(dx, dy));
}

ImagePtr ImageCropView::croppedImage() const {
  return image_ ? cropImage(*image_, cropBoxInImage(), angle_) : nullptr;
}

}  // namespace ui
