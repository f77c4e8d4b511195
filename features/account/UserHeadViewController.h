#pragma once

#include <memory>

#include "app/base/BaseViewController.h"
#include "app/views/RoundImageView.h"
#include "app/photo/TakePhotoWidget.h"

// "头像": the user's head image large; a tap chooses a new one (camera or
// album, framed square) and "修改" uploads it (101566). Main thread only.
class UserHeadViewController : public BaseViewController, public TakePhotoWidgetDelegate {
  UI_CLASS(UserHeadViewController, BaseViewController)

 public:
  static constexpr const char* kTitle = "头像";
  static constexpr const char* kCommitTitle = "修改";
  static constexpr const char* kFailedText = "上传头像失败,请重新上传";

  const ui::ImagePtr& headImage() const { return headImage_; }
  void setHeadImage(ui::ImagePtr image) { headImage_ = std::move(image); }
  std::shared_ptr<RoundImageView> headImageView() const { return headImageView_; }

  void viewDidLoad() override;
  void reviseHead();
  void commitImage();
  std::shared_ptr<TakePhotoWidget> takePhoto();
  void takePhotoWidgetDidPitchOnImage(const ui::ImagePtr& image) override;

 private:
  void createNav();
  void uploadEnded();

  ui::ImagePtr headImage_;
  std::shared_ptr<RoundImageView> headImageView_;
  std::shared_ptr<TakePhotoWidget> takePhoto_;
};
