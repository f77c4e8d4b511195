#include "platform/ui/CameraPreviewView.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/ImageView.h"

namespace ui {

CameraPreviewView::~CameraPreviewView() { poll_.cancel(); }

void CameraPreviewView::setSource(std::shared_ptr<svc::CameraSource> source) {
  source_ = std::move(source);
  frame_.reset();
  shown_.reset();
  setNeedsDisplay();
  takeFrame();
  updatePolling();
}

void CameraPreviewView::setVideoGravity(VideoGravity gravity) {
  gravity_ = gravity;
  setNeedsDisplay();
}

void CameraPreviewView::didMoveToSuperview() {
  View::didMoveToSuperview();
  takeFrame();
  updatePolling();
}

void CameraPreviewView::updatePolling() {
  const bool wanted = source_ && superview();
  if (wanted == poll_.active()) return;
  poll_.cancel();
  if (!wanted) return;
  // The timer holds the view weakly: a view that goes stops it in its destructor anyway.
  std::weak_ptr<View> weak = weak_from_this();
  poll_ = fnd::MainQueue::main()->postRepeating(kFrameInterval, [weak] {
    if (auto self = std::static_pointer_cast<CameraPreviewView>(weak.lock())) self->takeFrame();
  });
}

void CameraPreviewView::takeFrame() {
  auto latest = source_ ? source_->previewFrame() : nullptr;
  if (latest == frame_) return;
  frame_ = std::move(latest);
  shown_ = frame_ ? Image::fromBitmap(frame_) : nullptr;
  setNeedsDisplay();
}

Rect CameraPreviewView::pictureRect() const {
  if (!shown_) return {};
  const ContentMode mode = gravity_ == VideoGravity::ResizeAspectFill ? ContentMode::ScaleAspectFill
                           : gravity_ == VideoGravity::Resize         ? ContentMode::ScaleToFill
                                                                      : ContentMode::ScaleAspectFit;
  return contentRect(mode, shown_->size(), bounds());
}

void CameraPreviewView::drawContent(Canvas& canvas) const {
  if (!shown_) return;
  canvas.save();
  canvas.clipRect(bounds());
  canvas.drawImage(*shown_, pictureRect());
  canvas.restore();
}

}  // namespace ui
