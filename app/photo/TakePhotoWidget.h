#pragma once

#include <cstdint>
#include <memory>

#include "app/views/TqnActionSheet.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ViewController.h"

// What a screen that asks for a photo answers; every operation optional.
class TakePhotoWidgetDelegate {
 public:
  virtual ~TakePhotoWidgetDelegate() = default;
  // Answering true takes the choice over: the widget does nothing more.
  virtual bool takePhotoWidgetDidSelectCamera() { return false; }
  virtual bool takePhotoWidgetDidSelectAlbum() { return false; }
  virtual void takePhotoWidgetDidPitchOnImage(const ui::ImagePtr& image) { (void)image; }
};

// Asks the user for one photo: a sheet with "拍照上传" and "从相册选取", the
// camera or album permission checked, the picker presented over the
// delegate screen, the chosen picture handed back. The delegate (a screen
// that also answers TakePhotoWidgetDelegate) is not retained. Main thread only.
class TakePhotoWidget : public TqnActionSheetDelegate,
                        public ui::ImagePickerControllerDelegate,
                        public std::enable_shared_from_this<TakePhotoWidget> {
 public:
  static constexpr const char* kCameraTitle = "拍照上传";
  static constexpr const char* kAlbumTitle = "从相册选取";
  static constexpr const char* kCancelTitle = "取消";
  static constexpr const char* kNoCameraText = "没有摄像头";
  static constexpr const char* kAlbumDeniedText = "您可以在 设置—>隐私—>照片中授权相册功能";
  static constexpr const char* kCameraDeniedText = "您可以在 设置—>隐私—>相机中授权相机功能";

  // `init`; the sheet is built on first show (it needs the widget shared).
  TakePhotoWidget() = default;

  void setDelegate(const std::shared_ptr<ui::ViewController>& delegate) { delegate_ = delegate; }
  std::shared_ptr<ui::ViewController> delegate() const { return delegate_.lock(); }
  bool allowEditing() const { return allowEditing_; }
  void setAllowEditing(bool allow) { allowEditing_ = allow; }
  bool dismissAnimated() const { return dismissAnimated_; }
  void setDismissAnimated(bool animated) { dismissAnimated_ = animated; }
  // 0 camera, 1 album, 2 none.
  std::uint64_t takePhotoType() const { return takePhotoType_; }

  void showActionSheet();
  void callSystemCamera() { pushImagePickerControllerWithSourceType(0); }
  void callSystemAssetsLibrary() { pushImagePickerControllerWithSourceType(1); }
  void pushImagePickerControllerWithSourceType(std::uint64_t type);
  std::shared_ptr<TqnActionSheet> actionSheet();
  std::shared_ptr<ui::ImagePickerController> picker();

  static bool judgeAssetsLibraryAuthorizationStatus();
  static bool judgeCameraAuthorizationStatus();

  void actionSheet(TqnActionSheet& sheet, long clickedButtonAtIndex) override;
  void imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                          const ui::ImagePickerInfo& info) override;

 private:
  std::shared_ptr<TakePhotoWidgetDelegate> photoDelegate() const;

  std::weak_ptr<ui::ViewController> delegate_;
  std::shared_ptr<TqnActionSheet> actionSheet_;
  std::shared_ptr<ui::ImagePickerController> picker_;
  bool allowEditing_ = false;
  bool dismissAnimated_ = true;
  std::uint64_t takePhotoType_ = 2;
};
