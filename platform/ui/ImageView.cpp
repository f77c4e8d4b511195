#include "platform/ui/ImageView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/MainQueue.h"
#include "platform/ui/Canvas.h"

namespace ui {

Rect contentRect(ContentMode mode, Size content, const Rect& bounds) {
  const double bw = bounds.width(), bh = bounds.height();
  const double cw = content.width, ch = content.height;
  const double x0 = bounds.x(), y0 = bounds.y();
  switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw:
      return bounds;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
      if (cw <= 0 || ch <= 0) return bounds;
      const double sx = bw / cw, sy = bh / ch;
      const double s = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
      const double w = cw * s, h = ch * s;
      return {x0 + (bw - w) / 2, y0 + (bh - h) / 2, w, h};
    }
    default:
      break;
  }
  // The unscaled modes: placed by the edges they name, centred on the other axis.
  double x = x0 + (bw - cw) / 2, y = y0 + (bh - ch) / 2;
  switch (mode) {
    case ContentMode::Top:
      y = y0;
      break;
    case ContentMode::Bottom:
      y = y0 + bh - ch;
      break;
    case ContentMode::Left:
      x = x0;
      break;
    case ContentMode::Right:
      x = x0 + bw - cw;
      break;
    case ContentMode::TopLeft:
      x = x0, y = y0;
      break;
    case ContentMode::TopRight:
      x = x0 + bw - cw, y = y0;
      break;
    case ContentMode::BottomLeft:
      x = x0, y = y0 + bh - ch;
      break;
    case ContentMode::BottomRight:
      x = x0 + bw - cw, y = y0 + bh - ch;
      break;
    default:
      break;
  }
  return {x, y, cw, ch};
}

ImageView::ImageView() { setUserInteractionEnabled(false); }

ImageView::ImageView(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

ImageView::ImageView(ImagePtr image, ImagePtr highlightedImage)
    : View(Rect({0, 0}, image ? image->size() : Size{})),
      image_(std::move(image)),
      highlightedImage_(std::move(highlightedImage)) {
  setUserInteractionEnabled(false);
}

void ImageView::setAnimationImages(std::vector<ImagePtr> images) {
  setNeedsDisplay();
  stopAnimating();
  animationImages_ = std::move(images);
  std::erase(animationImages_, nullptr);
}

double ImageView::cycleSeconds() const {
  return animationDuration_ > 0 ? animationDuration_ : static_cast<double>(animationImages_.size()) / 30.0;
}

ImageView::~ImageView() { stopAnimating(); }

void ImageView::startAnimating() {
  setNeedsDisplay();
  if (animationImages_.empty() || isAnimating()) return;
  stopAnimating();
  auto queue = fnd::MainQueue::main();
  animating_ = true;
  animationStart_ = queue->clock().now();
  runCycle_ = cycleSeconds();
  runRepeatCount_ = animationRepeatCount_;
  const double perFrame = runCycle_ / static_cast<double>(animationImages_.size());
  const fnd::Duration interval{std::max<long long>(1, std::llround(perFrame * 1000))};
  frameTick_ = queue->postRepeating(interval, [this] { setNeedsDisplay(); });
  if (runRepeatCount_ > 0) {
    const fnd::Duration total{std::llround(runCycle_ * runRepeatCount_ * 1000)};
    animationEnd_ = queue->postAfter(total, [tick = frameTick_]() mutable { tick.cancel(); });
  }
}

void ImageView::stopAnimating() {
  setNeedsDisplay();
  animating_ = false;
  frameTick_.cancel();
  animationEnd_.cancel();
}

double ImageView::elapsedSeconds() const {
  return static_cast<double>((fnd::MainQueue::main()->clock().now() - animationStart_).count()) / 1000.0;
}

bool ImageView::isAnimating() const {
  if (!animating_) return false;
  return runRepeatCount_ == 0 || elapsedSeconds() < runCycle_ * runRepeatCount_;
}

ImagePtr ImageView::displayedImage() const {
  if (isAnimating()) {
    const auto count = animationImages_.size();
    const double perFrame = runCycle_ / static_cast<double>(count);
    // A hair added so a clock exactly on a frame boundary shows the new frame.
    auto index = perFrame > 0 ? static_cast<std::size_t>(std::floor(elapsedSeconds() / perFrame + 1e-9)) : 0;
    return animationImages_[index % count];
  }
  if (highlighted_ && highlightedImage_) return highlightedImage_;
  return image_;
}

Size ImageView::sizeThatFits(Size size) const {
  const ImagePtr shown = displayedImage();
  return shown ? shown->size() : size;
}

void ImageView::drawContent(Canvas& canvas) const {
  const ImagePtr shown = displayedImage();
  if (!shown) return;
  canvas.drawImage(*shown, contentRect(contentMode_, shown->size(), bounds()));
}

}  // namespace ui
