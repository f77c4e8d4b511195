/*
 * Turns one page of a paper into a table row that holds a single picture. setModel prefers the
 * picture on the image cache's disk and falls back to the thumbnail, while imgUrl_ keeps the
 * full-size address for a later tap. The disk lookup goes by the cache key of fullUrl, so a
 * download is found only if it was stored under that same address. cellHeightWithModel and
 * layoutSubviews share the margins of 20 and 10 and have to change together.
 */
#include "features/papers/PaperDetailTableViewCell.h"

#include <cmath>

#include "app/base/BaseViewController.h"
#include "app/models/ZoneReadingContext.h"
#include "app/utils/ImageViewExtension.h"
#include "app/views/PhotoBrowser.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "services/request/TqnServerConfig.h"
#include "services/state/TqnGlobalData.h"

namespace {

// Taking the getter as a member pointer lets both address builders share one null test: without
// global data the root is an empty string.
std::string rootOf(std::string (TqnServerConfig::*root)() const) {
  const auto global = BaseViewController::globalData();
  return global ? (global->serverConfig().*root)() : std::string();
}

}  // namespace

PaperDetailTableViewCell::PaperDetailTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : BaseTableViewCell(style, std::move(reuseIdentifier)) {
  const ui::Color grey = ui::Color::rgb(247 / 255.0, 247 / 255.0, 247 / 255.0);
  setBackgroundColor(grey);
  contentView()->setBackgroundColor(grey);
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  paperImageView_ = std::make_shared<ui::ImageView>();
  paperImageView_->setUserInteractionEnabled(true);
  paperImageView_->setClipsToBounds(true);
  std::weak_ptr<ui::View> weak = weak_from_this();
  paperImageView_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
    if (auto cell = std::static_pointer_cast<PaperDetailTableViewCell>(weak.lock())) cell->tapGesture();
  }));
  contentView()->addSubview(paperImageView_);
}

double PaperDetailTableViewCell::cellHeightWithModel(const ZonePaperPath* page) {
  // The tests for sizes above zero also keep the division valid. On a screen 375 wide, a 1000 x
  // 1414 page gives floor(355 * 1.414) = 501, plus 10 = 511; layoutSubviews takes the 10 off again
  // as the gap below the picture.
  if (page && page->hasImgHigh() && page->hasImgWidth() && page->getImgHigh() > 0 && page->getImgWidth() > 0) {
    return std::floor((ui::Screen::size().width - 20) * page->getImgHigh() / page->getImgWidth()) + 10;
  }
  return kCellHeight;
}

std::string PaperDetailTableViewCell::fullUrl(const ZonePaperPath& page) {
  return tqn_imageUrl(rootOf(&TqnServerConfig::urlZonePaper), page.hasPaperImg() ? page.getPaperImg() : "");
}

std::string PaperDetailTableViewCell::thumbUrl(const ZonePaperPath& page) {
  return tqn_imageUrl(rootOf(&TqnServerConfig::urlZonePaperThumb), page.hasPaperThumb() ? page.getPaperThumb() : "");
}

ui::ImagePtr PaperDetailTableViewCell::downloadedImage(const ZonePaperPath& page) {
  if (!page.hasPaperImg() || page.getPaperImg().empty()) return nullptr;
  auto& cache = ImageViewExtension::imageDownloader().cache();
  auto bitmap = cache.imageFromDisk(cache.cacheKeyForUrl(fullUrl(page)));
  return bitmap ? ui::Image::fromBitmap(std::move(bitmap)) : nullptr;
}

void PaperDetailTableViewCell::layoutSubviews() {
  BaseTableViewCell::layoutSubviews();
  const ui::Rect b = bounds();
  paperImageView_->setFrame({10, 0, b.width() - 20, b.height() - 10});
}

void PaperDetailTableViewCell::setModel(std::shared_ptr<ZonePaperPath> model) {
  model_ = std::move(model);
  if (!model_) {
    // With the address cleared, a tap on a reused row without a page does nothing.
    imgUrl_.clear();
    ImageViewExtension::tqn_setImageWithUrl(*paperImageView_, std::nullopt, kPlaceholder);
    return;
  }
  imgUrl_ = fullUrl(*model_);
  if (auto downloaded = downloadedImage(*model_)) {
    // A page downloaded with its paper shows without the network.
    ImageViewExtension::setUrl(*paperImageView_, imgUrl_);
    paperImageView_->setImage(downloaded);
    return;
  }
  ImageViewExtension::tqn_setImageWithUrl(*paperImageView_, thumbUrl(*model_), kPlaceholder);
}

void PaperDetailTableViewCell::tapGesture() {
  if (imgUrl_.empty()) return;
  // The picture on show serves as the placeholder, so the thumbnail stays visible while the full
  // page loads.
  ImageViewExtension::tqn_setImageWithUrl(*paperImageView_, imgUrl_, paperImageView_->image());
  PhotoBrowser::showImageFullScreen(paperImageView_);
}
