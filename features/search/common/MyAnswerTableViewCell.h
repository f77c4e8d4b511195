#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/base/SlideEditTableViewCell.h"
#include "features/search/common/AnswerCardViews.h"
#include "models/book/ZoneAnswers.h"
#include "platform/ui/Label.h"

// The row of every list of answer sets (the user's answers and the search
// lists): a white card with the uploader's round head picture, nickname and
// date, and a grey book panel with the cover, the book's name (two lines at
// most) and a row of tags: subject (framed in its colour), grade, volume and,
// in the user's own list, "已下载" for an answer stored on the phone. In the
// user's list the row is as wide as its table, wider than the screen: in edit
// mode it slides left and brings its selection mark into view. Rows show no
// highlight when touched. Main thread only.
class MyAnswerTableViewCell : public SlideEditTableViewCell {
  UI_CLASS(MyAnswerTableViewCell, SlideEditTableViewCell)

 public:
  static constexpr double kCellHeight = 135;
  static constexpr const char* kDownloadText = "已下载";

  MyAnswerTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

  static double cellHeight() { return kCellHeight; }
  static std::string cellIdentifier() { return "MyAnswerTableViewCell"; }

  const std::shared_ptr<ZoneSelfAnswer>& model() const { return model_; }
  // An answer fills the row; null clears it (placeholders, empty texts, no tags).
  void setModel(std::shared_ptr<ZoneSelfAnswer> model);

  const std::shared_ptr<ui::View>& bgView() const { return card_.bgView; }
  const std::shared_ptr<ui::ImageView>& headImageView() const { return card_.headImageView; }
  const std::shared_ptr<ui::Label>& nicknameLabel() const { return card_.nicknameLabel; }
  const std::shared_ptr<ui::Label>& timeLabel() const { return card_.timeLabel; }
  const std::shared_ptr<ui::View>& bookView() const { return card_.bookView; }
  const std::shared_ptr<ui::ImageView>& coverImageView() const { return card_.coverImageView; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return card_.titleLabel; }
  const std::shared_ptr<ui::Label>& subjectLabel() const { return card_.subjectLabel; }
  const std::shared_ptr<ui::Label>& gradeLabel() const { return card_.gradeLabel; }
  const std::shared_ptr<ui::Label>& volumesLabel() const { return card_.volumesLabel; }
  const std::shared_ptr<ui::Label>& downloadLabel() const { return downloadLabel_; }

  void layoutSubviews() override;

 private:
  std::shared_ptr<ZoneSelfAnswer> model_;
  AnswerCardViews card_;
  std::shared_ptr<ui::Label> downloadLabel_;
};
