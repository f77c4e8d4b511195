#pragma once

#include <memory>
#include <string>

#include "app/base/BaseTableViewCell.h"
#include "models/book/ZonePapers.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

// A row of my papers: the paper's name in up to two lines, the uploader's
// head and nickname, the day it was made, and in edit mode the selection
// mark that slides in from the right. Rows show no highlight. Main thread only.
class MyPaperTableViewCell : public BaseTableViewCell {
  UI_CLASS(MyPaperTableViewCell, BaseTableViewCell)

 public:
  static constexpr double kCellHeight = 100;
  static constexpr const char* kHeadPlaceholder = "common_head_default";
  static constexpr const char* kSelectImage = "zone_editing_normal";
  static constexpr const char* kSelectedImage = "zone_editing_selected";

  MyPaperTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

  static std::string cellIdentifier() { return "MyPaperTableViewCell"; }
  static double cellHeight() { return kCellHeight; }

  const std::shared_ptr<ZoneSelfPaper>& model() const { return model_; }
  void setModel(std::shared_ptr<ZoneSelfPaper> model);
  // The date part of a create time: the text before the first blank.
  static std::string dateOf(const std::string& createTime);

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
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::ImageView>& headImageView() const { return headImageView_; }
  const std::shared_ptr<ui::Label>& nicknameLabel() const { return nicknameLabel_; }
  const std::shared_ptr<ui::Label>& timeLabel() const { return timeLabel_; }
  const std::shared_ptr<ui::Button>& selectBtn() const { return selectBtn_; }

 private:
  ui::Rect contentFrame() const;

  std::shared_ptr<ZoneSelfPaper> model_;
  std::shared_ptr<ui::View> bgView_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::ImageView> headImageView_;
  std::shared_ptr<ui::Label> nicknameLabel_;
  std::shared_ptr<ui::Label> timeLabel_;
  std::shared_ptr<ui::Button> selectBtn_;
  bool editing_ = false;
  bool selected_ = false;
};
