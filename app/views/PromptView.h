#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

// A one-time guide over a screen: a full-size picture, or several shown one
// per tap. The tap on the last one closes the guide and records in the
// settings archive that the guide of its type was seen. Main thread only.
class PromptView : public ui::View {
  UI_CLASS(PromptView, View)

 public:
  // The guides and the settings flag each one sets.
  enum Type : unsigned {
    SeriesSearch = 1,  // hasSeriesSearchGuide
    BookDetail = 2,    // hasBookDetailGuide
    Market = 3,        // hasMarketGuide
    Activity = 4,      // hasActivityGuide
    Answer = 5,        // hasAnswerGuide
    ZonePaper = 6,     // hasZonePaperGuide
    ZoneAnswer = 7,    // hasZoneAnswerGuide
    Composition = 8,   // hasCompositionGuide
  };

  explicit PromptView(const ui::Rect& frame = {});

  // Another number sets no flag.
  unsigned type() const { return type_; }
  void setType(unsigned type) { type_ = type; }
  // Asset names; shows the first. The pictures of the market and activity
  // guides are screenshots, re-fitted to this screen.
  const std::vector<std::string>& dataSource() const { return dataSource_; }
  void setDataSource(const std::vector<std::string>& names);
  // Which picture shows.
  long tapNums() const { return tapNums_; }
  std::shared_ptr<ui::ImageView> imageView() const { return imageView_.lock(); }

  // Covers the view (null: the key window).
  void showInView(const std::shared_ptr<ui::View>& view);
  // The next picture; after the last (or with none) the flag and away.
  void handleTap();
  ui::ImagePtr resizableImage(const ui::ImagePtr& image) const;

  void layoutSubviews() override;

 protected:
  void didMoveToSuperview() override;

 private:
  void showPicture(std::size_t index);

  unsigned type_ = 0;
  std::vector<std::string> dataSource_;
  std::weak_ptr<ui::ImageView> imageView_;
  long tapNums_ = 0;
};
