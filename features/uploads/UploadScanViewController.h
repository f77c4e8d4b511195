#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/base/BaseViewController.h"
#include "platform/services/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"

// The first step of adding an answer: the book's barcode, scanned with the
// camera or typed, is looked up (110019); a known book goes to the cover
// step with the server's record, any other code to the book form. The
// camera runs only while the screen is in view and scanning. Main thread only.
class UploadScanViewController : public BaseViewController {
  UI_CLASS(UploadScanViewController, BaseViewController)

 public:
  static constexpr const char* kTitle = "扫描条形码";
  static constexpr const char* kPrompt = "为了方便快速上传,请扫描书背后的条形码";
  static constexpr const char* kPlaceholder = "直接输入条形编码";
  static constexpr const char* kNextTitle = "下一步";
  static constexpr const char* kInvalidText = "请输入正确的条形编码";
  static constexpr const char* kScanImage = "upload_scanning";
  static constexpr const char* kRescanImage = "upload_rescanning";
  static constexpr const char* kCodePattern = "^9787[0-9]{9}$";

  // Where the step gets its camera; the application's configured one
  // unless replaced (empty restores it).
  using CameraFactory = std::function<std::shared_ptr<svc::CameraSource>()>;
  static void setCameraFactory(CameraFactory factory);

  ~UploadScanViewController() override;

  void viewDidLoad() override;

  void setupUI();
  void scanBtnDidClicked();
  void nextBtnDidClicked();
  void requestHasCip();
  void captureOutput(const std::vector<svc::MetadataObject>& objects);
  static bool validateCode(const std::string& text);

  // The capture session, made on first use (the first scan).
  const std::shared_ptr<svc::CameraSource>& session();
  bool isScanning() const { return scanning_; }
  const std::shared_ptr<ui::Button>& scanBtn() const { return scanBtn_; }
  const std::shared_ptr<ui::TextField>& codeField() const { return codeField_; }
  const std::shared_ptr<ui::ImageView>& previewView() const { return previewView_; }

 private:
  void showPreview();

  std::shared_ptr<svc::CameraSource> session_;
  std::shared_ptr<ui::Button> scanBtn_;
  std::shared_ptr<ui::TextField> codeField_;
  std::shared_ptr<ui::ImageView> previewView_;
  bool scanning_ = false;
};
