#pragma once

#include <memory>
#include <string>

#include "app/base/SlideEditTableViewCell.h"
#include "models/book/ZoneAnswers.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

// A row of the reading history: the cover, the book's name and the page last
// read. While editing, the row's content slides left by the width it has beyond the
// screen, so its check button comes into view at the right edge; the tick
// follows the row's selection. The table's own editing controls and
// selection colour never show. Main thread only.
class AnswerHistoryTableViewCell : public SlideEditTableViewCell {
  UI_CLASS(AnswerHistoryTableViewCell, SlideEditTableViewCell)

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

  const std::shared_ptr<ui::ImageView>& coverImageView() const { return coverImageView_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::Label>& pageLabel() const { return pageLabel_; }

 private:
  std::shared_ptr<ZoneSelfAnswer> model_;
  std::shared_ptr<ui::ImageView> coverImageView_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Label> pageLabel_;
};
