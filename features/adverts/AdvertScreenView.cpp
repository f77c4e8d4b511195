/*
 * Fills its bounds with one splash advert and closes after a short count. setModel picks the
 * picture address and logo by source and starts the load; the load's completion starts the
 * countdown, whose ticks reveal and retitle the skip button and end in dissmissBtnAction, which a
 * tap and a blank picture reach too. Set the dismiss block before setModel, because a blank
 * picture calls it during that call. Load and timer hold the view weakly, so a shared_ptr must own
 * it or no count shows.
 */
#include "features/adverts/AdvertScreenView.h"

#include "app/base/BaseViewController.h"
#include "app/utils/ImageViewExtension.h"
#include "app/utils/StringExtension.h"
#include "app/rows/AdvertView.h"
#include "platform/ui/Screen.h"
#include "services/request/TqnServerConfig.h"
#include "services/state/TqnGlobalData.h"

namespace {

std::string secondsText(int seconds) { return std::to_string(seconds) + AdvertScreenView::kSecondsFormat; }

bool isBlank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

}  // namespace

AdvertScreenView::AdvertScreenView() { build(); }

AdvertScreenView::AdvertScreenView(const ui::Rect& frame) : ui::View(frame) { build(); }

AdvertScreenView::~AdvertScreenView() { timer_.cancel(); }

void AdvertScreenView::build() {
  mainImageView_ = std::make_shared<ui::ImageView>(bounds());
  mainImageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
  mainImageView_->setClipsToBounds(true);
  addSubview(mainImageView_);
  currentIndex_ = kSeconds;
  skipBtn_ = std::make_shared<ui::Button>(ui::ButtonType::Custom);
  skipBtn_->setTitleColor(ui::Color::white());
  skipBtn_->setBackgroundImage(ui::Image::named(kSkipImage));
  skipBtn_->titleLabel()->setFont(ui::Font::systemFont(14));
  skipBtn_->setTitle(secondsText(currentIndex_));
  // The button lives inside this view, so its action never outlives it.
  skipBtn_->addTarget([this](ui::Control&) { dissmissBtnAction(); }, ui::ControlEvent::TouchUpInside);
  // Stays hidden until the first tick, so the advert can't be skipped while its picture is still
  // loading.
  skipBtn_->setHidden(true);
  addSubview(skipBtn_);
  logoImageView_ = std::make_shared<ui::ImageView>();
  addSubview(logoImageView_);
  setClipsToBounds(true);
}

void AdvertScreenView::layoutSubviews() {
  ui::View::layoutSubviews();
  mainImageView_->setFrame(bounds());
  // 74 is the button's width of 60 plus a gap of 14: on a screen 375 wide it spans 301 to 361.
  skipBtn_->setFrame({ui::Screen::size().width - 74, 31, 60, 25});
  if (const auto& image = logoImageView_->image()) {
    const ui::Size s = image->size();
    logoImageView_->setFrame({bounds().width() - s.width - 5, bounds().height() - s.height - 5, s.width, s.height});
  }
}

void AdvertScreenView::placeLogo(const char* name) {
  const auto logo = ui::Image::named(name);
  logoImageView_->setImage(logo);
  // An image that isn't found counts as zero size and leaves an empty frame. A 40 by 20 logo in a
  // 320 by 480 view lands at 275, 455.
  const ui::Size s = logo ? logo->size() : ui::Size{};
  logoImageView_->setFrame({bounds().width() - s.width - 5, bounds().height() - s.height - 5, s.width, s.height});
}

void AdvertScreenView::setModel(ScreenAdvert advert) {
  model_ = std::move(advert);
  std::string picture;
  std::string url;
  if (model_.own) {
    picture = model_.own->imageBig;
    if (const auto global = BaseViewController::globalData()) {
      const auto& config = global->serverConfig();
      url = config.dealWithOriginHost(config.urlAdvertNative() + picture);
    }
    placeLogo(AdvertView::kAdvertLogo);
  } else if (model_.ifly) {
    picture = url = model_.ifly->property("image");
    placeLogo(AdvertView::kIflyLogo);
  } else {
    // A Youdao advert shows in the network's rendered view.
    return;
  }
  // Tests the advert's own value rather than url, which for an own advert is built from the
  // server's address as well and need not look blank.
  if (isBlank(picture)) {
    dissmissBtnAction();
    return;
  }
  const std::weak_ptr<ui::View> weak = weak_from_this();
  ImageViewExtension::tqn_setImageWithUrl(*mainImageView_, url, nullptr,
                                          [weak](const ui::ImagePtr&, const auto&, auto, const auto&) {
                                            // Counts also when the picture failed to load.
                                            if (auto self = std::static_pointer_cast<AdvertScreenView>(weak.lock()))
                                              self->scheduledGCDTimer();
                                          });
}

void AdvertScreenView::dissmissBtnAction() {
  cancleGCDTimer();
  if (dismissBlock_) {
    auto block = dismissBlock_;  // the block may let go of this view
    block();
  }
}

void AdvertScreenView::scheduledGCDTimer() {
  cancleGCDTimer();
  // Shared by the immediate call and the timer's copy of tick, so both lower one count. From 3 the
  // button shows 3, 2, 1 and 0 a second apart; the next tick, about four seconds after the start,
  // closes.
  auto counter = std::make_shared<int>(kSeconds);
  const std::weak_ptr<ui::View> weak = weak_from_this();
  auto tick = [weak, counter] {
    auto self = std::static_pointer_cast<AdvertScreenView>(weak.lock());
    if (!self) return;
    if (*counter < 0) {
      self->cancleGCDTimer();
      self->dissmissBtnAction();
      return;
    }
    self->showSkipBtnTitleTime(*counter);
    --*counter;
  };
  // Needs kSeconds to be 0 or more: with a negative start this call would close the view and the
  // timer would still be armed after it.
  tick();  // the first tick at once
  timer_ = fnd::MainQueue::main()->postRepeating(std::chrono::seconds(1), tick);
}

void AdvertScreenView::showSkipBtnTitleTime(int seconds) {
  currentIndex_ = seconds;
  skipBtn_->setHidden(false);
  skipBtn_->setTitle(secondsText(seconds));
}

void AdvertScreenView::cancleGCDTimer() {
  timer_.cancel();
  timer_ = {};
}

void AdvertScreenView::didMoveToSuperview() {
  ui::View::didMoveToSuperview();
  // A null or different parent fails the cast, so elsewhere the count waits for the picture load
  // in setModel.
  if (std::dynamic_pointer_cast<svc::YoudaoNativeAdView>(superview())) scheduledGCDTimer();
}

void AdvertScreenView::setPropertyImageUrl(const std::string& property, const std::string& url) {
  if (property.find("image") == std::string::npos) return;
  ImageViewExtension::tqn_setImageWithUrl(*mainImageView_, url.empty() ? std::nullopt : std::optional(url));
}
