#pragma once

#include <memory>
#include <string>

#include "app/base/BaseTableViewCell.h"
#include "models/book/ZonePapers.h"
#include "platform/ui/ImageView.h"

// One page of a paper's detail: the downloaded page from the image cache's
// disk when it is there, else the thumbnail; a tap shows the full page full
// screen. Main thread only.
class PaperDetailTableViewCell : public BaseTableViewCell {
  UI_CLASS(PaperDetailTableViewCell, BaseTableViewCell)

 public:
  static constexpr double kCellHeight = 180;
  static constexpr const char* kPlaceholder = "zone_paper_default";

  PaperDetailTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

  // From the page's ratio at the screen's width less 20, plus 10; 180 for a
  // page without both sizes.
  static double cellHeightWithModel(const ZonePaperPath* page);
  static double cellHeight() { return kCellHeight; }
  static std::string cellIdentifier() { return "PaperDetailTableViewCell"; }
  // The full-size and thumbnail addresses of a page: the fixed roots and the
  // server's file name (encoded, so a name cannot change what is asked for).
  static std::string fullUrl(const ZonePaperPath& page);
  static std::string thumbUrl(const ZonePaperPath& page);
  // The picture the image cache's disk holds for the page, if any.
  static ui::ImagePtr downloadedImage(const ZonePaperPath& page);

  void layoutSubviews() override;
  const std::shared_ptr<ZonePaperPath>& model() const { return model_; }
  void setModel(std::shared_ptr<ZonePaperPath> model);
  void tapGesture();

  const std::string& imgUrl() const { return imgUrl_; }
  const std::shared_ptr<ui::ImageView>& paperImageView() const { return paperImageView_; }

 private:
  std::shared_ptr<ZonePaperPath> model_;
  std::string imgUrl_;
  std::shared_ptr<ui::ImageView> paperImageView_;
};
