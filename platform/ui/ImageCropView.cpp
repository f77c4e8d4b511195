/*
 * Shows a photo in a scroll view under a crop box whose edges can be dragged, and cuts out the
 * boxed part on request. create() builds the views and then places the photo and the first box.
 * Dragging, scrolling to rest, centring and turning all change the box through setCropBoxFrame(),
 * which keeps it on the photo and moves the overlay, covers and scroll insets with it. The photo's
 * place comes from the scroll offset, the zoom and angle_, so croppedImage() only has to convert
 * the box back into photo coordinates. Hooks shared by all instances can wrap or replace some
 * steps, here and in the toolbar.
 */
#include "platform/ui/ImageCropView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"

namespace ui {

// The frame lies just outside the bounds, so it covers none of the picture that will be kept.
// Sizes are divided by the zoom scale to look the same when the view is drawn scaled: at zoom 2
// the line is 0.5 and the dots are 4 wide. The horizontal bars include the corners, so the
// vertical ones need only the height.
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

// Frosts everything except clearRect_. Without such a rectangle the whole view is frosted.
void CropTranslucencyView::drawContent(Canvas& canvas) const {
  const Color frost = Color::gray(1, 0.25);
  if (clearRect_.isEmpty()) {
    canvas.fillRect(bounds(), frost);
    return;
  }
  for (const Rect& r : crop::coverFrames(clearRect_, bounds().size)) canvas.fillRect(r, frost);
}

namespace {

// A static inside the function is made on first use, so hooks can be set even while other globals
// are still being initialised.
ImageCropView::Hooks& cropViewHooks() {
  static ImageCropView::Hooks hooks;
  return hooks;
}

ImageCropToolbar::Hooks& toolbarHooks() {
  static ImageCropToolbar::Hooks hooks;
  return hooks;
}

}  // namespace

void ImageCropView::setHooks(Hooks hooks) { cropViewHooks() = std::move(hooks); }
const ImageCropView::Hooks& ImageCropView::hooks() { return cropViewHooks(); }

// The scroll view's zooming and the box drag's gate, on behalf of the crop view.
class ImageCropView::Delegates final : public ScrollViewDelegate, public GestureRecognizerDelegate {
 public:
  explicit Delegates(ImageCropView& owner) : owner_(owner) {}

  // The container zooms, not the image view: the image view's own transform holds the rotation,
  // and the two must not overwrite each other.
  std::shared_ptr<View> viewForZoomingInScrollView(ScrollView&) override { return owner_.container_; }

  void scrollViewDidEndZooming(ScrollView&, View* view, double scale) override {
    // Kept as a multiple of the smallest zoom for the current angle, so a turn can carry it over:
    // scale 1 with a minimum of 0.5 is stored as 2, and a turned minimum of 0.4 then gives 0.8.
    if (view == owner_.container_.get()) owner_.relativeZoom_ = scale / owner_.minimumZoomScale();
  }

  // When the photo comes to rest without filling the box, the box shrinks to the part they share.
  // A finger already back on the photo postpones this, since the photo is about to move again.
  void scrollViewDidEndDecelerating(ScrollView& scroll) override {
    if (scroll.isTracking()) return;
    const Rect photo = owner_.photoFrame();
    const Rect& box = owner_.cropBox_;
    if (!photo.contains(box) && photo.intersects(box)) owner_.setCropBoxFrame(photo.intersection(box));
  }

  // The box drag starts only from an edge. Elsewhere it fails, which releases the scroll view's
  // own pan that waits for it.
  bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) override {
    if (&recognizer != owner_.cropPan_.get()) return true;
    return crop::gripsEdge(owner_.cropBox_, crop::panStartPoint(recognizer, &owner_));
  }

  // A second finger does not join a running drag.
  bool gestureRecognizerShouldReceiveTouch(GestureRecognizer& recognizer, const Touch&) override {
    return &recognizer != owner_.cropPan_.get() || recognizer.state() != GestureRecognizer::State::Changed;
  }

 private:
  ImageCropView& owner_;
};

// Building is a second step because hooks receive the view, and it must be fully constructed and
// owned by a shared_ptr by then. A view made with the constructor alone has no subviews.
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

// Each hook gets the built-in step as a closure and decides when to run it. The order is fixed:
// layoutInitialImage() uses the scroll view and image view that setup() creates.
void ImageCropView::build() {
  const Hooks& hooks = cropViewHooks();
  if (hooks.setup) {
    hooks.setup(*this, [this] { setup(); });
  } else {
    setup();
  }
  if (hooks.layoutInitialImage) {
    hooks.layoutInitialImage(*this, [this] { layoutInitialImage(); });
  } else {
    layoutInitialImage();
  }
}

void ImageCropView::setup() {
  delegates_ = std::make_shared<Delegates>(*this);
  scrollView_ = std::make_shared<ScrollView>(Rect{{0, 0}, bounds().size});
  scrollView_->setBackgroundColor(Color::white());
  scrollView_->setDelegate(delegates_);
  scrollView_->setBouncesZoom(false);
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setShowsVerticalScrollIndicator(false);
  addSubview(scrollView_);

  // Without an image a 1 x 1 size stands in, so the zoom limits are not worked out from an empty
  // photo.
  const Size photo = image_ ? image_->size() : Size{1, 1};
  container_ = std::make_shared<View>(Rect{{0, 0}, photo});
  container_->setUserInteractionEnabled(false);
  imageView_ = std::make_shared<ImageView>(image_);
  imageView_->setFrame({{0, 0}, photo});
  container_->addSubview(imageView_);
  scrollView_->addSubview(container_);

  // The order of adding is the stacking order: covers and frost lie above the photo but ignore
  // touches, so a finger outside the box still reaches the scroll view. The overlay comes last and
  // does take touches.
  for (auto& cover : covers_) {
    cover = std::make_shared<View>();
    cover->setBackgroundColor(Color::gray(0, kDimAlpha));
    cover->setUserInteractionEnabled(false);
    addSubview(cover);
  }
  translucency_ = std::make_shared<CropTranslucencyView>(Rect{{0, 0}, bounds().size});
  translucency_->setUserInteractionEnabled(false);
  addSubview(translucency_);
  // Touches inside the box stop at the overlay: they neither pan nor zoom the photo.
  overlay_ = std::make_shared<CropOverlayView>();
  addSubview(overlay_);

  cropPan_ = std::make_shared<PanGestureRecognizer>([this](GestureRecognizer& r) {
    const Point p = r.locationInView(this);
    using State = GestureRecognizer::State;
    // The start point, box and edge are fixed once and stay the same for the whole drag. The start
    // point is used rather than p because the finger has already moved by the time a pan is
    // recognised; dragBox() below then makes up that distance at once.
    if (r.state() == State::Began) {
      dragOrigin_ = crop::panStartPoint(r, this);
      dragOriginBox_ = cropBox_;
      grippedEdge_ = edgeForPoint(dragOrigin_);
    }
    dragBox(p);
    if (r.state() == State::Ended || r.state() == State::Cancelled) {
      moveCroppedContentToCenter(true);
      grippedEdge_ = CropEdge::None;
    }
  });
  cropPan_->setDelegate(delegates_);
  addGestureRecognizer(cropPan_);
  // Without this, a drag on an edge could scroll the photo as well as move the box.
  scrollView_->panGestureRecognizer()->requireToFail(cropPan_);
}

Color ImageCropView::dimmingColor() const { return covers_[0]->backgroundColor(); }

void ImageCropView::setDimmingColor(const Color& color) {
  for (auto& cover : covers_) cover->setBackgroundColor(color);
}

// The pointer is cleared too, so placeCovers() skips the frost from then on and a second call does
// nothing.
void ImageCropView::removeTranslucencyView() {
  if (translucency_) translucency_->removeFromSuperview();
  translucency_.reset();
}

Rect ImageCropView::contentBounds() const {
  const Rect f = static_cast<const View&>(*scrollView_).frame();
  return {f.x() + kContentPadding, f.y() + kContentPadding, f.width() - 2 * kContentPadding,
          f.height() - 2 * kContentPadding};
}

// `animated` only reaches the hook; the built-in step moves everything at once.
void ImageCropView::moveCroppedContentToCenter(bool animated) {
  const auto& hook = cropViewHooks().moveCroppedContentToCenter;
  if (hook) {
    hook(*this, animated, [this] { moveCropBoxToCenter(); });
  } else {
    moveCropBoxToCenter();
  }
}

// Stored in the photo's own unturned coordinates, which a rotation does not change.
void ImageCropView::captureStateForImageRotation() { capturedBoxInImage_ = cropBoxInImage(); }

void ImageCropView::layoutInitialImage() {
  const Size s = scrollView_->bounds().size;
  const Size i = imageView_->bounds().size;
  const crop::ZoomLimits z = crop::fitZoomLimits(s, i);
  baseMinZoom_ = z.baseMin;
  baseMaxZoom_ = z.baseMax;
  rotatedMinZoom_ = z.rotatedMin;
  rotatedMaxZoom_ = z.rotatedMax;
  scrollView_->setMinimumZoomScale(baseMinZoom_);
  scrollView_->setMaximumZoomScale(baseMaxZoom_);
  scrollView_->setZoomScale(baseMinZoom_);
  // A negative offset pushes the photo inwards to centre it: a photo shown 160 high in a view 480
  // high gets -160. This has to precede the first box, which is checked against where the photo
  // lies.
  scrollView_->setContentOffset(
      {-(s.width - i.width * baseMinZoom_) / 2, -(s.height - i.height * baseMinZoom_) / 2});
  setCropBoxFrame(crop::firstBox(static_cast<const View&>(*scrollView_).frame(), i.height * scrollView_->zoomScale()));
}

// Upright and upside down share one pair of limits; 90 and 270 degrees use the pair for swapped
// sides.
double ImageCropView::minimumZoomScale() const { return angle_ % 180 == 0 ? baseMinZoom_ : rotatedMinZoom_; }
double ImageCropView::maximumZoomScale() const { return angle_ % 180 == 0 ? baseMaxZoom_ : rotatedMaxZoom_; }

Rect ImageCropView::photoFrame() const { return imageView_->convertRect(imageView_->bounds(), this); }

// The conversion undoes scroll, zoom and rotation together. The image view's bounds are the
// image's size in points, so the result can go straight to cropImage().
Rect ImageCropView::cropBoxInImage() const {
  return overlay_->convertRect(overlay_->bounds(), imageView_.get());
}

// Leaves the old box in place when the new one is refused. A box partly off the photo is cut to
// it: with the photo spanning x 0 to 300, a box from 250 to 350 ends at 300.
void ImageCropView::setCropBoxFrame(Rect box) {
  if (crop::refusesBox(cropBox_, box)) return;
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
  scrollView_->setContentInset(crop::contentInsetForBox(scrollView_->bounds().size, box));
  // Changing the insets can shift the scroll position, so the offset read at the start is put back
  // and the photo stays still under the box.
  scrollView_->setContentOffset(offset);
}

void ImageCropView::placeCovers() {
  const auto frames = crop::coverFrames(cropBox_, bounds().size);
  for (std::size_t i = 0; i < covers_.size(); ++i) covers_[i]->setFrame(frames[i]);
  if (translucency_) translucency_->setClearRect(cropBox_);
}

// Moves photo and box by the same distance, so the box keeps its content. With the centre at x 160
// and the box at 100, dx is 60 and an offset of 20 becomes -40. The photo goes first because
// setCropBoxFrame() would otherwise cut the box against the photo's old place.
void ImageCropView::moveCropBoxToCenter() {
  const Point centre = static_cast<const View&>(*scrollView_).frame().center();
  const double dx = centre.x - cropBox_.midX();
  const double dy = centre.y - cropBox_.midY();
  const Point o = scrollView_->contentOffset();
  scrollView_->setContentOffset({o.x - dx, o.y - dy});
  setCropBoxFrame(cropBox_.offset(dx, dy));
}

CropEdge ImageCropView::edgeForPoint(Point p) const { return crop::edgeForPoint(cropBox_, p); }

void ImageCropView::dragBox(Point p) {
  if (grippedEdge_ == CropEdge::None) return;
  setCropBoxFrame(crop::draggedBox(grippedEdge_, dragOriginBox_, cropBox_, dragOrigin_, p,
                                   static_cast<const View&>(*scrollView_).frame()));
}

// Turns the photo a quarter and keeps the same part of it boxed. The box is captured before angle_
// changes, since the conversion depends on the current layout. After 270 the angle returns to 0.
void ImageCropView::rotateCounterclockwise() {
  captureStateForImageRotation();
  const Rect boxInImage = capturedBoxInImage_;
  angle_ = (angle_ + 90) % 360;
  const double zoom = minimumZoomScale() * relativeZoom_;
  scrollView_->setMinimumZoomScale(minimumZoomScale());
  scrollView_->setMaximumZoomScale(maximumZoomScale());
  const Size i = imageView_->bounds().size;
  const Size turned = angle_ % 180 == 0 ? i : Size{i.height, i.width};
  // The zoom is taken off before the bounds change and put back by setZoomScale() below, after the
  // new limits are in place. A 400 x 300 photo gets a 300 x 400 container, with the image view
  // turned about its middle. Its transform is set from the total angle, so turns do not add up
  // rounding errors.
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
  // Like moveCropBoxToCenter(), but measured from r, because cropBox_ still holds the box from
  // before the turn.
  const double dx = centre.x - r.midX();
  const double dy = centre.y - r.midY();
  const Point o = scrollView_->contentOffset();
  scrollView_->setContentOffset({o.x - dx, o.y - dy});
  setCropBoxFrame(r.offset(dx, dy));
}

// Cuts from the original image, so zoom on the screen does not affect the resolution. Null without
// an image or when less than one pixel is boxed.
ImagePtr ImageCropView::croppedImage() const {
  return image_ ? cropImage(*image_, cropBoxInImage(), angle_) : nullptr;
}

void ImageCropToolbar::setHooks(Hooks hooks) { toolbarHooks() = std::move(hooks); }
const ImageCropToolbar::Hooks& ImageCropToolbar::hooks() { return toolbarHooks(); }

std::shared_ptr<ImageCropToolbar> ImageCropToolbar::create(const Rect& frame) {
  auto toolbar = std::make_shared<ImageCropToolbar>(frame);
  const Hooks& hooks = toolbarHooks();
  if (hooks.setup) {
    // The closure holds a bare pointer, so a hook must run it while the toolbar is alive.
    hooks.setup(*toolbar, [t = toolbar.get()] { t->setup(); });
  } else {
    toolbar->setup();
  }
  toolbar->setNeedsLayout();
  return toolbar;
}

void ImageCropToolbar::setup() {
  const auto button = [this](const std::optional<std::string>& title) {
    auto b = std::make_shared<Button>(ButtonType::Custom);
    if (title) b->setTitle(title);
    addSubview(b);
    return std::static_pointer_cast<View>(b);
  };
  cancelIcon_ = button(std::nullopt);
  doneIcon_ = button(std::nullopt);
  cancelText_ = button(std::string("取消"));
  doneText_ = button(std::string("完成"));
  rotate_ = button(std::nullopt);
  reset_ = button(std::nullopt);
}

void ImageCropToolbar::layoutSubviews() {
  View::layoutSubviews();
  // This hook takes the place of the built-in layout and gets no closure to call it. It is looked
  // up on each pass, so a hook set later also applies to existing toolbars.
  const auto& hook = toolbarHooks().layoutSubviews;
  if (hook) {
    hook(*this);
  } else {
    layoutOwn();
  }
}

// One bar along the bottom: the words at the ends, the icons next to them,
// the turn and the reset in the middle.
void ImageCropToolbar::layoutOwn() {
  // Measured from the bottom, so extra height stays empty above the bar. In a width of 320 the
  // words take 0 to 64 and 256 to 320, and the two middle buttons meet at 160.
  const Size size = bounds().size;
  const double y = size.height - kBarHeight;
  cancelText_->setFrame({0, y, 64, kBarHeight});
  doneText_->setFrame({size.width - 64, y, 64, kBarHeight});
  cancelIcon_->setFrame({64, y, kBarHeight, kBarHeight});
  doneIcon_->setFrame({size.width - 64 - kBarHeight, y, kBarHeight, kBarHeight});
  rotate_->setFrame({size.width / 2 - kBarHeight, y, kBarHeight, kBarHeight});
  reset_->setFrame({size.width / 2, y, kBarHeight, kBarHeight});
}

}  // namespace ui
