#pragma once

#include <memory>
#include <string>

#include "app/base/BaseViewController.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"

// What the zone tells the banner page it opens by class name
// (BannerViewController): the in-page picture's file name and the title.
class BannerPageScreen {
 public:
  virtual ~BannerPageScreen() = default;
  virtual void setImageUrl(std::string imageUrl) = 0;
  virtual const std::string& imageUrl() const = 0;
  virtual void setBannerTitle(std::string title) = 0;
  virtual const std::string& bannerTitle() const = 0;
};

// The large picture of a picture banner, as wide as the screen and at least
// as high as the space under the bar; a taller picture is moved by the finger
// within its edges, without momentum. Main thread only.
class BannerViewController : public BaseViewController, public BannerPageScreen {
  UI_CLASS(BannerViewController, BaseViewController)

 public:
  void setImageUrl(std::string imageUrl) override { imageUrl_ = std::move(imageUrl); }
  const std::string& imageUrl() const override { return imageUrl_; }
  void setBannerTitle(std::string title) override { bannerTitle_ = std::move(title); }
  const std::string& bannerTitle() const override { return bannerTitle_; }

  void viewDidLoad() override;
  void handlePanGesture(ui::PanGestureRecognizer& pan);

  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
  // A plain view that clips; its bounds' origin is the part in view.
  const std::shared_ptr<ui::View>& scrollView() const { return scrollView_; }

 private:
  std::string imageUrl_;
  std::string bannerTitle_;
  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<ui::View> scrollView_;
};

namespace BannerScreens {
inline constexpr const char* kBannerScreen = "BannerViewController";
// The banner page under its class name.
void registerScreen();
}  // namespace BannerScreens
