#pragma once

#include <memory>
#include <vector>

#include "models/community/AreasAndSchools.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// Who hears which campus part the pupil picked on the panel.
class uploadSchoolViewDelegate {
 public:
  virtual ~uploadSchoolViewDelegate() = default;
  virtual void uploadSchoolViewButtonDidClicked(const std::shared_ptr<TqnSchoolCampus>& campus) = 0;
};

// The full-screen panel over the key window on which the pupil picks the
// campus part (the picture's tag) of a photo: the parts' icons and names
// three a row over a blurred picture, flying in from below. A tap on a part
// tells the delegate and closes the panel; a tap elsewhere or on the close
// button only closes it. Main thread only.
class UploadSchoolView : public ui::View {
  UI_CLASS(UploadSchoolView, View)

 public:
  static constexpr const char* kTitle = "请先选择图片标签";
  static constexpr double kBlurRadius = 20;
  static constexpr double kSaturationDeltaFactor = 1.4;

  // `uploadViewWithCampus:`: a panel with the main screen's bounds.
  static std::shared_ptr<UploadSchoolView> uploadViewWithCampus(std::shared_ptr<TqnSchoolCampusList> list);
  explicit UploadSchoolView(const ui::Rect& frame);

  void setupUiWithCampus(std::shared_ptr<TqnSchoolCampusList> list);
  void show();
  void dismiss();
  void btnAction(int index);
  void setBlur();

  std::shared_ptr<uploadSchoolViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<uploadSchoolViewDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<ui::ImageView>& blurImageView() const { return blurImageView_; }
  const std::vector<std::shared_ptr<ui::View>>& visableArray() const { return visableArray_; }
  // The parts offered, item by item (those without an id are left out).
  const std::vector<std::shared_ptr<TqnSchoolCampus>>& offered() const { return offered_; }
  const std::shared_ptr<TqnSchoolCampusList>& list() const { return list_; }
  std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_.lock(); }
  std::shared_ptr<ui::View> closeButton() const { return closeBtn_.lock(); }

  // The layout's screen-dependent values: the first row's top and the names' font size.
  struct Metrics {
    double top;
    double fontSize;
  };
  static Metrics metrics();

 private:
  std::shared_ptr<ui::ImageView> blurImageView_;
  std::vector<std::shared_ptr<ui::View>> visableArray_;
  std::vector<std::shared_ptr<TqnSchoolCampus>> offered_;
  // Held while the panel is up: the page's reply may replace its list meanwhile.
  std::shared_ptr<TqnSchoolCampusList> list_;
  std::weak_ptr<ui::Label> titleLabel_;
  std::weak_ptr<ui::View> closeBtn_;
  std::weak_ptr<uploadSchoolViewDelegate> delegate_;
};
