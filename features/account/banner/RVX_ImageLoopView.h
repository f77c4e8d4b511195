#pragma once

#include <memory>
#include <string>
#include <vector>

#include "features/account/banner/RVX_BannerModel.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

class RVX_ImageLoopView;

// Told of taps on the carousel and of the items coming into view.
class RVX_ImageLoopViewDelegate {
 public:
  virtual ~RVX_ImageLoopViewDelegate() = default;
  virtual void imageLoopViewDidClickedWithModel(RVX_ImageLoopView& view,
                                                const std::shared_ptr<RVX_BannerModel>& model) = 0;
  virtual void imageLoopViewHasShowWithBannerModel(RVX_ImageLoopView& view,
                                                   const std::shared_ptr<RVX_BannerModel>& model) = 0;
};

// The banner carousel as its owner uses it: a list of items, the current one
// in view, taps reported to the delegate, and the automatic turning switched
// on and off. This build shows the current item and keeps the timer's state;
// turning the pages by hand and by the timer comes with the carousel's own
// work. Main thread only.
class RVX_ImageLoopView : public ui::View {
  UI_CLASS(RVX_ImageLoopView, View)

 public:
  static constexpr double kTurnSeconds = 5;
  static constexpr const char* kPlaceholderImage = "banner_default";

  explicit RVX_ImageLoopView(const ui::Rect& frame);

  // An empty list only stops the timer: the items shown before stay.
  // Otherwise the list is shown from item 0, which is reported as shown.
  void setDataSource(RVX_BannerList list);
  const RVX_BannerList& dataSource() const { return dataSource_; }
  std::size_t currentIndex() const { return currentIndex_; }

  bool timerEnable() const { return timerEnable_; }
  void setTimerEnable(bool enable) { timerEnable_ = enable; }
  // Runs only when enabled and with at least two items.
  void timerStart();
  void timerStop();
  bool isTimerRunning() const { return timerRunning_; }

  std::shared_ptr<RVX_ImageLoopViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<RVX_ImageLoopViewDelegate> delegate) { delegate_ = std::move(delegate); }

  const std::shared_ptr<ui::ImageView>& centerView() const { return centerView_; }

  void layoutSubviews() override;

 private:
  void showCurrentItem();
  void imageViewTap();

  RVX_BannerList dataSource_;
  std::size_t currentIndex_ = 0;
  bool timerEnable_ = false;
  bool timerRunning_ = false;
  std::weak_ptr<RVX_ImageLoopViewDelegate> delegate_;
  std::shared_ptr<ui::ImageView> centerView_;
};
