#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// A row of the translation history: a clock icon, the query, the phonetic
// line under it when there is one, and a delete button. Main thread only.
class TranslateHistoryCell : public ui::TableViewCell {
  UI_CLASS(TranslateHistoryCell, TableViewCell)

 public:
  static constexpr double kCellHeight = 50;
  static double cellHeight() { return kCellHeight; }

  TranslateHistoryCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

  // Shows the entry at that place of the stored history.
  void setIndex(long index);
  long index() const { return index_; }
  void setDeleteHistory(std::function<void(TranslateHistoryCell&)> callback) { deleteHistory_ = std::move(callback); }
  void deleteBtnDidClicked();

  const std::shared_ptr<ui::Label>& nameLable() const { return nameLable_; }
  const std::shared_ptr<ui::Label>& subTitleLable() const { return subTitleLable_; }
  const std::shared_ptr<ui::Button>& deleteButton() const { return deleteButton_; }

 private:
  long index_ = -1;
  std::function<void(TranslateHistoryCell&)> deleteHistory_;
  std::shared_ptr<ui::ImageView> icon_;
  std::shared_ptr<ui::Label> nameLable_;
  std::shared_ptr<ui::Label> subTitleLable_;
  std::shared_ptr<ui::Button> deleteButton_;
};
