#pragma once

#include <memory>
#include <string>

#include "app/base/BaseTableViewCell.h"
#include "models/book/ZonePapers.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

class MyWrongListViewController;

// A row of the wrong-question notebook: the question's photo, its subject
// and "已会" tags, the time it was added, and in edit mode the selection
// mark that slides in from the right. A mastered question is dimmed while the
// list dims them. Rows show no highlight. Main thread only.
class MyWrongTableViewCell : public BaseTableViewCell {
  UI_CLASS(MyWrongTableViewCell, BaseTableViewCell)

 public:
  static constexpr double kCellHeight = 150;
  static constexpr const char* kLearnText = "已会";
  static constexpr const char* kPlaceholderImage = "zone_problem_default";
  static constexpr const char* kSelectImage = "zone_editing_normal";
  static constexpr const char* kSelectedImage = "zone_editing_selected";

  MyWrongTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

  static std::string cellIdentifier() { return "MyWrongTableViewCell"; }
  static double cellHeight() { return kCellHeight; }

  const std::shared_ptr<ZoneSelfProblem>& model() const { return model_; }
  void setModel(std::shared_ptr<ZoneSelfProblem> model);
  void setViewController(const std::shared_ptr<MyWrongListViewController>& list) { viewController_ = list; }
  // "今天 08:05" for today, else "05日 20:14"; empty for a text without a date and time.
  static std::string getNewAddtime(const std::string& addTime);

  void layoutSubviews() override;
  void setEditing(bool editing, bool animated) override;
  void setEditing(bool editing);
  void setSelected(bool selected, bool animated) override;
  void setSelected(bool selected);
  void setHighlighted(bool highlighted, bool animated) override;
  void setHighlighted(bool) {}
  bool isEditing() const { return editing_; }
  bool isSelected() const { return selected_; }

  const std::shared_ptr<ui::View>& bgView() const { return bgView_; }
  const std::shared_ptr<ui::ImageView>& coverImageView() const { return coverImageView_; }
  const std::shared_ptr<ui::Label>& subjectLabel() const { return subjectLabel_; }
  const std::shared_ptr<ui::Label>& learntTypeLabel() const { return learntTypeLabel_; }
  const std::shared_ptr<ui::Label>& timeLabel() const { return timeLabel_; }
  const std::shared_ptr<ui::Button>& selectBtn() const { return selectBtn_; }
  const std::shared_ptr<ui::View>& coverView() const { return coverView_; }

 private:
  ui::Rect contentFrame() const;

  std::shared_ptr<ZoneSelfProblem> model_;
  std::weak_ptr<MyWrongListViewController> viewController_;
  std::shared_ptr<ui::View> bgView_;
  std::shared_ptr<ui::ImageView> coverImageView_;
  std::shared_ptr<ui::Label> subjectLabel_;
  std::shared_ptr<ui::Label> learntTypeLabel_;
  std::shared_ptr<ui::Label> timeLabel_;
  std::shared_ptr<ui::Button> selectBtn_;
  std::shared_ptr<ui::View> coverView_;
  bool editing_ = false;
  bool selected_ = false;
};
