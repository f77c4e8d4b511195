#pragma once

#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

namespace ui {
class ViewController;
}

// The animated loading picture in a translucent box, laid over a screen's
// content (below its own navigation bar) while requests run. It catches
// touches, so the covered content cannot be used meanwhile.
//
// A screen shows one box at a time: `show` adds nothing while the controller
// records a loading view. `dismiss` takes this loading view off the screen and
// clears the controller's record, whichever loading view it was; so the box
// on screen goes with the `dismiss` of the loading view that added it.
class TqnLoadingView : public ui::View {
  UI_CLASS(TqnLoadingView, View)

 public:
  static constexpr double kBoxSize = 100;
  static constexpr int kFrameCount = 36;
  static constexpr double kFrameSeconds = 0.065;

  // Re-frames the controller's loading view after a size change and keeps it on top.
  static void needToUpdateWithViewController(const std::shared_ptr<ui::ViewController>& controller);
  // A new loading view over the controller; not yet shown.
  static std::shared_ptr<TqnLoadingView> loadingViewWithViewController(
      const std::shared_ptr<ui::ViewController>& controller);
  // Below a drawn navigation bar (64 points, 44 before system version 7) when
  // the screen's navigation bar is hidden; else the controller's view's bounds.
  static ui::Rect frameWithViewController(ui::ViewController& controller);
  // `tqn_loadingView`: the loading view shown over the controller, or null.
  static std::shared_ptr<TqnLoadingView> loadingViewOf(const ui::ViewController& controller);

  explicit TqnLoadingView(const ui::Rect& frame = {});

  void layoutSubviews() override;
  void startAnimating();
  void stopAnimating();
  void show();
  void dismiss();

  std::shared_ptr<ui::ViewController> viewController() const { return viewController_.lock(); }
  std::shared_ptr<ui::View> centerView() const { return centerView_.lock(); }
  std::shared_ptr<ui::ImageView> imageView() const { return imageView_.lock(); }

 protected:
  void didMoveToSuperview() override;

 private:
  void build();

  std::weak_ptr<ui::ViewController> viewController_;
  std::weak_ptr<ui::View> centerView_;
  std::weak_ptr<ui::ImageView> imageView_;
};
