#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/ImageFile.h"
#include "platform/ui/Geometry.h"

namespace ui {

// How the pixels are turned for showing; camera photos come in turned.
// Same order as the platform's values.
enum class ImageOrientation { Up, Down, Left, Right, UpMirrored, DownMirrored, LeftMirrored, RightMirrored };

// Left and right (mirrored or not) show the stored width as the height.
inline bool quarterTurned(ImageOrientation o) {
  return o == ImageOrientation::Left || o == ImageOrientation::Right || o == ImageOrientation::LeftMirrored ||
         o == ImageOrientation::RightMirrored;
}

// An immutable bitmap with a size in points: pixels = points x scale.
// Cap insets (points) mark the corners that stay unscaled when the image is
// drawn larger; only the middle stretches. Copies made by the "with" calls
// share the pixels.
class Image : public std::enable_shared_from_this<Image> {
 public:
  // `rgba` holds pixelWidth * pixelHeight * 4 bytes, straight (not premultiplied) alpha.
  // Null when the sizes do not match the bytes or the scale is not positive.
  static std::shared_ptr<const Image> fromPixels(int pixelWidth, int pixelHeight,
                                                 std::vector<std::uint8_t> rgba, double scale = 1);
  static std::shared_ptr<const Image> fromBitmap(std::shared_ptr<const fnd::Image> bitmap, double scale = 1);
  // PNG or JPEG; null when unreadable.
  static std::shared_ptr<const Image> fromFile(const std::filesystem::path& path, double scale = 1);
  // An asset from the manifest (see Image.cpp for its format); null for an unknown name.
  // Images are cached by name, so the same name gives the same object.
  static std::shared_ptr<const Image> named(const std::string& name);
  // One colour over a size (each side rounded up to whole points) at `scale` (0: the screen's).
  static std::shared_ptr<const Image> withColor(const Color& color, Size size = {1, 1}, double scale = 0);

  // As shown: a quarter-turned orientation swaps the sides.
  Size size() const;
  double scale() const { return scale_; }
  // The stored pixels, before the orientation is applied. An asset's are
  // decoded when first asked for (any thread): its size is known before.
  int pixelWidth() const { return pixelWidth_; }
  int pixelHeight() const { return pixelHeight_; }
  const std::vector<std::uint8_t>& rgba() const { return bitmap()->rgba; }
  const std::shared_ptr<const fnd::Image>& bitmap() const;
  // The stored pixel at (x, y) from the top left; clear outside the image.
  Color pixelAt(int x, int y) const;

  // An asset's pixels as the canvas draws them: premultiplied 32-bit words
  // (B, G, R, A in memory), decoded straight from the file when first asked
  // for (any thread), without the straight-RGBA copy in between. Null for
  // pixels given at once and on a big-endian machine; the canvas converts
  // those from the bitmap.
  struct DrawablePixels {
    int width = 0;
    int height = 0;
    bool opaque = false;  // every pixel's alpha 255
    std::unique_ptr<std::uint8_t[]> words;  // width * height * 4 bytes
  };
  const std::shared_ptr<const DrawablePixels>& drawablePixels() const;

  const EdgeInsets& capInsets() const { return capInsets_; }
  bool isResizable() const { return capInsets_ != EdgeInsets{}; }
  // The asset name, empty for images not loaded by name (screens and tests look images up by it).
  const std::string& name() const { return name_; }
  ImageOrientation orientation() const { return orientation_; }

  // `resizableImageWithCapInsets:`.
  std::shared_ptr<const Image> withCapInsets(const EdgeInsets& insets) const;
  // `stretchableImageWithLeftCapWidth:topCapHeight:`: the cap on the other side
  // leaves one point to stretch.
  std::shared_ptr<const Image> stretchable(double leftCapWidth, double topCapHeight) const;
  std::shared_ptr<const Image> withName(std::string name) const;
  std::shared_ptr<const Image> withOrientation(ImageOrientation orientation) const;
  std::shared_ptr<const Image> withScale(double scale) const;
  // The pixels turned as the orientation says, with orientation Up (this image itself when already up).
  std::shared_ptr<const Image> upright() const;

 private:
  // The pixels, shared by the copies; an asset's file is decoded once.
  struct Pixels;

  Image() = default;

  std::shared_ptr<Pixels> pixels_;
  int pixelWidth_ = 0;
  int pixelHeight_ = 0;
  double scale_ = 1;
  EdgeInsets capInsets_;
  std::string name_;
  ImageOrientation orientation_ = ImageOrientation::Up;
};

using ImagePtr = std::shared_ptr<const Image>;

// The pixels of `bitmap` as shown in `orientation` (a copy, even for Up).
std::shared_ptr<fnd::Image> orientBitmap(const fnd::Image& bitmap, ImageOrientation orientation);

// The folder holding the manifest and the asset files. Unless set, the
// TQN_ASSETS_DIR environment variable, else the assets/ folder of the source tree.
std::filesystem::path assetDirectory();
// Setting it forgets the images cached by name.
void setAssetDirectory(const std::filesystem::path& dir);

// How hard a PNG encoder works at making the file small: `Fast` is for
// pictures read back at once and thrown away (a headless run's frames):
// unfiltered rows deflated lightly, about twice as quick and half again as
// large.
enum class PngEffort { Small, Fast };

// Encoders, for saving photos and screenshots. Empty on failure.
std::vector<std::uint8_t> encodePng(const Image& image, PngEffort effort = PngEffort::Small);
// Rows of 8-bit pixels `stride` bytes apart, in memory order B, G, R, A
// (`bgra`) or R, G, B, A, with straight alpha.
std::vector<std::uint8_t> encodePngRows(const std::uint8_t* pixels, int width, int height, std::ptrdiff_t stride,
                                        bool bgra, PngEffort effort = PngEffort::Small);
// `quality` in 0...1, as the platform takes it.
std::vector<std::uint8_t> encodeJpeg(const Image& image, double quality);
// Written whole or not at all (a temporary file renamed). False on failure.
bool writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace ui
