/*
 * Shows guide pictures over a host view and steps through them by tap, with a counter that starts
 * at 0 as the position. Giving the names shows the first picture. Each later tap swaps in the next
 * one or, on the last, marks the guide's type as seen in the application data and removes the
 * view. The type should be set before the names, because the first picture is fitted according to
 * it.
 */
#include "app/views/PromptView.h"

#include "app/base/BaseViewController.h"
#include "app/utils/ImageExtension.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Window.h"
#include "services/storage/TqnAppData.h"

namespace {

void setGuideSeen(TqnAppData& data, unsigned type) {
  switch (type) {
    case PromptView::SeriesSearch:
      data.setHasSeriesSearchGuide(true);
      break;
    case PromptView::BookDetail:
      data.setHasBookDetailGuide(true);
      break;
    case PromptView::Market:
      data.setHasMarketGuide(true);
      break;
    case PromptView::Activity:
      data.setHasActivityGuide(true);
      break;
    case PromptView::Answer:
      data.setHasAnswerGuide(true);
      break;
    case PromptView::ZonePaper:
      data.setHasZonePaperGuide(true);
      break;
    case PromptView::ZoneAnswer:
      data.setHasZoneAnswerGuide(true);
      break;
    case PromptView::Composition:
      data.setHasCompositionGuide(true);
      break;
    default:
      break;
  }
}

}  // namespace

PromptView::PromptView(const ui::Rect& frame) : View(frame) {
  auto picture = std::make_shared<ui::ImageView>();
  addSubview(picture);
  imageView_ = picture;
}

void PromptView::didMoveToSuperview() {
  // A view's recognisers need its shared owner, so the tap joins here.
  if (superview() && gestureRecognizers().empty()) {
    // The empty check keeps a second move to another superview from adding a second recogniser,
    // which would handle one tap twice. The handler takes the view from the recogniser, so it
    // needs no owning capture.
    addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([](ui::GestureRecognizer& recognizer) {
      if (auto guide = std::dynamic_pointer_cast<PromptView>(recognizer.view())) guide->handleTap();
    }));
  }
}

void PromptView::layoutSubviews() {
  ui::View::layoutSubviews();
  if (auto picture = imageView_.lock()) picture->setFrame(bounds());
}

void PromptView::showInView(const std::shared_ptr<ui::View>& view) {
  std::shared_ptr<ui::View> host = view;
  if (!host) host = ui::Application::shared().keyWindow();
  if (!host) return;
  setFrame(host->bounds());
  host->addSubview(shared_from_this());
}

void PromptView::setDataSource(const std::vector<std::string>& names) {
  dataSource_ = names;
  showPicture(0);
}

void PromptView::showPicture(std::size_t index) {
  auto picture = imageView_.lock();
  if (!picture) return;
  // An index past the end, as with an empty list, clears the picture.
  picture->setImage(index < dataSource_.size() ? resizableImage(ui::Image::named(dataSource_[index]))
                                               : nullptr);
}

void PromptView::handleTap() {
  // With no pictures the first tap closes it, so it can never stay stuck on screen.
  if (tapNums_ + 1 >= static_cast<long>(dataSource_.size())) {
    // With 3 pictures the taps at counter 0 and 1 advance, and the tap at 2 gives 2 + 1 >= 3 and
    // closes.
    if (auto data = BaseViewController::appData()) setGuideSeen(*data, type_);
    // Removal may drop the last other owner, so this reference keeps the object alive until the
    // method returns.
    auto keep = shared_from_this();
    removeFromSuperview();
    return;
  }
  ++tapNums_;
  showPicture(static_cast<std::size_t>(tapNums_));
}

ui::ImagePtr PromptView::resizableImage(const ui::ImagePtr& image) const {
  if (image && (type_ == Market || type_ == Activity)) return ImageExtension::resizedImageWithType(image, 1);
  return image;
}
