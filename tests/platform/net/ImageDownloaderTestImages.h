#pragma once

#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <string>

// PNG pictures made on the spot for the image tests.
namespace testimages {

inline cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// A width x height PNG. With `noise`, pixels from a fixed pseudo-random
// sequence (they barely compress, for a body large enough to arrive in
// pieces); otherwise every pixel is the opaque colour `rgb` (0xRRGGBB).
inline std::string png(int width, int height, std::uint32_t rgb = 0x3366cc, bool noise = false) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_surface_flush(surface);
  unsigned char* pixels = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  std::uint32_t seed = 12345;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint32_t value = rgb;
      if (noise) {
        seed = seed * 1664525u + 1013904223u;
        value = seed >> 8;
      }
      value |= 0xff000000u;
      std::memcpy(pixels + y * stride + x * 4, &value, 4);
    }
  }
  cairo_surface_mark_dirty(surface);
  std::string bytes;
  cairo_surface_write_to_png_stream(surface, &appendBytes, &bytes);
  cairo_surface_destroy(surface);
  return bytes;
}

// A whole, valid PNG of one clear alpha channel: 16384 x 16384 pixels take
// some 260 KB, and a gigabyte once decoded to RGBA.
inline std::string bitmapPng(int width, int height) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A1, width, height);
  std::string bytes;
  cairo_surface_write_to_png_stream(surface, &appendBytes, &bytes);
  cairo_surface_destroy(surface);
  return bytes;
}

}  // namespace testimages
