#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/base/BaseTableViewCell.h"
#include "models/book/ZoneAnswers.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

class TqnServerConfig;

// The answer row of every search list: the uploader's head picture and
// nickname, the date, the cover, the book's name and whether the user has
// collected it. Fields the answer lacks show as empty. Main thread only.
class MyAnswerTableViewCell : public BaseTableViewCell {
  UI_CLASS(MyAnswerTableViewCell, BaseTableViewCell)

 public:
  static constexpr double kCellHeight = 135;
  static constexpr const char* kCollectedText = "已收藏";

  MyAnswerTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

  static double cellHeight() { return kCellHeight; }
  static std::string cellIdentifier() { return "MyAnswerTableViewCell"; }

  const std::shared_ptr<ZoneSelfAnswer>& model() const { return model_; }
  void setModel(std::shared_ptr<ZoneSelfAnswer> model);

  // The cover thumbnail's URL: none without "cover_photo_thumb"; the root
  // follows the answer type (the user's own covers, else the book photos).
  static std::optional<std::string> coverImageUrl(const ZoneSelfAnswer& answer, const TqnServerConfig& config);

  const std::shared_ptr<ui::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<ui::Label>& collectLabel() const { return collectLabel_; }

  void layoutSubviews() override;

 private:
  std::shared_ptr<ZoneSelfAnswer> model_;
  std::shared_ptr<ui::View> card_;
  std::shared_ptr<ui::ImageView> headView_;
  std::shared_ptr<ui::Label> nicknameLabel_;
  std::shared_ptr<ui::Label> dateLabel_;
  std::shared_ptr<ui::ImageView> coverView_;
  std::shared_ptr<ui::Label> nameLabel_;
  std::shared_ptr<ui::Label> collectLabel_;
};
