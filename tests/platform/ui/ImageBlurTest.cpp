#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/ImageBlur.h"
#include "platform/ui/Image.h"

namespace image_blur_test {

// Left half black, right half white, opaque.
ui::ImagePtr halves(int w, int h, double scale = 1) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4, 255);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w / 2; ++x) {
      auto* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
      p[0] = p[1] = p[2] = 0;
    }
  }
  return ui::Image::fromPixels(w, h, std::move(rgba), scale);
}

const std::uint8_t* pixel(const ui::Image& image, int x, int y) {
  return &image.rgba()[(static_cast<std::size_t>(y) * image.pixelWidth() + x) * 4];
}

TEST(ImageBlur, SpreadsAnEdgeOverTheRadiusAndKeepsTheSize) {
  auto source = halves(80, 20, 2);
  auto blurred = ui::applyBlur(source, {5, ui::Color::clear(), 1});
  ASSERT_TRUE(blurred);
  EXPECT_EQ(blurred->pixelWidth(), 80);
  EXPECT_EQ(blurred->pixelHeight(), 20);
  EXPECT_DOUBLE_EQ(blurred->scale(), 2);
  // Far from the edge the halves stay; at the edge they meet half way.
  EXPECT_EQ(pixel(*blurred, 0, 10)[0], 0);
  EXPECT_EQ(pixel(*blurred, 79, 10)[0], 255);
  EXPECT_NEAR(pixel(*blurred, 40, 10)[0], 128, 16);
  EXPECT_GT(pixel(*blurred, 34, 10)[0], 0);  // 10 pixels at scale 2 reach that far
  EXPECT_EQ(pixel(*blurred, 40, 10)[3], 255);
  // The same picture and options: the same pixels.
  EXPECT_EQ(ui::applyBlur(source, {5, ui::Color::clear(), 1})->rgba(), blurred->rgba());
}

TEST(ImageBlur, TintAndSaturation) {
  std::vector<std::uint8_t> red(4 * 4 * 4);
  for (std::size_t i = 0; i < red.size(); i += 4) {
    red[i] = 200;
    red[i + 1] = 40;
    red[i + 2] = 40;
    red[i + 3] = 255;
  }
  auto image = ui::Image::fromPixels(4, 4, red);
  auto grey = ui::applyBlur(image, {0, ui::Color::clear(), 0});
  const auto* g = pixel(*grey, 1, 1);
  EXPECT_EQ(g[0], g[1]);
  EXPECT_EQ(g[1], g[2]);
  auto same = ui::applyBlur(image, {0, ui::Color::clear(), 1});
  EXPECT_EQ(same->rgba(), red);
  // The panel's tint at 0.9 over the picture.
  auto tinted = ui::applyBlur(image, {0, ui::Color::rgb(46 / 255.0, 49 / 255.0, 52 / 255.0, 0.9), 1});
  const auto* t = pixel(*tinted, 2, 2);
  EXPECT_NEAR(t[0], 46 * 0.9 + 200 * 0.1, 1);
  EXPECT_NEAR(t[2], 52 * 0.9 + 40 * 0.1, 1);
  EXPECT_EQ(t[3], 255);
  EXPECT_FALSE(ui::applyBlur(nullptr, {}));
}

}  // namespace image_blur_test
