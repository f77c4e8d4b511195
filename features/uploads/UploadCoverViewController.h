#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/base/BaseViewController.h"
#include "app/photo/TakePhotoWidget.h"
#include "features/search/common/SearchScreens.h"
#include "models/book/ZoneAnswers.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

// What the cover and the CIP steps share: the prompt, the photo frame with
// the add button and the example, the photo saved for upload (1024 wide,
// JPEG, in the upload folder) as the record's local path, and the creation
// of the answer (110015) followed by its page upload. A replaced photo's
// file goes at once; both files go once the server has them. Main thread only.
class UploadPhotoStepViewController : public BaseViewController, public TakePhotoWidgetDelegate {
  UI_CLASS(UploadPhotoStepViewController, BaseViewController)

 public:
  static constexpr const char* kNextTitle = "下一步";
  static constexpr const char* kSaveFailedText = "上传失败";

  void viewDidLoad() override;

  const std::shared_ptr<ZoneSelfAnswer>& answer() const { return answer_; }
  void setAnswer(std::shared_ptr<ZoneSelfAnswer> answer) { answer_ = std::move(answer); }
  const std::shared_ptr<TakePhotoWidget>& takePhotoWidget();
  const std::shared_ptr<ui::Button>& addButton() const { return addButton_; }
  const std::shared_ptr<ui::ImageView>& exampleView() const { return exampleView_; }

  void addBtnDidClicked() { takePhotoWidget()->showActionSheet(); }
  void showSample();
  void takePhotoWidgetDidPitchOnImage(const ui::ImagePtr& image) override;
  virtual void nextBtnDidClicked() = 0;
  // Creates the answer on the server and goes on to its pages.
  void uploadInfo();

  static std::int64_t storedUserId();

 protected:
  struct Texts {
    const char* title;
    const char* prompt;
    const char* placeholder;
    const char* example;
  };
  virtual Texts texts() const = 0;
  // The record's photo path this step writes.
  virtual std::optional<std::string> photoPath() const = 0;
  virtual void setPhotoPath(const std::string& path) = 0;
  // The CIP step gives the created answer its typed book name.
  virtual void completeCreated(ZoneSelfAnswer&) const {}

 private:
  void setupUI();

  std::shared_ptr<ZoneSelfAnswer> answer_;
  std::shared_ptr<TakePhotoWidget> takePhotoWidget_;
  std::shared_ptr<ui::Button> addButton_;
  std::shared_ptr<ui::ImageView> exampleView_;
};

// "上传封面": the cover photo. Type 0 (a book the server knows: the answer is
// created at once), 1 (the book form: the CIP step when there is a barcode)
// or 2 (a code search without result: the CIP step files an application).
class UploadCoverViewController : public UploadPhotoStepViewController, public CoverUploadScreen {
  UI_CLASS(UploadCoverViewController, UploadPhotoStepViewController)

 public:
  static constexpr int kKnownBook = 0;
  static constexpr int kFromBookForm = 1;
  static constexpr int kFromCodeSearch = 2;
  static constexpr const char* kTitle = "上传封面";
  static constexpr const char* kMissingText = "请添加封面";

  void viewDidLoad() override;
  void nextBtnDidClicked() override;

  void setType(int type) override { type_ = type; }
  int type() const override { return type_; }
  void setAnswer(std::shared_ptr<ZoneSelfAnswer> answer) override {
    UploadPhotoStepViewController::setAnswer(std::move(answer));
  }
  std::shared_ptr<ZoneSelfAnswer> answer() const override { return UploadPhotoStepViewController::answer(); }

 protected:
  Texts texts() const override;
  std::optional<std::string> photoPath() const override;
  void setPhotoPath(const std::string& path) override;

 private:
  int type_ = kKnownBook;
};

// "上传CIP": the book's cataloguing page; then the answer is created, or on
// the code search's road the book application (101557) is filed and the
// flow returns to the code result.
class UploadCipViewController : public UploadPhotoStepViewController {
  UI_CLASS(UploadCipViewController, UploadPhotoStepViewController)

 public:
  static constexpr const char* kTitle = "上传CIP";
  static constexpr const char* kMissingText = "请添加Cip";
  static constexpr const char* kCodeResultScreen = "CodeResultViewController";

  void nextBtnDidClicked() override;
  void commitApplyBook();

  bool isFromScanSearch() const { return isFromScanSearch_; }
  void setIsFromScanSearch(bool from) { isFromScanSearch_ = from; }

 protected:
  Texts texts() const override;
  std::optional<std::string> photoPath() const override;
  void setPhotoPath(const std::string& path) override;
  void completeCreated(ZoneSelfAnswer& created) const override;

 private:
  bool isFromScanSearch_ = false;
};
