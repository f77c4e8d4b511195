#pragma once

#include <functional>
#include <memory>

#include "platform/services/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/CameraPreviewView.h"
#include "platform/ui/ViewController.h"

// The wrong-question camera: the back camera's live picture under a
// three-by-three guide grid with the torch, close, shutter and album
// buttons. A taken photo (the capture's JPEG, decoded) or an album photo at
// full size goes to the crop screen, pushed without animation. The capture
// runs while the screen is on top. Main thread only; stills arrive on the
// camera's thread and are handed to the main queue.
class NFCameraViewController : public ui::ViewController, public ui::ImagePickerControllerDelegate {
  UI_CLASS(NFCameraViewController, ViewController)

 public:
  static constexpr const char* kTakePhotoFailedLog = "take photo failed!";
  static constexpr double kJpegQuality = 0.9;

  // Where the screens get their camera; the application's configured one
  // unless replaced (null restores it).
  using CameraFactory = std::function<std::shared_ptr<svc::CameraSource>()>;
  static void setCameraFactory(CameraFactory factory);

  // `init`: the capture session on the back camera with its still output.
  NFCameraViewController();
  ~NFCameraViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  bool prefersStatusBarHidden() const override { return statusBarHidden_; }

  void setupUI();
  std::shared_ptr<ui::ImagePickerController> picker();
  void albumBtnClick();
  void backBtnClick();
  void flashBtnClick();
  void shutterCamera();
  void imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                          const ui::ImagePickerInfo& info) override;
  void setUpCameraLayer();
  void judgeCameraAuthorizationStatus();
  void setTorchMode(svc::TorchMode mode);
  void setFlashMode(svc::FlashMode mode);

  const std::shared_ptr<svc::CameraSource>& session() const { return session_; }
  bool cameraAvaible() const { return cameraAvaible_; }
  // The live picture; null while camera access is refused.
  const std::shared_ptr<ui::CameraPreviewView>& previewLayer() const { return previewLayer_; }

 private:
  void changeDeviceProperty(const std::function<void(svc::CameraSource&)>& change);
  void showCropScreen(const ui::ImagePtr& image);

  std::shared_ptr<svc::CameraSource> session_;
  std::shared_ptr<ui::CameraPreviewView> previewLayer_;
  std::shared_ptr<ui::ImagePickerController> picker_;
  bool cameraAvaible_ = true;
  bool statusBarHidden_ = false;
};
