#pragma once

#include <memory>
#include <string>

#include "app/base/BaseTableViewCell.h"
#include "features/feedback/AdviceEntryViews.h"

// A feedback entry in a list: the sender's round head picture, name and
// time, the feedback, the service's answer ("舟舟回复: ...") and the number
// of replies in its thread. 129 points high. Main thread only.
class FeedbackCell : public BaseTableViewCell, public AdviceEntryViews {
  UI_CLASS(FeedbackCell, BaseTableViewCell)

 public:
  static constexpr double kCellHeight = 129;

  FeedbackCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  static std::string cellIdentifier() { return "FeedbackCell"; }

  void setModel(std::shared_ptr<TqnAdvice> model);
  const std::shared_ptr<TqnAdvice>& model() const { return model_; }
  void layoutSubviews() override;

  std::shared_ptr<ui::Button> commentBtn() const { return commentBtn_.lock(); }

 private:
  std::shared_ptr<TqnAdvice> model_;
  std::weak_ptr<ui::Button> commentBtn_;
  std::shared_ptr<ui::View> line_;
};
