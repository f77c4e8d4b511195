#pragma once

#include <memory>
#include <string>

#include "app/base/BaseTableViewCell.h"
#include "framework/model/AQBaseModel.h"
#include "platform/ui/Label.h"

// The row of the recommended list and the search results: a composition's
// title, its tag line and the start of its text. Built in code, 110 high.
// For a Chinese composition it writes the cut title and the tag line back
// into the record: the detail shows them from there. Main thread only.
class CompositionCell : public BaseTableViewCell {
  UI_CLASS(CompositionCell, BaseTableViewCell)

 public:
  static constexpr double kCellHeight = 110;
  static constexpr const char* kIdentifier = "compositionCell";

  CompositionCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  static std::string cellIdentifier() { return kIdentifier; }

  // A TqnArticle or a TqnArticleEnglish; anything else clears the row.
  void setModel(QModelPtr model);
  const QModelPtr& model() const { return model_; }

  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::Label>& subTitleLabel() const { return subTitleLabel_; }
  const std::shared_ptr<ui::Label>& descLabel() const { return descLabel_; }

  // "三年级  |  日记  |  450字" and "初中  |  80词".
  static std::string chineseTags(std::int64_t grade, std::int64_t type, std::int64_t wordNum);
  static std::string englishTags(std::int64_t stage, std::int64_t wordNum);
  // The title before the first "_".
  static std::string cutTitle(const std::string& title);

 private:
  QModelPtr model_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Label> subTitleLabel_;
  std::shared_ptr<ui::Label> descLabel_;
};

// The row of the skill and material lists: the title and the start of the
// text without its markup, closed by a 5-point grey strip; 105 high.
class CompositionNewCell : public BaseTableViewCell {
  UI_CLASS(CompositionNewCell, BaseTableViewCell)

 public:
  static constexpr const char* kIdentifier = "cell";

  CompositionNewCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  static std::string cellIdentifier() { return kIdentifier; }
  static double cellHeight() { return 105; }

  // A TqnArticleSkill or a TqnArticleEnglish.
  void setModel(QModelPtr model);
  const QModelPtr& model() const { return model_; }

  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::Label>& subLabel() const { return subLabel_; }

 private:
  QModelPtr model_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Label> subLabel_;
};
