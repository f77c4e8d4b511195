#pragma once

#include "platform/ui/ImageView.h"

// The full-screen picture that explains the reader's gestures once; a tap
// anywhere on it takes it away. Main thread only.
class RVX_HandleRemindView : public ui::ImageView {
  UI_CLASS(RVX_HandleRemindView, ImageView)

 public:
  static constexpr const char* kPortraitImage = "reader_remind_portrait";
  static constexpr const char* kLandscapeImage = "reader_remind_lanscape";

  explicit RVX_HandleRemindView(const ui::Rect& frame = {});

 protected:
  // The tap is added once the view is owned (a recogniser needs its view's owner).
  void didMoveToSuperview() override;

 private:
  bool hasTap_ = false;
};
