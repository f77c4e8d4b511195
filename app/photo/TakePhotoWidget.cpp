/*
 * Carries one photo request from the sheet to the picture handed back. A tapped button is first
 * offered to the delegate; unless it answers true, pushImagePickerControllerWithSourceType checks
 * permission, points the one reused picker at the camera or library and presents it over the
 * delegate screen. The picker's result returns through the same delegate. Sheet and picker are
 * built on first use, since both are given the widget through its shared ownership.
 */
#include "app/photo/TakePhotoWidget.h"

#include "app/views/ProgressHUDExtension.h"
#include "app/photo/PhotoManager.h"
#include "platform/services/Camera.h"
#include "platform/services/PhotoLibrary.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"

namespace {

bool refused(svc::AuthorizationStatus status) {
  return status == svc::AuthorizationStatus::Restricted || status == svc::AuthorizationStatus::Denied;
}

void inform(const std::string& message) {
  auto alert = ui::AlertView::create("", message, "确认");
  alert->show();
}

}  // namespace

std::shared_ptr<TakePhotoWidgetDelegate> TakePhotoWidget::photoDelegate() const {
  // The delegate is held as a view controller, so this casts across to the photo interface. Null
  // means the screen is gone or does not implement it, and callers test for both at once.
  return std::dynamic_pointer_cast<TakePhotoWidgetDelegate>(delegate_.lock());
}

std::shared_ptr<TqnActionSheet> TakePhotoWidget::actionSheet() {
  if (!actionSheet_) {
    actionSheet_ = std::make_shared<TqnActionSheet>(std::nullopt, weak_from_this(), std::string(kCancelTitle),
                                                    std::vector<std::string>{kCameraTitle, kAlbumTitle});
  }
  return actionSheet_;
}

void TakePhotoWidget::showActionSheet() {
  auto window = ui::Application::shared().keyWindow();
  if (window) actionSheet()->showInView(window);
}

std::shared_ptr<ui::ImagePickerController> TakePhotoWidget::picker() {
  if (!picker_) {
    picker_ = std::make_shared<ui::ImagePickerController>();
    picker_->setDelegate(shared_from_this());
    // Editing is copied only when the picker is built, so setAllowEditing has to come before the
    // first call of picker().
    picker_->setAllowsEditing(allowEditing_);
  }
  return picker_;
}

bool TakePhotoWidget::judgeAssetsLibraryAuthorizationStatus() {
  if (!svc::allowsUse(svc::ALAssetsLibrary::authorizationStatus())) {
    inform(kAlbumDeniedText);
    return false;
  }
  return true;
}

bool TakePhotoWidget::judgeCameraAuthorizationStatus() {
  auto camera = svc::makeConfiguredCamera();
  // A missing camera passes here, which lets the later availability check answer with
  // kNoCameraText instead of a permission message.
  if (camera && refused(camera->authorizationStatus())) {
    inform(kCameraDeniedText);
    return false;
  }
  return true;
}

void TakePhotoWidget::actionSheet(TqnActionSheet&, long index) {
  // Indexes 0 and 1 are kept as the type; anything else, such as -1 or 2, is stored as 2 and opens
  // nothing.
  takePhotoType_ = index >= 0 && index <= 1 ? static_cast<std::uint64_t>(index) : 2;
  auto target = photoDelegate();
  if (index == 0) {
    if (target && target->takePhotoWidgetDidSelectCamera()) return;
    pushImagePickerControllerWithSourceType(0);
  } else if (index == 1) {
    if (target && target->takePhotoWidgetDidSelectAlbum()) return;
    pushImagePickerControllerWithSourceType(1);
  }
}

void TakePhotoWidget::pushImagePickerControllerWithSourceType(std::uint64_t type) {
  takePhotoType_ = type;
  auto controller = picker();
  if (type == 0) {
    if (!judgeCameraAuthorizationStatus()) return;
    if (!ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerSourceType::Camera)) {
      ProgressHUDExtension::showOnlyText(kNoCameraText);
      return;
    }
    controller->setSourceType(ui::ImagePickerSourceType::Camera);
  } else if (type == 1) {
    if (!judgeAssetsLibraryAuthorizationStatus()) return;
    controller->setSourceType(ui::ImagePickerSourceType::PhotoLibrary);
  } else {
    return;
  }
  if (auto screen = delegate()) screen->presentViewController(controller, true, {});
}

void TakePhotoWidget::imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                                         const ui::ImagePickerInfo& info) {
  if (auto presenter = picker.presentingViewController()) presenter->dismissViewControllerAnimated(dismissAnimated_);
  // The edited picture wins only when editing is on and one exists; otherwise the original is
  // delivered.
  const auto image = picker.allowsEditing() && info.editedImage ? info.editedImage : info.originalImage;
  if (auto target = photoDelegate()) target->takePhotoWidgetDidPitchOnImage(image);
}
