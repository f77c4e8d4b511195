#include "app/utils/ImageExtension.h"

#include <cmath>

#include "platform/foundation/AppFolders.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextMeasurer.h"
#include "platform/ui/View.h"

namespace {

double screenScale() { return ui::Screen::scale(); }

ui::Rect whole(ui::Size size) { return {0, 0, size.width, size.height}; }

}  // namespace

namespace ImageExtension {

ui::ImagePtr roundImageWithSize(const ui::Image& image, ui::Size size, double borderWidth,
                                const ui::Color& borderColor) {
  const double w = size.width;
  const double b = borderWidth;
  ui::Canvas canvas(size, screenScale());
  canvas.fillEllipse({0, 0, w, w}, borderColor);
  canvas.save();
  canvas.clipEllipse({b, b, w - 2 * b, w - 2 * b});
  canvas.drawImage(image, {b, b, w - 2 * b, size.height - 2 * b});
  canvas.restore();
  return canvas.makeImage();
}

ui::ImagePtr roundImageWithSize(const ui::Image& image, ui::Size size) {
  const bool own = size.width == 0 && size.height == 0;
  const ui::Size canvasSize = own ? image.size() : size;
  ui::Canvas canvas(canvasSize, own ? image.scale() : screenScale());
  canvas.clipRoundedRect(whole(canvasSize), std::min(canvasSize.width, canvasSize.height) / 2);
  canvas.drawImage(image, whole(canvasSize));
  return canvas.makeImage();
}

ui::ImagePtr roundImage(const ui::Image& image) { return roundImageWithSize(image, ui::Size{0, 0}); }

ui::ImagePtr scalingToSize(const ui::Image& image, ui::Size size, bool withScale) {
  ui::Canvas canvas(size, withScale ? screenScale() : 1);
  canvas.drawImage(image, whole(size));
  return canvas.makeImage();
}

ui::ImagePtr resizableImageFitToSize(const ui::Image& image, ui::Size target) {
  const double iw = image.size().width;
  const double ih = image.size().height;
  if (iw <= 0 || ih <= 0 || target.width <= 0) return nullptr;
  const double r = target.height / target.width;
  double partWidth = iw;
  double partHeight = r * iw;
  if (r > ih / iw) {
    partWidth = ih / r;
    partHeight = ih;
  }
  // The part is cut in pixels and kept at scale 1.
  const double s = image.scale();
  const ui::Rect source{(iw - partWidth) / 2, (ih - partHeight) / 2, partWidth, partHeight};
  const ui::Size pixels{std::round(partWidth * s), std::round(partHeight * s)};
  ui::Canvas canvas(pixels, 1);
  canvas.drawImagePart(image, source, whole(pixels));
  return canvas.makeImage();
}

ui::ImagePtr resizedImageWithType(const ui::ImagePtr& image, int type) {
  if (!image || (type != 1 && type != 2)) return image;
  const double iw = image->size().width;
  const double ih = image->size().height;
  const ui::Size screen = ui::Screen::size();
  const double W = screen.width;
  const double H = screen.height;
  ui::Canvas canvas(screen, image->scale());
  if (type == 1) {
    canvas.drawImagePart(*image, {0, 0, iw, 64}, {0, 0, W, 64});
    canvas.drawImagePart(*image, {0, 64, iw, ih - 64}, {0, 64, W, H - 64});
  } else {
    const double bandHeight = W / iw * 28;
    canvas.drawImagePart(*image, {0, 0, iw, ih - 44}, {0, 0, W, H - 54});
    canvas.drawImagePart(*image, {0, ih - 44, iw, 28}, {0, H - 54, W, bandHeight});
    const double top = H - 54 + bandHeight;
    if (top < H) canvas.drawImagePart(*image, {0, 0, iw, 1 / image->scale()}, {0, top, W, H - top});
  }
  return canvas.makeImage();
}

ui::ImagePtr imageWithWaterMask(const ui::Image& image, const ui::Image& mark, ui::Size viewSize) {
  const ui::Size size = image.size();
  ui::Canvas canvas(size, screenScale());
  canvas.drawImage(image, whole(size));
  if (viewSize.width > 0 && viewSize.height > 0) {
    const double fx = size.width / viewSize.width;
    const double fy = size.height / viewSize.height;
    const double markWidth = fx * mark.size().width;
    const double markHeight = fy * mark.size().height;
    canvas.drawImage(mark, {size.width - 5 * fx - markWidth, size.height - 5 * fx - markHeight, markWidth, markHeight});
  }
  return canvas.makeImage();
}

ui::ImagePtr roundImageWithOriginalImage(const ui::Image& image, ui::Size size, double borderWidth,
                                         const ui::Color& borderColor) {
  return roundImageWithSize(image, size, borderWidth, borderColor);
}

ui::ImagePtr imageWithColor(const ui::Color& color) { return imageWithColor(color, {1, 1}); }

ui::ImagePtr imageWithColor(const ui::Color& color, ui::Size size) {
  const ui::Size rounded{std::ceil(size.width), std::ceil(size.height)};
  ui::Canvas canvas(rounded, screenScale());
  canvas.fillRect(whole(rounded), color);
  return canvas.makeImage();
}

ui::ImagePtr roundImageWithColor(const ui::Color& color, ui::Size size) {
  const ui::Size rounded{std::ceil(size.width), std::ceil(size.height)};
  ui::Canvas canvas(rounded, screenScale());
  canvas.fillEllipse(whole(rounded), color);
  return canvas.makeImage();
}

ui::ImagePtr imageWithBackgroundColor(const ui::Color& background, const ui::Color& textColor,
                                      const std::string& text, const ui::Font& font, const ui::Rect& rect,
                                      double cornerRadius) {
  ui::Canvas canvas(rect.size, screenScale());
  canvas.fillRoundedRect(rect, cornerRadius, background);
  ui::TextLayoutOptions options;
  options.font = font;
  options.color = textColor;
  options.lineBreakMode = ui::LineBreakMode::TruncateTail;
  const ui::TextLayout layout = ui::layoutText(text, options);
  const ui::Point origin{(rect.width() - layout.size.width) / 2, (rect.height() - layout.size.height) / 2};
  canvas.drawText(layout, origin, layout.size.width, ui::TextAlignment::Left);
  return canvas.makeImage();
}

ui::ImagePtr resizedImageWithName(const std::string& name) {
  auto image = ui::Image::named(name);
  if (!image) return nullptr;
  return image->stretchable(std::floor(image->size().width / 2), std::floor(image->size().height / 2));
}

ui::ImagePtr resizedImageWithName(const std::string& name, ui::Point location) {
  auto image = ui::Image::named(name);
  if (!image) return nullptr;
  const double w = image->size().width;
  const double h = image->size().height;
  return image->withCapInsets({location.y * h, location.x * w, h - location.y * h, w - location.x * w});
}

}  // namespace ImageExtension

std::optional<std::string> TqnImageUtil::saveImage(const ui::Image& image, const std::string& name) {
  // Only a plain name in the upload folder, never a path out of it: photos
  // are saved to be sent, and uploads come from that folder alone.
  if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) {
    return std::nullopt;
  }
  auto scaled = imageFitWidthWithImage(image.shared_from_this(), kUploadWidth);
  if (!scaled) return std::nullopt;
  const auto bytes = ui::encodeJpeg(*scaled, kJpegQuality);
  if (bytes.empty()) return std::nullopt;
  const auto path = fnd::AppFolders::upload() / name;
  if (!ui::writeFile(path, bytes)) return std::nullopt;
  return path.string();
}

std::optional<std::string> TqnImageUtil::saveHeadImage(const ui::Image& image, const std::string& name) {
  return saveImage(image, name);
}

ui::ImagePtr TqnImageUtil::thumbnailWithImageWithoutScale(const ui::ImagePtr& image) {
  return thumbnailWithImageWithoutScale(image, {75, 75});
}

ui::ImagePtr TqnImageUtil::imageFitWidthWithImage(const ui::ImagePtr& image, double width) {
  if (!image || image->size().width <= 0) return nullptr;
  const double height = std::floor(width * image->size().height / image->size().width);
  return thumbnailWithImageWithoutScale(image, {width, height});
}

ui::ImagePtr TqnImageUtil::thumbnailWithImageWithoutScale(const ui::ImagePtr& image, ui::Size size) {
  if (!image || size.width <= 0 || size.height <= 0) return nullptr;
  const double iw = image->size().width;
  const double ih = image->size().height;
  ui::Canvas canvas(size, 1);
  canvas.clear();
  ui::Rect dest;
  if (size.width / size.height > iw / ih) {
    const double w = size.height * iw / ih;
    dest = {(size.width - w) / 2, 0, w, size.height};
  } else {
    const double h = size.width * ih / iw;
    dest = {0, (size.height - h) / 2, size.width, h};
  }
  canvas.drawImage(*image, dest);
  return canvas.makeImage();
}

ui::ImagePtr TqnImageUtil::makeImageOrientation(const ui::ImagePtr& image) {
  if (!image || image->orientation() == ui::ImageOrientation::Up) return image;
  ui::Canvas canvas(image->size(), 1);
  canvas.drawImage(*image, whole(image->size()));
  return canvas.makeImage();
}

ui::ImagePtr TqnImageUtil::clipImage(const ui::Image& image) {
  ui::Canvas canvas(image.size(), screenScale());
  canvas.clipEllipse(whole(image.size()));
  canvas.drawImage(image, whole(image.size()));
  return canvas.makeImage();
}

ui::ImagePtr TqnImageUtil::screenshotFromView(const ui::View& view) {
  ui::Canvas canvas(view.bounds().size, screenScale());
  canvas.drawView(view);
  return canvas.makeImage();
}
