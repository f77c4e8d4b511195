#pragma once

#include <memory>

#include "platform/foundation/MainQueue.h"
#include "platform/services/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace ui {

// How the picture fills the view: whole inside it, covering it (cropped at
// the sides), or stretched. Same order as the platform's gravities.
enum class VideoGravity { ResizeAspect, ResizeAspectFill, Resize };

// The camera's live picture, as the scan screens show it under their frame
// and hint: the latest frame the capture delivered (CameraSource::previewFrame),
// drawn by the gravity and clipped to the bounds. While the view is in a
// superview it looks for a new frame once every kFrameInterval on the main
// queue's clock and asks to be drawn again when one has come. Nothing shows
// before the first frame (the background does).
class CameraPreviewView : public View {
  UI_CLASS(CameraPreviewView, View)

 public:
  static constexpr fnd::Duration kFrameInterval{33};

  CameraPreviewView() = default;
  explicit CameraPreviewView(const Rect& frame) : View(frame) {}
  ~CameraPreviewView() override;

  const std::shared_ptr<svc::CameraSource>& source() const { return source_; }
  void setSource(std::shared_ptr<svc::CameraSource> source);
  VideoGravity videoGravity() const { return gravity_; }
  void setVideoGravity(VideoGravity gravity);

  // The picture drawn now, or null.
  const ImagePtr& shownFrame() const { return shown_; }
  // Where the picture lies in the bounds (it may stick out; the view clips it).
  Rect pictureRect() const;

  void drawContent(Canvas& canvas) const override;

 protected:
  void didMoveToSuperview() override;

 private:
  // Takes the source's latest frame if it is a new one.
  void takeFrame();
  void updatePolling();

  std::shared_ptr<svc::CameraSource> source_;
  VideoGravity gravity_ = VideoGravity::ResizeAspect;
  std::shared_ptr<const fnd::Image> frame_;
  ImagePtr shown_;
  fnd::TimerHandle poll_;
};

}  // namespace ui
