#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/views/TqnPulldownView.h"
#include "platform/foundation/BackgroundQueue.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

// The collapsing header of a school's paper list: the school's logo blurred
// behind its logo and name, and a bar with the subject and grade filters. It
// lies over a scroll view and follows its offset, sliding up until its lower
// 110 pt remain. Blurs run one after another on its own queue; a pending blur
// keeps the header alive until its picture is shown. The owner removes the
// scroll observation (removeScrollObserver) before the scroll view goes.
// Main thread only.
class TqnHeaderView : public ui::View, public TqnPulldownViewDelegate {
  UI_CLASS(TqnHeaderView, View)

 public:
  static constexpr double kRemainingHeight = 110;
  static constexpr double kBarY = 150;
  static constexpr double kBarHeight = 45;
  static constexpr const char* kPlaceholder = "school_badge_place";
  static constexpr const char* kAllSubjects = "全部科目";
  static constexpr const char* kAllGrades = "全部年级";
  static constexpr unsigned kSubjectType = 0;
  static constexpr unsigned kGradeType = 2;
  static constexpr double kBlurRadius = 45;
  static constexpr double kBlurSaturation = 1.8;

  // Told every filter choice: the panel's source type and the option id (-1: all).
  using ConditionChanged = std::function<void(unsigned sourceType, std::int64_t modelId)>;

  explicit TqnHeaderView(const ui::Rect& frame);
  ~TqnHeaderView() override;

  const std::shared_ptr<ui::ImageView>& blurView() const { return blurView_; }
  const std::shared_ptr<ui::ImageView>& headerImageView() const { return headerImageView_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  // Made on first use and placed under the filter bar on every access.
  const std::shared_ptr<TqnPulldownView>& pulldownView();
  const std::shared_ptr<TqnPulldownView>& pulldownViewIfMade() const { return pulldownView_; }
  std::shared_ptr<ui::Button> selectedBtn() const { return selectedBtn_.lock(); }
  const std::shared_ptr<ui::Button>& subjectButton() const { return subjectButton_; }
  const std::shared_ptr<ui::Button>& gradeButton() const { return gradeButton_; }
  // The serial "blurQueue", made on first use.
  const std::shared_ptr<fnd::BackgroundQueue>& queue();
  std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_.lock(); }

  void pulldownBtnClick(ui::Button& button);
  void pulldownViewIsEndHiddenOrEndShow(TqnPulldownView& view) override;
  void pulldownViewDidClidked(TqnPulldownView& view, std::int64_t modelId, const std::string& title) override;

  // Follows the scroll view (held weakly) and starts its content below the header.
  void setScrollView(const std::shared_ptr<ui::ScrollView>& scrollView);
  // Ends the observation of the scroll view's offset.
  void removeScrollObserver();
  void updateSubViewsWithScrollOffset(ui::Point offset);
  // Shows a school: its logo (none: the header stays white) and its name.
  void updateInfo(const std::optional<std::string>& logoUrl, const std::string& title);
  // Blurs the image on the queue and shows the result behind the logo.
  void setBlur(ui::ImagePtr image);

  void setHeaderConditionChanged(ConditionChanged changed) { headerConditionChanged_ = std::move(changed); }

  // The button's source type (0 subjects, 2 half-grades).
  static unsigned sourceTypeOf(const ui::Button& button);

 private:
  std::shared_ptr<ui::Button> makeFilterButton(const char* title, unsigned sourceType, double x);

  std::shared_ptr<ui::ImageView> blurView_;
  std::shared_ptr<ui::ImageView> headerImageView_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Button> subjectButton_;
  std::shared_ptr<ui::Button> gradeButton_;
  std::shared_ptr<TqnPulldownView> pulldownView_;
  std::weak_ptr<ui::Button> selectedBtn_;
  std::shared_ptr<fnd::BackgroundQueue> queue_;
  std::weak_ptr<ui::ScrollView> scrollView_;
  ui::ScrollView::ObserverToken observer_ = 0;
  ConditionChanged headerConditionChanged_;
};
