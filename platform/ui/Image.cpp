#include "platform/ui/Image.h"

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <sstream>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Inventory.h"
#include "platform/ui/Premultiply.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SourceAssets.h"

namespace ui {

namespace {

struct AssetEntry {
  std::string file;
  Size size;
  double scale = 1;
  EdgeInsets caps;
};

struct AssetCatalog {
  std::filesystem::path dir;
  bool dirSet = false;
  bool loaded = false;
  std::map<std::string, AssetEntry> entries;
  std::map<std::string, ImagePtr> cache;
  // Asked for and not found, since the last takeMissingAssetNames().
  std::vector<std::string> missing;
  std::set<std::string> missingSeen;
};

ImagePtr noteMissing(AssetCatalog& c, const std::string& name) {
  if (!name.empty() && c.missingSeen.insert(name).second) c.missing.push_back(name);
  return nullptr;
}

AssetCatalog& catalog() {
  static AssetCatalog c;
  return c;
}

// The manifest: one asset a line, `#` starts a comment:
//   name  file  WIDTHxHEIGHT  scale  [top left bottom right]
// The size and cap insets are in points; the file (relative to the manifest)
// must hold size x scale pixels.
void loadManifest(AssetCatalog& c) {
  c.loaded = true;
  c.entries.clear();
  std::ifstream in(assetDirectory() / "manifest");
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream fields(line);
    std::string name, file, size;
    if (!(fields >> name)) continue;
    AssetEntry entry;
    char x = 0;
    std::istringstream sizeFields;
    if (fields >> file >> size >> entry.scale) {
      sizeFields.str(size);
      sizeFields >> entry.size.width >> x >> entry.size.height;
    }
    if (x != 'x' || entry.size.width <= 0 || entry.size.height <= 0 || entry.scale <= 0) {
      fnd::writeLog("assets: manifest line " + std::to_string(number) +
                    " is not `name file WxH scale [caps]`");
      continue;
    }
    EdgeInsets caps;
    if (fields >> caps.top >> caps.left >> caps.bottom >> caps.right) entry.caps = caps;
    entry.file = file;
    c.entries[name] = entry;
  }
}

// Straight alpha composited over black, as a JPEG of a transparent picture shows on the platform.
std::vector<std::uint8_t> rgbOverBlack(const Image& image) {
  const auto& rgba = image.rgba();
  std::vector<std::uint8_t> rgb(rgba.size() / 4 * 3);
  for (std::size_t i = 0, j = 0; i < rgba.size(); i += 4, j += 3) {
    const unsigned a = rgba[i + 3];
    for (int k = 0; k < 3; ++k)
      rgb[j + static_cast<std::size_t>(k)] =
          static_cast<std::uint8_t>((rgba[i + static_cast<std::size_t>(k)] * a + 127) / 255);
  }
  return rgb;
}

struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

void jpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

// Kept free of C++ objects with destructors, so the longjmp skips none.
bool compressJpeg(const std::uint8_t* rgb, int width, int height, int quality, unsigned char** out,
                  unsigned long* outSize) {
  jpeg_compress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = jpegFail;
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, out, outSize);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    auto row = const_cast<JSAMPROW>(rgb + static_cast<std::size_t>(info.next_scanline) *
                                              static_cast<std::size_t>(width) * 3);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

// The pixel size in a PNG file's header, without decoding it; nothing for
// another format or an unreadable file.
std::optional<std::pair<int, int>> pngSize(const std::filesystem::path& path) {
  unsigned char head[24];
  std::ifstream in(path, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return std::nullopt;
  if (std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) return std::nullopt;
  auto number = [&](int at) {
    return (std::uint32_t{head[at]} << 24) | (std::uint32_t{head[at + 1]} << 16) |
           (std::uint32_t{head[at + 2]} << 8) | std::uint32_t{head[at + 3]};
  };
  const std::uint32_t w = number(16), h = number(20);
  if (w == 0 || h == 0 || w > 16384 || h > 16384) return std::nullopt;
  return std::pair{static_cast<int>(w), static_cast<int>(h)};
}

}  // namespace

struct Image::Pixels {
  std::once_flag decoded;
  std::once_flag drawableDecoded;
  // An asset decoded on first use; empty for pixels given at once.
  std::filesystem::path file;
  std::string name;
  std::shared_ptr<const fnd::Image> bitmap;
  std::shared_ptr<const DrawablePixels> drawable;
};

namespace {

// A PNG file's pixels as premultiplied B, G, R, A words; null unless it
// decodes whole at the expected size.
std::shared_ptr<const Image::DrawablePixels> decodeDrawablePng(const std::filesystem::path& file, int width,
                                                               int height) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, file.c_str())) return nullptr;
  if (png.width != static_cast<png_uint_32>(width) || png.height != static_cast<png_uint_32>(height) ||
      std::uint64_t{png.width} * png.height > fnd::kMaxImagePixels) {
    png_image_free(&png);
    return nullptr;
  }
  png.format = PNG_FORMAT_BGRA;
  auto out = std::make_shared<Image::DrawablePixels>();
  out->width = width;
  out->height = height;
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // Not cleared first: the decoder writes every byte.
  out->words.reset(new (std::nothrow) std::uint8_t[count * 4]);
  if (!out->words || !png_image_finish_read(&png, nullptr, out->words.get(), 0, nullptr)) {
    png_image_free(&png);
    return nullptr;
  }
  bool opaque = true;
  std::uint8_t* p = out->words.get();
  for (std::size_t i = 0; i < count; ++i, p += 4) {
    const std::uint32_t a = p[3];
    if (a == 255) continue;
    opaque = false;
    p[0] = static_cast<std::uint8_t>(detail::premultiplied(p[0], a));
    p[1] = static_cast<std::uint8_t>(detail::premultiplied(p[1], a));
    p[2] = static_cast<std::uint8_t>(detail::premultiplied(p[2], a));
  }
  out->opaque = opaque;
  return out;
}

}  // namespace

const std::shared_ptr<const Image::DrawablePixels>& Image::drawablePixels() const {
  Pixels& p = *pixels_;
  if constexpr (std::endian::native == std::endian::little) {
    std::call_once(p.drawableDecoded, [&] {
      if (!p.file.empty()) p.drawable = decodeDrawablePng(p.file, pixelWidth_, pixelHeight_);
    });
  }
  return p.drawable;
}

const std::shared_ptr<const fnd::Image>& Image::bitmap() const {
  Pixels& p = *pixels_;
  std::call_once(p.decoded, [&] {
    if (p.file.empty()) return;
    auto decoded = fnd::decodeImageFile(p.file);
    if (!decoded || decoded->width != pixelWidth_ || decoded->height != pixelHeight_) {
      // Its header was sound, its pixels are not: it shows as nothing, at its size.
      fnd::writeLog("assets: " + p.name + " cannot be decoded");
      auto clear = std::make_shared<fnd::Image>();
      clear->width = pixelWidth_;
      clear->height = pixelHeight_;
      clear->rgba.assign(static_cast<std::size_t>(pixelWidth_) * static_cast<std::size_t>(pixelHeight_) * 4, 0);
      decoded = std::move(clear);
    }
    p.bitmap = std::move(decoded);
  });
  return p.bitmap;
}

ImagePtr Image::fromPixels(int pixelWidth, int pixelHeight, std::vector<std::uint8_t> rgba, double scale) {
  if (pixelWidth <= 0 || pixelHeight <= 0 ||
      rgba.size() != static_cast<std::size_t>(pixelWidth) * static_cast<std::size_t>(pixelHeight) * 4) {
    return nullptr;
  }
  auto bitmap = std::make_shared<fnd::Image>();
  bitmap->width = pixelWidth;
  bitmap->height = pixelHeight;
  bitmap->rgba = std::move(rgba);
  return fromBitmap(std::move(bitmap), scale);
}

ImagePtr Image::fromBitmap(std::shared_ptr<const fnd::Image> bitmap, double scale) {
  if (!bitmap || bitmap->width <= 0 || bitmap->height <= 0 || !(scale > 0) ||
      bitmap->rgba.size() !=
          static_cast<std::size_t>(bitmap->width) * static_cast<std::size_t>(bitmap->height) * 4) {
    return nullptr;
  }
  std::shared_ptr<Image> image(new Image);
  image->pixelWidth_ = bitmap->width;
  image->pixelHeight_ = bitmap->height;
  image->pixels_ = std::make_shared<Pixels>();
  image->pixels_->bitmap = std::move(bitmap);
  image->scale_ = scale;
  return image;
}

ImagePtr Image::fromFile(const std::filesystem::path& path, double scale) {
  return fromBitmap(fnd::decodeImageFile(path), scale);
}

ImagePtr Image::named(const std::string& name) {
  AssetCatalog& c = catalog();
  if (auto it = c.cache.find(name); it != c.cache.end()) return it->second;
  if (!c.loaded) loadManifest(c);
  auto entry = c.entries.find(name);
  if (entry == c.entries.end()) return noteMissing(c, name);
  const AssetEntry& e = entry->second;
  const std::filesystem::path file = assetDirectory() / e.file;
  ImagePtr image;
  if (const auto pixels = pngSize(file)) {
    // Decoded when first drawn: a screen often holds more than it shows
    // (the pages of a scroller) and the first frame waits for none of them.
    std::shared_ptr<Image> lazy(new Image);
    lazy->pixelWidth_ = pixels->first;
    lazy->pixelHeight_ = pixels->second;
    lazy->pixels_ = std::make_shared<Pixels>();
    lazy->pixels_->file = file;
    lazy->pixels_->name = name;
    lazy->scale_ = e.scale;
    image = std::move(lazy);
  } else {
    image = fromFile(file, e.scale);
  }
  if (image && (std::lround(e.size.width * e.scale) != image->pixelWidth() ||
                std::lround(e.size.height * e.scale) != image->pixelHeight())) {
    fnd::writeLog("assets: " + name + " has " + std::to_string(image->pixelWidth()) + "x" +
                  std::to_string(image->pixelHeight()) + " pixels, not its manifest size");
    image = nullptr;
  }
  if (!image) return noteMissing(c, name);
  image = image->withCapInsets(e.caps)->withName(name);
  c.cache[name] = image;
  return image;
}

std::vector<std::string> takeMissingAssetNames() {
  AssetCatalog& c = catalog();
  c.missingSeen.clear();
  return std::exchange(c.missing, {});
}

ImagePtr Image::withColor(const Color& color, Size size, double scale) {
  if (!(scale > 0)) scale = Screen::scale();
  const int w = std::max(1, static_cast<int>(std::lround(std::ceil(size.width) * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(std::ceil(size.height) * scale)));
  auto channel = [](double v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
  };
  const std::uint8_t px[4] = {channel(color.red), channel(color.green), channel(color.blue),
                              channel(color.alpha)};
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  for (std::size_t i = 0; i < rgba.size(); i += 4) std::memcpy(&rgba[i], px, 4);
  return fromPixels(w, h, std::move(rgba), scale);
}

Size Image::size() const {
  const Size stored{pixelWidth_ / scale_, pixelHeight_ / scale_};
  return quarterTurned(orientation_) ? Size{stored.height, stored.width} : stored;
}

std::shared_ptr<fnd::Image> orientBitmap(const fnd::Image& bitmap, ImageOrientation orientation) {
  const int w = bitmap.width, h = bitmap.height;
  auto out = std::make_shared<fnd::Image>();
  const bool turned = quarterTurned(orientation);
  out->width = turned ? h : w;
  out->height = turned ? w : h;
  out->rgba.resize(bitmap.rgba.size());
  for (int dy = 0; dy < out->height; ++dy) {
    for (int dx = 0; dx < out->width; ++dx) {
      // Where the shown pixel (dx, dy) is stored.
      int rx = dx, ry = dy;
      switch (orientation) {
        case ImageOrientation::Up:
          break;
        case ImageOrientation::Down:
          rx = w - 1 - dx, ry = h - 1 - dy;
          break;
        case ImageOrientation::UpMirrored:
          rx = w - 1 - dx;
          break;
        case ImageOrientation::DownMirrored:
          ry = h - 1 - dy;
          break;
        case ImageOrientation::Right:  // stored turned a quarter anticlockwise: shown turned back clockwise
          rx = dy, ry = h - 1 - dx;
          break;
        case ImageOrientation::Left:
          rx = w - 1 - dy, ry = dx;
          break;
        case ImageOrientation::RightMirrored:
          rx = w - 1 - dy, ry = h - 1 - dx;
          break;
        case ImageOrientation::LeftMirrored:
          rx = dy, ry = dx;
          break;
      }
      const auto from =
          (static_cast<std::size_t>(ry) * static_cast<std::size_t>(w) + static_cast<std::size_t>(rx)) * 4;
      const auto to = (static_cast<std::size_t>(dy) * static_cast<std::size_t>(out->width) +
                       static_cast<std::size_t>(dx)) *
                      4;
      std::memcpy(&out->rgba[to], &bitmap.rgba[from], 4);
    }
  }
  return out;
}

ImagePtr Image::upright() const {
  if (orientation_ == ImageOrientation::Up) return shared_from_this();
  auto copy = std::shared_ptr<Image>(new Image(*this));
  auto turned = orientBitmap(*bitmap(), orientation_);
  copy->pixelWidth_ = turned->width;
  copy->pixelHeight_ = turned->height;
  copy->pixels_ = std::make_shared<Pixels>();
  copy->pixels_->bitmap = std::move(turned);
  copy->orientation_ = ImageOrientation::Up;
  // Cap insets are in shown points already.
  return copy;
}

Color Image::pixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= pixelWidth_ || y >= pixelHeight_) return Color::clear();
  const std::size_t i =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(pixelWidth_) + static_cast<std::size_t>(x)) * 4;
  const auto& p = bitmap()->rgba;
  return {p[i] / 255.0, p[i + 1] / 255.0, p[i + 2] / 255.0, p[i + 3] / 255.0};
}

ImagePtr Image::withCapInsets(const EdgeInsets& insets) const {
  auto copy = std::shared_ptr<Image>(new Image(*this));
  copy->capInsets_ = {std::max(insets.top, 0.0), std::max(insets.left, 0.0), std::max(insets.bottom, 0.0),
                      std::max(insets.right, 0.0)};
  return copy;
}

ImagePtr Image::stretchable(double leftCapWidth, double topCapHeight) const {
  const Size s = size();
  EdgeInsets caps;
  if (leftCapWidth > 0) {
    caps.left = leftCapWidth;
    caps.right = std::max(s.width - leftCapWidth - 1, 0.0);
  }
  if (topCapHeight > 0) {
    caps.top = topCapHeight;
    caps.bottom = std::max(s.height - topCapHeight - 1, 0.0);
  }
  return withCapInsets(caps);
}

ImagePtr Image::withName(std::string name) const {
  auto copy = std::shared_ptr<Image>(new Image(*this));
  copy->name_ = std::move(name);
  return copy;
}

ImagePtr Image::withOrientation(ImageOrientation orientation) const {
  auto copy = std::shared_ptr<Image>(new Image(*this));
  copy->orientation_ = orientation;
  return copy;
}

ImagePtr Image::withScale(double scale) const {
  if (!(scale > 0)) return nullptr;
  auto copy = std::shared_ptr<Image>(new Image(*this));
  copy->scale_ = scale;
  return copy;
}

std::filesystem::path assetDirectory() {
  AssetCatalog& c = catalog();
  if (c.dirSet) return c.dir;
  if (const char* env = std::getenv("TQN_ASSETS_DIR"); env && *env) return env;
  // The source tree's assets/.
  return sourceAssetDirectory();
}

void setAssetDirectory(const std::filesystem::path& dir) {
  AssetCatalog& c = catalog();
  c.dir = dir;
  c.dirSet = !dir.empty();
  c.loaded = false;
  c.entries.clear();
  c.cache.clear();
}

std::vector<std::uint8_t> encodePngRows(const std::uint8_t* pixels, int width, int height, std::ptrdiff_t stride,
                                        bool bgra, PngEffort effort) {
  if (!pixels || width <= 0 || height <= 0 || stride < static_cast<std::ptrdiff_t>(width) * 4 || stride % 4 != 0) {
    return {};
  }
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(width);
  png.height = static_cast<png_uint_32>(height);
  png.format = bgra ? PNG_FORMAT_BGRA : PNG_FORMAT_RGBA;
  if (effort == PngEffort::Fast) png.flags |= PNG_IMAGE_FLAG_FAST;
  // Compressed once, into room for the largest result: asking for the size
  // first would compress the whole picture twice. The room is left
  // uninitialised, so only the pages the file fills are touched.
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png);
  const std::unique_ptr<std::uint8_t[]> room(new std::uint8_t[size]);
  // The simplified writer counts the stride in components (bytes here).
  if (!png_image_write_to_memory(&png, room.get(), &size, 0, pixels, static_cast<png_int_32>(stride), nullptr)) {
    return {};
  }
  return std::vector<std::uint8_t>(room.get(), room.get() + size);
}

std::vector<std::uint8_t> encodePng(const Image& image, PngEffort effort) {
  return encodePngRows(image.rgba().data(), image.pixelWidth(), image.pixelHeight(),
                       static_cast<std::ptrdiff_t>(image.pixelWidth()) * 4, false, effort);
}

std::vector<std::uint8_t> encodeJpeg(const Image& image, double quality) {
  const int q = static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 100));
  const std::vector<std::uint8_t> rgb = rgbOverBlack(image);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const bool ok =
      compressJpeg(rgb.data(), image.pixelWidth(), image.pixelHeight(), std::max(q, 1), &buffer, &size);
  std::vector<std::uint8_t> out;
  if (ok && buffer) out.assign(buffer, buffer + size);
  std::free(buffer);
  return out;
}

bool writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  if (bytes.empty()) return false;
  return fnd::writeFileAtomically(path, std::string(bytes.begin(), bytes.end()));
}

}  // namespace ui
