#include "platform/ui/ImagePickerController.h"

#include <algorithm>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/foundation/Settings.h"
#include "platform/services/PhotoLibrary.h"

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

// The device's own pictures: the camera's picture file, the library's newest photo.
ImagePtr devicePicture(ImagePickerSourceType type) {
  if (type == ImagePickerSourceType::Camera) {
    auto& settings = fnd::Settings::shared();
    if (!settings.isDefined("camera.picture")) return nullptr;
    const std::string path = settings.value("camera.picture");
    auto bitmap = path.empty() ? nullptr : fnd::decodeImageFile(path);
    return bitmap ? Image::fromBitmap(bitmap) : nullptr;
  }
  ImagePtr found;
  svc::PhotoLibrary::shared().albums([&](bool success, std::vector<svc::Album> albums) {
    if (!success || albums.empty() || albums.front().photos.empty()) return;
    svc::PhotoLibrary::shared().image(albums.front().photos.back(), svc::kMaximumSize,
                                      [&](bool ok, std::shared_ptr<const fnd::Image> image) {
                                        if (ok && image) found = Image::fromBitmap(image);
                                      });
  });
  return found;
}

}  // namespace

void ImagePickerControllerDelegate::imagePickerControllerDidCancel(ImagePickerController& picker) {
  if (auto presenter = picker.presentingViewController()) presenter->dismissViewControllerAnimated(true);
}

void ImagePickerController::setSource(Source next) { source() = std::move(next); }

bool ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType type) {
  if (source().isAvailable) return source().isAvailable(type);
  return type != ImagePickerSourceType::Camera || devicePicture(type) != nullptr;
}

void ImagePickerController::viewDidLoad() {
  ViewController::viewDidLoad();
  const Rect bounds = view()->bounds();
  view()->setBackgroundColor(Color::black());
  imageView_ = std::make_shared<ImageView>(Rect{0, 64, bounds.width(), bounds.height() - 64 - 72});
  imageView_->setContentMode(ContentMode::ScaleAspectFit);
  view()->addSubview(imageView_);
  auto bar = std::make_shared<View>(Rect{0, bounds.height() - 72, bounds.width(), 72});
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
  picture_ = source().picture ? source().picture(sourceType_) : devicePicture(sourceType_);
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
  if (auto target = delegate()) {
    target->imagePickerControllerDidCancel(*this);
  } else if (auto presenter = presentingViewController()) {
    presenter->dismissViewControllerAnimated(true);
  }
}

}  // namespace ui
