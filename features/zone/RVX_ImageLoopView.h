#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "features/zone/RVX_BannerModel.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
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

// The endless banner carousel: three picture views side by side in a paging
// scroll view (previous, current, next) whatever the number of items; a turn
// swaps their contents and puts the offset back on the centre. It turns by
// hand and, while enabled and its screen is on top of the selected tab, every
// 5 seconds; it stops when the application resigns active and starts again
// when it becomes active. An advert item carries the advert mark. Main thread only.
class RVX_ImageLoopView : public ui::View {
  UI_CLASS(RVX_ImageLoopView, View)

 public:
  static constexpr double kTurnSeconds = 5;
  static constexpr const char* kPlaceholderImage = "banner_default";
  static constexpr double kPageControlHeight = 25;

  explicit RVX_ImageLoopView(const ui::Rect& frame);
  ~RVX_ImageLoopView() override;

  // An empty list only stops the timer: the items shown before stay.
  // Otherwise the list is shown from item 0, which is reported as shown.
  void setDataSource(RVX_BannerList list);
  const RVX_BannerList& dataSource() const { return dataSource_; }
  std::size_t currentIndex() const { return currentIndex_; }
  void setCurrentIndex(std::size_t index);

  bool timerEnable() const { return timerEnable_; }
  void setTimerEnable(bool enable) { timerEnable_ = enable; }
  void timerStart();
  void timerStop();
  bool isTimerRunning() const { return timer_.active(); }

  std::shared_ptr<RVX_ImageLoopViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<RVX_ImageLoopViewDelegate> delegate) { delegate_ = std::move(delegate); }

  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<ui::ImageView>& leftView() const { return leftView_; }
  const std::shared_ptr<ui::ImageView>& centerView() const { return centerView_; }
  const std::shared_ptr<ui::ImageView>& rightView() const { return rightView_; }
  const std::shared_ptr<ui::PageControl>& pageControl() const { return pageControl_; }
  // The item each picture view shows (none for an empty view).
  std::shared_ptr<RVX_BannerModel> itemOf(const ui::ImageView& view) const;

  void layoutSubviews() override;

  // Scroll view events and the turns, as the scroll view and the timer call them.
  void scrollViewWillBeginDragging();
  void scrollViewDidEndDecelerating();
  void scrollViewDidEndScrollingAnimation();
  void setScrollViewContentOffset(ui::Point offset, bool animated);
  void reloadImage();
  void nextPage();

 private:
  class ScrollEvents;

  std::shared_ptr<ui::ImageView> createImageView();
  void updateImageView(ui::ImageView& view, const std::shared_ptr<RVX_BannerModel>& model);
  void showItems();
  void resetOffset();
  void imageViewTap();
  bool screenIsOnTop() const;

  RVX_BannerList dataSource_;
  std::size_t currentIndex_ = 0;
  bool timerEnable_ = false;
  fnd::TimerHandle timer_;
  std::weak_ptr<RVX_ImageLoopViewDelegate> delegate_;
  std::shared_ptr<ScrollEvents> events_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::ImageView> leftView_;
  std::shared_ptr<ui::ImageView> centerView_;
  std::shared_ptr<ui::ImageView> rightView_;
  std::shared_ptr<ui::PageControl> pageControl_;
  std::vector<std::pair<const ui::ImageView*, std::shared_ptr<RVX_BannerModel>>> shown_;
  std::vector<fnd::NotificationCenter::Token> observers_;
};
