#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/base/BaseTableViewCell.h"
#include "models/book/Books.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

// The series row of the series lists: the name with a red "系列" tag after
// it (under it when it does not fit), up to four covers of the series'
// books, the number of books and of followers. Main thread only.
class SuitBookCell : public BaseTableViewCell {
  UI_CLASS(SuitBookCell, BaseTableViewCell)

 public:
  static constexpr double kCellHeight = 140;
  static constexpr const char* kTagText = "系列";
  static constexpr double kTagWidth = 45;
  static constexpr double kTagHeight = 18;

  SuitBookCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

  static double cellHeight() { return kCellHeight; }
  static std::string cellIdentifier() { return "cell"; }

  // The cover file names of "cover_photo": split at "|", the first four.
  static std::vector<std::string> coverFiles(const std::string& coverPhoto);

  const std::shared_ptr<TqnSort>& model() const { return model_; }
  // Fills the row; a field the series lacks shows as empty (0 for counts),
  // and the cover views it has no picture for are cleared, so a reused row
  // never keeps another series' covers.
  void setModel(std::shared_ptr<TqnSort> model);

  const std::shared_ptr<ui::Label>& suitBookName() const { return suitBookName_; }
  const std::shared_ptr<ui::Label>& offsetNums() const { return offsetNums_; }
  const std::shared_ptr<ui::Label>& concernNums() const { return concernNums_; }
  const std::shared_ptr<ui::Label>& temLabel() const { return temLabel_; }
  const std::array<std::shared_ptr<ui::ImageView>, 4>& coverPhotos() const { return covers_; }

  void layoutSubviews() override;

 private:
  void placeTag();

  std::shared_ptr<TqnSort> model_;
  std::shared_ptr<ui::View> card_;
  std::shared_ptr<ui::Label> suitBookName_;
  std::shared_ptr<ui::Label> temLabel_;
  std::shared_ptr<ui::Label> offsetNums_;
  std::shared_ptr<ui::Label> concernNums_;
  std::shared_ptr<ui::Label> booksCaption_;
  std::shared_ptr<ui::Label> followersCaption_;
  std::array<std::shared_ptr<ui::ImageView>, 4> covers_;
};
