#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/base/BaseViewController.h"
#include "app/photo/TakePhotoWidget.h"
#include "models/community/AreasAndSchools.h"
#include "platform/services/MapClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"

class SchoolPhotoCropViewController;

// The upload of one campus photo for one part of one school: a prompt, the
// add button and an example picture by the part. The photo comes from the
// camera or the album, goes through the campus crop screen and is sent with
// 120002; a camera photo carries the last position heard while this screen
// was on top. After a successful upload the pupil lands on the part's photo
// list. Main thread only.
class UploadSchoolViewController : public BaseViewController,
                                   public TakePhotoWidgetDelegate,
                                   public svc::MapLocationDelegate {
  UI_CLASS(UploadSchoolViewController, BaseViewController)

 public:
  static constexpr const char* kTitle = "上传照片";
  static constexpr const char* kFailedText = "上传失败";

  // What the screen shows and sends for a part id; empty for an unknown part.
  struct PartTexts {
    std::string prompt;
    std::string example;
    std::string openEvent;
    std::string doneEvent;
  };
  static PartTexts partTexts(std::int64_t partId);

  const std::shared_ptr<TqnNewSchool>& school() const { return school_; }
  void setSchool(std::shared_ptr<TqnNewSchool> school) { school_ = std::move(school); }
  const std::shared_ptr<TqnSchoolCampus>& schoolCampus() const { return schoolCampus_; }
  void setSchoolCampus(std::shared_ptr<TqnSchoolCampus> campus) { schoolCampus_ = std::move(campus); }
  std::shared_ptr<ui::Button> addBtn() const { return addBtn_.lock(); }
  std::shared_ptr<ui::Label> promptLabel() const { return promptLabel_.lock(); }
  std::shared_ptr<ui::ImageView> exampleImageView() const { return exampleImageView_.lock(); }
  std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_.lock(); }
  const std::shared_ptr<svc::MapLocationService>& locService() const { return locService_; }
  const std::optional<svc::UserLocation>& userLocation() const { return userLocation_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void createUI();
  void addBtnAction();
  std::shared_ptr<TakePhotoWidget> takePhotoWidget();
  void takePhotoWidgetDidPitchOnImage(const ui::ImagePtr& image) override;
  void requestUploadSchoolPhoto(const ui::ImagePtr& picture, SchoolPhotoCropViewController& crop);

  void didUpdateUserLocation(const svc::UserLocation& location) override { userLocation_ = location; }
  void didFailToLocateUser(const std::string&) override {}

 private:
  std::int64_t partId() const;
  bool fromCamera() const { return takePhotoWidget_ && takePhotoWidget_->takePhotoType() == 0; }
  void uploaded(SchoolPhotoCropViewController* crop);

  std::shared_ptr<TakePhotoWidget> takePhotoWidget_;
  std::weak_ptr<ui::Button> addBtn_;
  std::weak_ptr<ui::Label> promptLabel_;
  std::weak_ptr<ui::ImageView> exampleImageView_;
  std::weak_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<svc::MapLocationService> locService_;
  std::optional<svc::UserLocation> userLocation_;
  std::shared_ptr<TqnNewSchool> school_;
  std::shared_ptr<TqnSchoolCampus> schoolCampus_;
};
