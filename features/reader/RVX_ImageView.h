#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"

// One page of the reader: a zoomable scroll view (1 to 3 times, no zoom
// bounce) around the page image. The page area moves two of these along its
// content and gives each the page it is about to show. Main thread only.
class RVX_ImageView : public ui::ScrollView {
  UI_CLASS(RVX_ImageView, ScrollView)

 public:
  static constexpr const char* kPlaceholder = "common_book_default";
  static constexpr double kMaximumZoomScale = 3;

  explicit RVX_ImageView(const ui::Rect& frame = {});

  // A change of width (a turn) resets the zoom; an ordinary pass leaves it.
  void layoutSubviews() override;

  // The page's (unsigned) image URL; a new one is loaded through the signed
  // image road over the placeholder and resets the zoom.
  const std::optional<std::string>& model() const { return model_; }
  void setModel(const std::string& url);
  // Row = the page's index (section 0); none until a page was given.
  const std::optional<ui::IndexPath>& indexPath() const { return indexPath_; }
  void setIndexPath(const ui::IndexPath& indexPath);

  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }

 private:
  class Zoom;
  void resetZoom();

  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<Zoom> zoom_;
  std::optional<std::string> model_;
  std::optional<ui::IndexPath> indexPath_;
};
