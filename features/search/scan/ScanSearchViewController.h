#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/base/BaseViewController.h"
#include "platform/services/Camera.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

// The barcode scanner for books: the camera's picture with a frame to hold
// the barcode in. A book number (13 digits beginning 977 or 978) stops the
// scanning and opens its code result; any other code shows a short message
// and scanning goes on. On screens shorter than 568 points the torch is on
// while the screen is visible. Main thread only.
class ScanSearchViewController : public BaseViewController {
  UI_CLASS(ScanSearchViewController, BaseViewController)

 public:
  static constexpr const char* kTitle = "条形码扫描";
  static constexpr const char* kHint = "将条形码放入框内，即可自动扫描~";
  static constexpr const char* kInvalidText = "请输入正确的图书条形码";
  static constexpr const char* kDeniedTitle = "提示";
  static constexpr const char* kDeniedMessage =
      "请在iPhone的“设置”-“隐私”-“相机”功能中，找到“题舟学伴”打开相机访问权限";
  static constexpr const char* kResultScreen = "CodeResultViewController";
  static constexpr double kTorchScreenLimit = 568;

  // Where the screens get their camera; the application's configured one
  // unless replaced (null restores it).
  using CameraFactory = std::function<std::shared_ptr<svc::CameraSource>()>;
  static void setCameraFactory(CameraFactory factory);

  ~ScanSearchViewController() override;

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // The frame, the hint and the capture, started.
  void BtnAlph();
  void captureOutput(const std::vector<svc::MetadataObject>& objects);
  // Torch and flash together, on phones with a screen shorter than 568 points only.
  void turnTorchOn(bool on);
  static bool validateBookBarcode(const std::string& text);

  // Null when camera access is refused.
  const std::shared_ptr<svc::CameraSource>& session() const { return session_; }
  bool torchIsOn() const { return torchIsOn_; }
  const std::shared_ptr<ui::ImageView>& previewView() const { return previewView_; }

 private:
  void showPreview();

  std::shared_ptr<svc::CameraSource> session_;
  bool torchIsOn_ = false;
  std::shared_ptr<ui::ImageView> previewView_;
};
