#pragma once

#include <memory>
#include <string>

#include "app/base/BaseTableViewCell.h"
#include "models/book/ZoneAnswers.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

// A row of the reading history: the cover, the book's name and the page last
// read. While editing, the row's content slides left by the width it has beyond the
// screen, so its check button comes into view at the right edge; the tick
// follows the row's selection. The table's own editing controls and
// selection colour never show. Main thread only.
class AnswerHistoryTableViewCell : public BaseTableViewCell {
  UI_CLASS(AnswerHistoryTableViewCell, BaseTableViewCell)

 public:
  static constexpr double kCellHeight = 92;
  static constexpr const char* kPageFormatBefore = "上次看到第";
  static constexpr const char* kPageFormatAfter = "页";

  AnswerHistoryTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

  static std::string cellIdentifier() { return "AnswerHistoryTableViewCell"; }
  static double cellHeight() { return kCellHeight; }

  const std::shared_ptr<ZoneSelfAnswer>& model() const { return model_; }
  void setModel(std::shared_ptr<ZoneSelfAnswer> model);

  void layoutSubviews() override;
  void setEditing(bool editing, bool animated) override;
  void setEditing(bool editing);
  void setSelected(bool selected, bool animated) override;
  void setSelected(bool selected);
  void setHighlighted(bool highlighted, bool animated) override;
  void setHighlighted(bool) {}
  bool isEditing() const { return editing_; }
  bool isSelected() const { return selected_; }

  const std::shared_ptr<ui::ImageView>& coverImageView() const { return coverImageView_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::Label>& pageLabel() const { return pageLabel_; }
  const std::shared_ptr<ui::Button>& selectBtn() const { return selectBtn_; }

 private:
  ui::Rect contentFrame() const;

  std::shared_ptr<ZoneSelfAnswer> model_;
  std::shared_ptr<ui::ImageView> coverImageView_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Label> pageLabel_;
  std::shared_ptr<ui::Button> selectBtn_;
  bool editing_ = false;
  bool selected_ = false;
};
