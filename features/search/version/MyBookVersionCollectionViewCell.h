#pragma once

#include <memory>
#include <string>

#include "features/search/version/MyBookVersionCellModel.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

// A subject of the grid: its logo, its name and "(已设置)" beside the name
// once an edition is set. Main thread only.
class MyBookVersionCollectionViewCell : public ui::CollectionViewCell {
  UI_CLASS(MyBookVersionCollectionViewCell, CollectionViewCell)

 public:
  static constexpr double kItemHeight = 104;
  static constexpr const char* kSetText = "(已设置)";
  // Logos are drawn at three times their size in points.
  static constexpr double kLogoScale = 3;
  static constexpr double kLogoJpegQuality = 1.0;

  MyBookVersionCollectionViewCell();

  static std::string cellIdentifier() { return "MyBookVersionCollectionViewCell"; }
  static double itemHeight() { return kItemHeight; }

  const std::shared_ptr<MyBookVersionCellModel>& model() const { return model_; }
  void setModel(std::shared_ptr<MyBookVersionCellModel> model);

  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::Label>& subLabel() const { return subLabel_; }

  void layoutSubviews() override;

 private:
  std::shared_ptr<MyBookVersionCellModel> model_;
  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Label> subLabel_;
};
