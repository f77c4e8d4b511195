// Pictures are drawn on several threads at once (images scaled, rounded or
// blurred away from the main one), and all of them share the canvas's kept
// surfaces and shrunk parts: filled, emptied and reused as pictures come and go.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"

namespace {

ui::ImagePtr plain(int w, int h, std::uint8_t red, std::uint8_t green) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4, 255);
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = red;
    rgba[i + 1] = green;
  }
  return ui::Image::fromPixels(w, h, std::move(rgba));
}

// Draws `image` whole and a quarter of it shrunk onto whole device pixels
// (the kept-part path), and tells whether both came out in its colour.
bool drawsRight(const ui::ImagePtr& image, std::uint8_t red, std::uint8_t green) {
  ui::Canvas canvas({40, 20}, 2);
  canvas.drawImage(*image, {{0, 0}, {20, 20}});
  canvas.drawImagePart(*image, {{0, 0}, {image->size().width / 2, image->size().height / 2}}, {{20, 0}, {10, 10}});
  for (const ui::Point at : {ui::Point{10, 10}, ui::Point{25, 5}}) {
    const ui::Color c = canvas.colorAt(at);
    if (std::abs(c.red * 255 - red) > 1 || std::abs(c.green * 255 - green) > 1) return false;
  }
  return true;
}

TEST(CanvasThreads, PicturesDrawnOnSeveralThreadsAtOnceAreEachDrawnRight) {
  // A few pictures every thread draws, and fresh ones that go right after
  // (a new picture may then come at the address of one that went); every
  // tenth a photo-sized one, so that the kept surfaces overflow and the least
  // recently drawn go while other threads draw theirs.
  const std::vector<ui::ImagePtr> shared = {plain(64, 64, 200, 10), plain(48, 32, 10, 200)};
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 100; ++i) {
        const auto red = static_cast<std::uint8_t>(t * 50 + 20), green = static_cast<std::uint8_t>(i);
        const int side = i % 10 == 0 ? 1024 : 32;
        if (!drawsRight(plain(side + i % 7, side, red, green), red, green)) ++wrong;
        if (!drawsRight(shared[i % 2], i % 2 ? 10 : 200, i % 2 ? 200 : 10)) ++wrong;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

// An asset prepared for drawing is decoded on the preparing thread while the
// first drawing may already be under way on this one, which then waits for it;
// a fresh asset folder each round gives pictures never decoded before.
TEST(CanvasThreads, AnAssetPreparedWhileItIsDrawnIsDrawnRight) {
  const auto dir = std::filesystem::temp_directory_path() / ("canvas-threads-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  ui::Canvas page({40, 40}, 2);
  page.fillRect({0, 20, 40, 20}, ui::Color::hex(0xC81E64));
  page.fillRect({0, 0, 20, 20}, ui::Color::hex(0xC81E64).withAlpha(0.5));
  ASSERT_TRUE(page.writePng(dir / "page.png"));
  std::ofstream(dir / "manifest") << "page  page.png  40x40  2\n";
  int wrong = 0;
  for (int round = 0; round < 40; ++round) {
    ui::setAssetDirectory(dir);
    const auto image = ui::Image::named("page");
    ASSERT_NE(image, nullptr);
    ui::prepareForDrawing(image);
    if (round % 2) std::this_thread::yield();
    ui::Canvas canvas({40, 40}, 2);
    canvas.drawImage(*image, {0, 0, 40, 40});
    const ui::Color solid = canvas.colorAt({30, 30}), half = canvas.colorAt({10, 10});
    if (std::abs(solid.red * 255 - 0xC8) > 1 || std::abs(solid.alpha * 255 - 255) > 1 ||
        std::abs(half.red * 255 - 0xC8) > 2 || std::abs(half.alpha * 255 - 128) > 1) {
      ++wrong;
    }
  }
  ui::setAssetDirectory({});
  std::filesystem::remove_all(dir);
  EXPECT_EQ(wrong, 0);
}

}  // namespace
