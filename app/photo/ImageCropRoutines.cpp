/*
 * Passes the crop screens' calls on to the platform's image functions; both crop forms end in
 * ui::cropImage, the one without an angle giving 0.
 */
#include "app/photo/ImageCropRoutines.h"

#include "platform/ui/ImageCrop.h"

namespace ImageCropRoutines {

ui::ImagePtr imageWithCropFrame(const ui::Image& image, const ui::Rect& frame, int angle) {
  return ui::cropImage(image, frame, angle);
}

ui::ImagePtr imageWithCropFrame(const ui::Image& image, const ui::Rect& frame) {
  return ui::cropImage(image, frame, 0);
}

ui::ImageOrientation orientationWithAngle(int angle) { return ui::orientationForAngle(angle); }

ui::ImagePtr fixedRotation(const ui::Image& image) { return image.upright(); }

}  // namespace ImageCropRoutines
