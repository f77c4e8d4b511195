#pragma once

#include "platform/ui/Image.h"

// What the wrong-question crop screen hands its cut picture to: the editor
// that opened the camera, or a new one made by class name. The editor lives
// in the zone, which the school screens do not include.
class CroppedPictureTaker {
 public:
  static constexpr const char* kEditorScreen = "MyWrongEditViewController";

  virtual ~CroppedPictureTaker() = default;
  // `setCropImage:`: stores and shows a new photo.
  virtual void setCropImage(const ui::ImagePtr& image) = 0;
};
