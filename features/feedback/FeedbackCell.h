#pragma once

#include <memory>
#include <string>

#include "app/base/BaseTableViewCell.h"
#include "models/community/AdviceMessagesSharing.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

// A feedback entry in a list: the sender's round head picture, name and
// time, the feedback, the service's answer ("舟舟回复: ...") and the number
// of replies in its thread. 129 points high. Main thread only.
class FeedbackCell : public BaseTableViewCell {
  UI_CLASS(FeedbackCell, BaseTableViewCell)

 public:
  static constexpr double kCellHeight = 129;
  static constexpr const char* kReplyFormat = "舟舟回复: ";

  FeedbackCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  static std::string cellIdentifier() { return "FeedbackCell"; }

  void setModel(std::shared_ptr<TqnAdvice> model);
  const std::shared_ptr<TqnAdvice>& model() const { return model_; }
  void layoutSubviews() override;

  std::shared_ptr<ui::ImageView> iconView() const { return iconView_.lock(); }
  std::shared_ptr<ui::Label> nameLabel() const { return nameLabel_.lock(); }
  std::shared_ptr<ui::Label> timeLabel() const { return timeLabel_.lock(); }
  std::shared_ptr<ui::Label> descLabel() const { return descLabel_.lock(); }
  std::shared_ptr<ui::Label> redescLabel() const { return redescLabel_.lock(); }
  std::shared_ptr<ui::Button> commentBtn() const { return commentBtn_.lock(); }

 private:
  std::shared_ptr<TqnAdvice> model_;
  std::weak_ptr<ui::ImageView> iconView_;
  std::weak_ptr<ui::Label> nameLabel_;
  std::weak_ptr<ui::Label> timeLabel_;
  std::weak_ptr<ui::Label> descLabel_;
  std::weak_ptr<ui::Label> redescLabel_;
  std::weak_ptr<ui::Button> commentBtn_;
  std::shared_ptr<ui::View> line_;
};
