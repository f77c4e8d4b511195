#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/services/PhotoLibrary.h"
#include "platform/ui/Image.h"
#include "platform/ui/ViewController.h"

namespace ui {

class ImagePickerController;

enum class ImagePickerSourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };

// What a pick hands over: the picture as taken and, when editing is on, the
// picture as the user framed it (the centred square).
struct ImagePickerInfo {
  ImagePtr originalImage;
  ImagePtr editedImage;
};

// Held weakly. A cancel closes the picker and tells nobody.
class ImagePickerControllerDelegate {
 public:
  virtual ~ImagePickerControllerDelegate() = default;
  virtual void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController& picker,
                                                                  const ImagePickerInfo& info) = 0;
};

// The system's photo picker in its simplest form: a page that shows the
// picture its source offers with "取消" and "使用照片". The camera source
// offers the camera's shot; the library sources offer the photo library's
// pictures as a strip of thumbnails (album after album, the camera roll
// first), the newest of the first album chosen, a tap choosing another.
// A test may set a source that offers one picture in place of either.
// Main thread only.
class ImagePickerController : public ViewController {
  UI_CLASS(ImagePickerController, ViewController)

 public:
  static constexpr const char* kUseTitle = "使用照片";
  static constexpr const char* kCancelTitle = "取消";

  // The picture of a source; null when it has none. Availability says
  // whether the device has the source at all.
  struct Source {
    std::function<bool(ImagePickerSourceType)> isAvailable;
    std::function<ImagePtr(ImagePickerSourceType)> picture;
  };
  static void setSource(Source source);
  static bool isSourceTypeAvailable(ImagePickerSourceType type);

  ImagePickerSourceType sourceType() const { return sourceType_; }
  void setSourceType(ImagePickerSourceType type) { sourceType_ = type; }
  bool allowsEditing() const { return allowsEditing_; }
  void setAllowsEditing(bool allows) { allowsEditing_ = allows; }
  std::shared_ptr<ImagePickerControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<ImagePickerControllerDelegate>& delegate) { delegate_ = delegate; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // What the two buttons do.
  void usePicture();
  void cancel();
  // The picture shown (null before the view appears or without one).
  const ImagePtr& picture() const { return picture_; }
  // The library's pictures the strip offers, and choosing one of them.
  std::size_t libraryPhotoCount() const { return assets_.size(); }
  void choosePhoto(std::size_t index);

 private:
  ImagePickerSourceType sourceType_ = ImagePickerSourceType::PhotoLibrary;
  bool allowsEditing_ = false;
  std::weak_ptr<ImagePickerControllerDelegate> delegate_;
  void showLibrary();

  ImagePtr picture_;
  std::shared_ptr<class ImageView> imageView_;
  std::shared_ptr<class ScrollView> strip_;
  std::vector<svc::PhotoAsset> assets_;
};

}  // namespace ui
