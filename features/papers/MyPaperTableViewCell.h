#pragma once

#include <memory>
#include <string>

#include "app/base/SlideEditTableViewCell.h"
#include "models/book/ZonePapers.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

// A row of my papers: the paper's name in up to two lines, the uploader's
// head and nickname, the day it was made, and in edit mode the selection
// mark that slides in from the right. Rows show no highlight. Main thread only.
class MyPaperTableViewCell : public SlideEditTableViewCell {
  UI_CLASS(MyPaperTableViewCell, SlideEditTableViewCell)

 public:
  static constexpr double kCellHeight = 100;
  static constexpr const char* kHeadPlaceholder = "common_head_default";

  MyPaperTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

  static std::string cellIdentifier() { return "MyPaperTableViewCell"; }
  static double cellHeight() { return kCellHeight; }

  const std::shared_ptr<ZoneSelfPaper>& model() const { return model_; }
  void setModel(std::shared_ptr<ZoneSelfPaper> model);
  // The date part of a create time: the text before the first blank.
  static std::string dateOf(const std::string& createTime);

  void layoutSubviews() override;

  const std::shared_ptr<ui::View>& bgView() const { return bgView_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::ImageView>& headImageView() const { return headImageView_; }
  const std::shared_ptr<ui::Label>& nicknameLabel() const { return nicknameLabel_; }
  const std::shared_ptr<ui::Label>& timeLabel() const { return timeLabel_; }

 private:
  std::shared_ptr<ZoneSelfPaper> model_;
  std::shared_ptr<ui::View> bgView_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::ImageView> headImageView_;
  std::shared_ptr<ui::Label> nicknameLabel_;
  std::shared_ptr<ui::Label> timeLabel_;
};
