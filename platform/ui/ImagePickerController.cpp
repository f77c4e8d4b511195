#include "platform/ui/ImagePickerController.h"

#include <algorithm>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/foundation/Settings.h"

namespace ui {

namespace {

ImagePickerController::Source& source() {
  static ImagePickerController::Source current;
  return current;
}

// The centred square of the picture, as the platform's editor frames it by default.
ImagePtr centredSquare(const ImagePtr& image) {
  if (!image || !image->bitmap()) return image;
  const auto& bitmap = *image->bitmap();
  const int side = std::min(bitmap.width, bitmap.height);
  if (side <= 0 || (bitmap.width == side && bitmap.height == side)) return image;
  const int x0 = (bitmap.width - side) / 2;
  const int y0 = (bitmap.height - side) / 2;
  auto square = std::make_shared<fnd::Image>();
  square->width = side;
  square->height = side;
  square->rgba.resize(static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 4);
  for (int y = 0; y < side; ++y) {
    const auto* from = bitmap.rgba.data() + (static_cast<std::size_t>(y0 + y) * bitmap.width + x0) * 4;
    std::copy(from, from + static_cast<std::size_t>(side) * 4,
              square->rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * side * 4));
  }
  return Image::fromBitmap(square, image->scale());
}

// The camera's picture file.
ImagePtr cameraPicture() {
  auto& settings = fnd::Settings::shared();
  if (!settings.isDefined("camera.picture")) return nullptr;
  const std::string path = settings.value("camera.picture");
  auto bitmap = path.empty() ? nullptr : fnd::decodeImageFile(path);
  return bitmap ? Image::fromBitmap(bitmap) : nullptr;
}

// Every picture of the library, album after album, and the one to show first
// (the newest of the first album).
std::pair<std::vector<svc::PhotoAsset>, std::size_t> libraryPhotos() {
  std::vector<svc::PhotoAsset> assets;
  std::size_t first = 0;
  svc::PhotoLibrary::shared().albums([&](bool success, std::vector<svc::Album> albums) {
    if (!success) return;
    for (std::size_t i = 0; i < albums.size(); ++i) {
      if (i == 0 && !albums[i].photos.empty()) first = albums[i].photos.size() - 1;
      assets.insert(assets.end(), albums[i].photos.begin(), albums[i].photos.end());
    }
  });
  return {std::move(assets), first};
}

ImagePtr libraryPicture(const svc::PhotoAsset& asset) {
  ImagePtr found;
  svc::PhotoLibrary::shared().image(asset, svc::kMaximumSize, [&](bool ok, std::shared_ptr<const fnd::Image> image) {
    if (ok && image) found = Image::fromBitmap(image);
  });
  return found;
}

constexpr double kBarHeight = 72;
constexpr double kStripHeight = 80;
constexpr double kThumbSide = 64;

}  // namespace

void ImagePickerController::setSource(Source next) { source() = std::move(next); }

bool ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType type) {
  if (source().isAvailable) return source().isAvailable(type);
  return type != ImagePickerSourceType::Camera || cameraPicture() != nullptr;
}

void ImagePickerController::viewDidLoad() {
  ViewController::viewDidLoad();
  const Rect bounds = view()->bounds();
  view()->setBackgroundColor(Color::black());
  imageView_ = std::make_shared<ImageView>(Rect{0, 64, bounds.width(), bounds.height() - 64 - kBarHeight});
  imageView_->setContentMode(ContentMode::ScaleAspectFit);
  view()->addSubview(imageView_);
  auto bar = std::make_shared<View>(Rect{0, bounds.height() - kBarHeight, bounds.width(), kBarHeight});
  bar->setBackgroundColor(Color::gray(0.1));
  view()->addSubview(bar);
  std::weak_ptr<ViewController> weak = weak_from_this();
  auto me = [weak] { return std::static_pointer_cast<ImagePickerController>(weak.lock()); };
  auto cancelButton = std::make_shared<Button>(ButtonType::Custom, Rect{10, 16, 90, 40});
  cancelButton->setTitle(std::string(kCancelTitle));
  cancelButton->setTitleColor(Color::white());
  cancelButton->addTarget(
      [me](Control&) {
        if (auto self = me()) self->cancel();
      },
      ControlEvent::TouchUpInside);
  bar->addSubview(cancelButton);
  auto useButton = std::make_shared<Button>(ButtonType::Custom, Rect{bounds.width() - 100, 16, 90, 40});
  useButton->setTitle(std::string(kUseTitle));
  useButton->setTitleColor(Color::white());
  useButton->addTarget(
      [me](Control&) {
        if (auto self = me()) self->usePicture();
      },
      ControlEvent::TouchUpInside);
  bar->addSubview(useButton);
}

void ImagePickerController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  if (source().picture) {
    picture_ = source().picture(sourceType_);
  } else if (sourceType_ == ImagePickerSourceType::Camera) {
    picture_ = cameraPicture();
  } else {
    showLibrary();
    return;
  }
  if (imageView_) imageView_->setImage(picture_);
}

void ImagePickerController::showLibrary() {
  auto [assets, first] = libraryPhotos();
  assets_ = std::move(assets);
  if (strip_) strip_->removeFromSuperview();
  strip_ = nullptr;
  const Rect bounds = view()->bounds();
  if (!assets_.empty()) {
    imageView_->setFrame({0, 64, bounds.width(), bounds.height() - 64 - kBarHeight - kStripHeight});
    strip_ = std::make_shared<ScrollView>(
        Rect{0, bounds.height() - kBarHeight - kStripHeight, bounds.width(), kStripHeight});
    strip_->setShowsHorizontalScrollIndicator(false);
    const double gap = (kStripHeight - kThumbSide) / 2;
    std::weak_ptr<ViewController> weak = weak_from_this();
    for (std::size_t i = 0; i < assets_.size(); ++i) {
      auto thumb = std::make_shared<Button>(
          ButtonType::Custom, Rect{gap + static_cast<double>(i) * (kThumbSide + gap), gap, kThumbSide, kThumbSide});
      svc::PhotoLibrary::shared().thumbnail(
          assets_[i], {static_cast<int>(kThumbSide * 2), static_cast<int>(kThumbSide * 2)},
          [&](bool ok, std::shared_ptr<const fnd::Image> image) {
            if (ok && image) thumb->setImage(Image::fromBitmap(image, 2));
          });
      thumb->addTarget(
          [weak, i](Control&) {
            if (auto self = std::static_pointer_cast<ImagePickerController>(weak.lock())) self->choosePhoto(i);
          },
          ControlEvent::TouchUpInside);
      strip_->addSubview(thumb);
    }
    strip_->setContentSize({gap + static_cast<double>(assets_.size()) * (kThumbSide + gap), kStripHeight});
    view()->addSubview(strip_);
  } else {
    imageView_->setFrame({0, 64, bounds.width(), bounds.height() - 64 - kBarHeight});
  }
  picture_ = nullptr;
  if (assets_.empty()) {
    imageView_->setImage(nullptr);
  } else {
    choosePhoto(first);
  }
}

void ImagePickerController::choosePhoto(std::size_t index) {
  if (index >= assets_.size()) return;
  picture_ = libraryPicture(assets_[index]);
  if (imageView_) imageView_->setImage(picture_);
}

void ImagePickerController::usePicture() {
  if (!picture_) return;
  ImagePickerInfo info;
  info.originalImage = picture_;
  if (allowsEditing_) info.editedImage = centredSquare(picture_);
  if (auto target = delegate()) target->imagePickerControllerDidFinishPickingMediaWithInfo(*this, info);
}

void ImagePickerController::cancel() {
  if (auto presenter = presentingViewController()) presenter->dismissViewControllerAnimated(true);
}

}  // namespace ui
