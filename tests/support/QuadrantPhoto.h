#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/Image.h"

// A photo of four coloured quadrants with a pixel-exact position code, for the
// crop routines: every pixel tells where it came from, so a cut and turn can be
// checked pixel by pixel against the source.
namespace quadrant {

enum Quadrant { kTopLeft, kTopRight, kBottomLeft, kBottomRight };

// Red, green, blue and yellow, top left to bottom right, as the photo is shown.
inline ui::Color colour(Quadrant q) {
  switch (q) {
    case kTopLeft:
      return ui::Color::rgb(1, 0, 0);
    case kTopRight:
      return ui::Color::rgb(0, 1, 0);
    case kBottomLeft:
      return ui::Color::rgb(0, 0, 1);
    case kBottomRight:
      return ui::Color::rgb(1, 1, 0);
  }
  return ui::Color::clear();
}


// w x h stored pixels at `scale`; the quadrants are those of the stored picture.
inline ui::ImagePtr photo(int w, int h, double scale = 1) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool right = x >= w / 2;
      const bool bottom = y >= h / 2;
      const Quadrant q = bottom ? (right ? kBottomRight : kBottomLeft) : (right ? kTopRight : kTopLeft);
      const ui::Color c = colour(q);
      auto* p = &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4];
      // Colours in the top bit of each channel; the position spread over the rest.
      p[0] = static_cast<std::uint8_t>((c.red > 0.5 ? 0x80 : 0) | (x & 0x7f));
      p[1] = static_cast<std::uint8_t>((c.green > 0.5 ? 0x80 : 0) | (y & 0x7f));
      p[2] = static_cast<std::uint8_t>((c.blue > 0.5 ? 0x80 : 0) | ((x >> 7) & 0x0f) | (((y >> 7) & 0x07) << 4));
      p[3] = 255;
    }
  }
  return ui::Image::fromPixels(w, h, std::move(rgba), scale);
}

// Which quadrant a pixel of a cut shows.
inline Quadrant of(const ui::Image& image, int x, int y) {
  const auto* p = &image.rgba()[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.pixelWidth()) +
                                 static_cast<std::size_t>(x)) *
                                4];
  const bool r = p[0] & 0x80, g = p[1] & 0x80;
  if (r && g) return kBottomRight;
  if (r) return kTopLeft;
  if (g) return kTopRight;
  return kBottomLeft;
}

// The stored position a pixel of a cut came from.
inline std::pair<int, int> origin(const ui::Image& image, int x, int y) {
  const auto* p = &image.rgba()[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.pixelWidth()) +
                                 static_cast<std::size_t>(x)) *
                                4];
  return {(p[0] & 0x7f) | ((p[2] & 0x0f) << 7), (p[1] & 0x7f) | (((p[2] >> 4) & 0x07) << 7)};
}

}  // namespace quadrant
