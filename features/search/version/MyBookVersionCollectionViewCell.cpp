/*
 * Draws one subject of the grid, with the logo filling the cell and the name along the bottom
 * edge. setModel fills the views, measures the name and asks for a layout; layoutSubviews then
 * centres the name, together with the set mark when that is visible. The logo arrives later
 * through a callback, which has to check that the cell still wants it.
 */
#include "features/search/version/MyBookVersionCollectionViewCell.h"

#include <string>

#include "app/base/BaseViewController.h"
#include "app/utils/ImageViewExtension.h"
#include "platform/foundation/ImageFile.h"
#include "platform/ui/Image.h"
#include "services/request/TqnServerConfig.h"
#include "services/state/TqnGlobalData.h"

MyBookVersionCollectionViewCell::MyBookVersionCollectionViewCell() {
  imageView_ = std::make_shared<ui::ImageView>();
  imageView_->setContentMode(ui::ContentMode::Center);
  titleLabel_ = std::make_shared<ui::Label>();
  titleLabel_->setFont(ui::Font::systemFont(15));
  titleLabel_->setTextColor(ui::Color::rgb(102 / 255.0, 102 / 255.0, 102 / 255.0));
  subLabel_ = std::make_shared<ui::Label>();
  subLabel_->setText(kSetText);
  subLabel_->setFont(ui::Font::systemFont(12));
  subLabel_->setTextColor(ui::Color::rgb(207 / 255.0, 207 / 255.0, 207 / 255.0));
  // The text is fixed, so it is measured once here; layoutSubviews reads the size from the frame.
  subLabel_->sizeToFit();
  subLabel_->setHidden(true);
  for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{imageView_, titleLabel_, subLabel_}) {
    contentView()->addSubview(v);
  }
}

void MyBookVersionCollectionViewCell::setModel(std::shared_ptr<MyBookVersionCellModel> model) {
  model_ = std::move(model);
  // Stands in for a null model, so that a reused cell loses its old name and mark and asks for no
  // logo.
  const MyBookVersionCellModel empty;
  const MyBookVersionCellModel& m = model_ ? *model_ : empty;
  subLabel_->setHidden(!m.seleted);
  const auto global = BaseViewController::globalData();
  std::optional<std::string> url;
  if (global && !m.image.empty()) url = global->serverConfig().urlSubjectLogo() + m.image;
  // The download may outlast the cell, so the callback holds the image view weakly. The static
  // cast back is sound because the pointer was made from an ImageView.
  std::weak_ptr<ui::View> weak = imageView_;
  ImageViewExtension::tqn_setImageWithUrl(
      *imageView_, url, nullptr,
      [weak, url](const ui::ImagePtr& image, const std::optional<net::ImageError>& error, net::ImageCacheType,
                  const std::string&) {
        auto view = std::static_pointer_cast<ui::ImageView>(weak.lock());
        // Cells are reused, so a late reply for an earlier subject must not replace the current
        // logo; the address now attached to the view is compared with the one requested.
        if (!view || !image || error || ImageViewExtension::url(*view) != url) return;
        // Re-encoded as JPEG at full quality and shown at scale 3.
        const auto jpeg = ui::encodeJpeg(*image, kLogoJpegQuality);
        const auto decoded = fnd::decodeImage(std::string(jpeg.begin(), jpeg.end()));
        view->setImage(decoded ? ui::Image::fromBitmap(decoded, kLogoScale) : nullptr);
      });
  titleLabel_->setText(m.title);
  titleLabel_->sizeToFit();
  setNeedsLayout();
}

void MyBookVersionCollectionViewCell::layoutSubviews() {
  ui::CollectionViewCell::layoutSubviews();
  const ui::Rect b = bounds();
  imageView_->setFrame(b);
  const ui::Size title = titleLabel_->frame().size;
  const ui::Size sub = subLabel_->frame().size;
  // Space left beside the text, split evenly on both sides. In a cell 120 wide with a name of 30
  // and a mark of 48, free is 120 - 30 - 50 = 40, so the name starts at 20 and the mark at 52,
  // ending at 100. With the mark hidden, free is 90 and the name starts at 45.
  double free = b.width() - title.width;
  if (!subLabel_->isHidden()) free -= sub.width + 2;
  titleLabel_->setFrame({free / 2, b.height() - title.height, title.width, title.height});
  subLabel_->setFrame({free / 2 + title.width + 2, b.height() - sub.height, sub.width, sub.height});
}
