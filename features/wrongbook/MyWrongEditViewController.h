#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/base/BaseViewController.h"
#include "features/wrongbook/CroppedPictureTaker.h"
#include "models/book/ZonePapers.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"

// "错题信息": one wrong question added or viewed and changed: its photo, its
// subject, a keyword tag of at most 10 characters and whether it is
// mastered. A stored question (with an id) opens read-only until "编辑错题".
// Saving sends a new question model with action 110002, with the photo as
// the file "problem" only when a new one was taken; the saved question goes
// to the completion and the screen pops. A new photo comes from the camera
// and its crop screen (setCropImage). The question handed in is only read:
// the list changes it through the completion. Main thread only.
class MyWrongEditViewController : public BaseViewController, public CroppedPictureTaker {
  UI_CLASS(MyWrongEditViewController, BaseViewController)

 public:
  static constexpr const char* kTitle = "错题信息";
  static constexpr const char* kNoPhotoText = "请上传错题照片";
  static constexpr const char* kSaveFailedText = "上传失败";
  static constexpr const char* kTagPlaceholder = "标记错题的关键字(如三角函数,多项式计算,10字内)";
  static constexpr const char* kNoTagText = "暂未设置";
  static constexpr const char* kEditTitle = "编辑错题";
  static constexpr const char* kConfirmTitle = "确定";
  static constexpr const char* kLearnTitle = "已会";
  static constexpr const char* kNotLearnTitle = "不会";
  static constexpr const char* kPhotoPart = "problem";
  static constexpr const char* kPlaceholderImage = "zone_problem_default";
  static constexpr std::size_t kTagLimit = 10;

  using Completion = std::function<void(const std::shared_ptr<ZoneSelfProblem>&)>;

  const std::shared_ptr<ZoneSelfProblem>& problem() const { return problem_; }
  void setProblem(std::shared_ptr<ZoneSelfProblem> problem) { problem_ = std::move(problem); }
  void setEditOrUploadWrongSuccess(Completion completion) { editOrUploadWrongSuccess_ = std::move(completion); }

  void viewDidLoad() override;
  void setupUI();
  void resetUi(bool editable);
  void setBtnStatusWithView(ui::View& view, bool enable);
  void setCropImage(const ui::ImagePtr& image) override;
  void deletePhotoBtnClick();
  void editBtnClick() { resetUi(true); }
  void subjectBtnDidClicked(const std::shared_ptr<ui::Button>& button);
  void tagBtnDidClicked(const std::shared_ptr<ui::Button>& button);
  void cropBtnClick();
  void confirmBtnClick();
  void textFieldDidChange(ui::TextField& field);

  // The tag as the limit leaves it: cut to 10 UTF-16 units at a character
  // boundary unless a Chinese composition is running, emoji removed whole.
  static std::string limitedTag(const std::string& text, bool composing);

  const ui::ImagePtr& cropImage() const { return cropImage_; }
  const std::shared_ptr<ui::ImageView>& cropView() const { return cropView_; }
  const std::shared_ptr<ui::Button>& subjectSelectedBtn() const { return subjectSelectedBtn_; }
  const std::shared_ptr<ui::Button>& learnSelectedBtn() const { return learnSelectedBtn_; }
  const std::shared_ptr<ui::TextField>& tagField() const { return tagField_; }
  const std::shared_ptr<ui::View>& bottomView() const { return bottomView_; }
  const std::shared_ptr<ui::Button>& confirmBtn() const { return confirmBtn_; }
  const std::shared_ptr<ui::Button>& deletePhotoBtn() const { return deletePhotoBtn_; }
  const std::shared_ptr<ui::ScrollView>& subjectView() const { return subjectView_; }
  const std::shared_ptr<ui::View>& statusView() const { return statusView_; }
  const std::shared_ptr<ui::ScrollView>& bgScrollView() const { return bgScrollView_; }
  bool isEditable() const { return editable_; }

 private:
  std::shared_ptr<ui::Button> tagButton(const ui::Rect& frame, const std::string& title, const char* selectedImage);
  bool hasStoredPhoto() const;
  // A photo, not the placeholder of one still loading or missing.
  bool showsPhoto() const;

  std::shared_ptr<ZoneSelfProblem> problem_;
  Completion editOrUploadWrongSuccess_;
  ui::ImagePtr cropImage_;
  bool editable_ = false;
  std::shared_ptr<ui::ImageView> cropView_;
  std::shared_ptr<ui::Button> subjectSelectedBtn_;
  std::shared_ptr<ui::Button> learnSelectedBtn_;
  std::shared_ptr<ui::TextField> tagField_;
  std::shared_ptr<ui::View> bottomView_;
  std::shared_ptr<ui::Button> confirmBtn_;
  std::shared_ptr<ui::Button> deletePhotoBtn_;
  std::shared_ptr<ui::ScrollView> subjectView_;
  std::shared_ptr<ui::View> statusView_;
  std::shared_ptr<ui::ScrollView> bgScrollView_;
};
