#pragma once

#include <optional>
#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

namespace ui {
class View;
}

// Derived images: round and bordered pictures, scaled, cropped and
// stretchable images, one-colour images, text badges, a watermark and the
// screenshot re-fit of the guide overlays. Each draws into an offscreen
// canvas; "at the screen scale" means pixels = points x the screen's scale.
// Main thread only.
namespace ImageExtension {

// A disc of the border colour with the image inside it, `borderWidth` in from the edge.
ui::ImagePtr roundImageWithSize(const ui::Image& image, ui::Size size, double borderWidth,
                                const ui::Color& borderColor);
// The image clipped to a rounded rectangle with corners of half the shorter
// side; the zero size keeps the image's own size and scale.
ui::ImagePtr roundImageWithSize(const ui::Image& image, ui::Size size);
ui::ImagePtr roundImage(const ui::Image& image);
// Stretched to `size`, at scale 1 or (withScale) the screen's.
ui::ImagePtr scalingToSize(const ui::Image& image, ui::Size size, bool withScale = false);
// The largest centred part with the target's aspect ratio, at scale 1.
ui::ImagePtr resizableImageFitToSize(const ui::Image& image, ui::Size target);
// A screenshot re-fitted to the screen: 1 with a 64-point top bar, 2 with a
// 44-point bottom bar; any other type gives the image itself.
ui::ImagePtr resizedImageWithType(const ui::ImagePtr& image, int type);
// `mark` in the bottom right corner, sized and spaced as it will look when
// the result is shown in a view of `viewSize`.
ui::ImagePtr imageWithWaterMask(const ui::Image& image, const ui::Image& mark, ui::Size viewSize);

ui::ImagePtr roundImageWithOriginalImage(const ui::Image& image, ui::Size size, double borderWidth,
                                         const ui::Color& borderColor);
ui::ImagePtr imageWithColor(const ui::Color& color);
ui::ImagePtr imageWithColor(const ui::Color& color, ui::Size size);
// Only the inscribed ellipse filled.
ui::ImagePtr roundImageWithColor(const ui::Color& color, ui::Size size);
// A rounded badge of `rect`'s size with the text centred on it.
ui::ImagePtr imageWithBackgroundColor(const ui::Color& background, const ui::Color& textColor,
                                      const std::string& text, const ui::Font& font, const ui::Rect& rect,
                                      double cornerRadius);
// The named asset, stretchable about its middle; null for an unknown name.
ui::ImagePtr resizedImageWithName(const std::string& name);
// The named asset with cap insets at the fractions (x, y) of its width and height.
ui::ImagePtr resizedImageWithName(const std::string& name, ui::Point location);

}  // namespace ImageExtension

// Photos prepared for upload: scaled to a width of 1024 and stored as JPEG in
// the upload folder (AppFolders::upload()); thumbnails, upright camera photos, oval pictures and
// screenshots of views. Main thread only.
class TqnImageUtil {
 public:
  static constexpr double kUploadWidth = 1024;
  static constexpr double kJpegQuality = 0.6;

  // The written file's path; none when the name is not a plain file name
  // ("/" or ".." in it) or the file could not be written. Written whole or not at all.
  static std::optional<std::string> saveImage(const ui::Image& image, const std::string& name);
  static std::optional<std::string> saveHeadImage(const ui::Image& image, const std::string& name);
  // 75 x 75.
  static ui::ImagePtr thumbnailWithImageWithoutScale(const ui::ImagePtr& image);
  // `width` wide, the height in proportion cut to a whole number.
  static ui::ImagePtr imageFitWidthWithImage(const ui::ImagePtr& image, double width);
  // As large as fits in `size` keeping the aspect ratio, centred on a
  // transparent canvas at scale 1; null for no image.
  static ui::ImagePtr thumbnailWithImageWithoutScale(const ui::ImagePtr& image, ui::Size size);
  // The image itself when upright, else redrawn upright at scale 1.
  static ui::ImagePtr makeImageOrientation(const ui::ImagePtr& image);
  // Clipped to the inscribed oval, at the screen scale.
  static ui::ImagePtr clipImage(const ui::Image& image);
  static ui::ImagePtr screenshotFromView(const ui::View& view);
};
