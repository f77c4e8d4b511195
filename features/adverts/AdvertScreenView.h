#pragma once

#include <functional>
#include <memory>
#include <string>

#include "features/adverts/TqnAdvertModel.h"
#include "platform/foundation/MainQueue.h"
#include "platform/services/AdvertNetworks.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

// The advert a splash shows: one of the own server, of iFlytek or of Youdao.
struct ScreenAdvert {
  std::shared_ptr<TqnAdvertModel> own;
  svc::AdvertDataPtr ifly;
  svc::YoudaoNativeAdPtr youdao;
  bool empty() const { return !own && !ifly && !youdao; }
};

// The splash view: the whole picture with the source's logo and a skip
// button that counts down from 3 seconds once the picture has loaded; at the
// end of the count, or on the skip button, it asks to close (dismissBlock).
// The countdown runs on the main queue's clock. The Youdao network renders
// its splash into a view of this class too; placed in the network's own
// view, that one starts counting by itself. Main thread only.
class AdvertScreenView : public ui::View, public svc::YoudaoAdRendering {
  UI_CLASS(AdvertScreenView, View)

 public:
  static constexpr const char* kSkipImage = "advert_dismiss_btn";
  static constexpr const char* kSecondsFormat = "秒";
  static constexpr int kSeconds = 3;

  AdvertScreenView();
  explicit AdvertScreenView(const ui::Rect& frame);
  ~AdvertScreenView() override;

  void setModel(ScreenAdvert advert);
  const ScreenAdvert& model() const { return model_; }

  void dissmissBtnAction();
  void scheduledGCDTimer();
  void showSkipBtnTitleTime(int seconds);
  void cancleGCDTimer();

  void didMoveToSuperview() override;
  void layoutSubviews() override;

  const std::shared_ptr<ui::ImageView>& mainImageView() const { return mainImageView_; }
  const std::shared_ptr<ui::Button>& skipBtn() const { return skipBtn_; }
  const std::shared_ptr<ui::ImageView>& logoImageView() const { return logoImageView_; }
  bool counting() const { return timer_.active(); }
  int currentIndex() const { return currentIndex_; }
  void setDismissBlock(std::function<void()> block) { dismissBlock_ = std::move(block); }

  // svc::YoudaoAdRendering: the main picture.
  void setPropertyText(const std::string&, const std::string&) override {}
  void setPropertyImageUrl(const std::string& property, const std::string& url) override;

 private:
  void build();
  void placeLogo(const char* name);

  ScreenAdvert model_;
  std::shared_ptr<ui::ImageView> mainImageView_;
  std::shared_ptr<ui::Button> skipBtn_;
  std::shared_ptr<ui::ImageView> logoImageView_;
  fnd::TimerHandle timer_;
  int currentIndex_ = kSeconds;
  std::function<void()> dismissBlock_;
};
