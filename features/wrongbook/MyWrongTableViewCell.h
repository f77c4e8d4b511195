#pragma once

#include <memory>
#include <string>

#include "app/base/SlideEditTableViewCell.h"
#include "models/book/ZonePapers.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

class MyWrongListViewController;

// A row of the wrong-question notebook: the question's photo, its subject
// and "已会" tags, the time it was added, and in edit mode the selection
// mark that slides in from the right. A mastered question is dimmed while the
// list dims them. Rows show no highlight. Main thread only.
class MyWrongTableViewCell : public SlideEditTableViewCell {
  UI_CLASS(MyWrongTableViewCell, SlideEditTableViewCell)

 public:
  static constexpr double kCellHeight = 150;
  static constexpr const char* kLearnText = "已会";
  static constexpr const char* kPlaceholderImage = "zone_problem_default";

  MyWrongTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

  static std::string cellIdentifier() { return "MyWrongTableViewCell"; }
  static double cellHeight() { return kCellHeight; }

  const std::shared_ptr<ZoneSelfProblem>& model() const { return model_; }
  void setModel(std::shared_ptr<ZoneSelfProblem> model);
  void setViewController(const std::shared_ptr<MyWrongListViewController>& list) { viewController_ = list; }
  // "今天 08:05" for today, else "05日 20:14"; empty for a text without a date and time.
  static std::string getNewAddtime(const std::string& addTime);

  void layoutSubviews() override;

  const std::shared_ptr<ui::View>& bgView() const { return bgView_; }
  const std::shared_ptr<ui::ImageView>& coverImageView() const { return coverImageView_; }
  const std::shared_ptr<ui::Label>& subjectLabel() const { return subjectLabel_; }
  const std::shared_ptr<ui::Label>& learntTypeLabel() const { return learntTypeLabel_; }
  const std::shared_ptr<ui::Label>& timeLabel() const { return timeLabel_; }
  const std::shared_ptr<ui::View>& coverView() const { return coverView_; }

 private:
  std::shared_ptr<ZoneSelfProblem> model_;
  std::weak_ptr<MyWrongListViewController> viewController_;
  std::shared_ptr<ui::View> bgView_;
  std::shared_ptr<ui::ImageView> coverImageView_;
  std::shared_ptr<ui::Label> subjectLabel_;
  std::shared_ptr<ui::Label> learntTypeLabel_;
  std::shared_ptr<ui::Label> timeLabel_;
  std::shared_ptr<ui::View> coverView_;
};
