// Cutting a whole 4032 x 3024 photo out and turning it a quarter (the crop
// screens' confirm), beside plain cairo turning the same bitmap by 90 degrees
// into a new surface in the same run. Ours copies pixels by quarter turns;
// cairo goes through its general transform path.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdint>
#include <numbers>
#include <vector>

#include "bench/PeerRatio.h"
#include "platform/ui/ImageCrop.h"

namespace {

constexpr int kWidth = 4032;
constexpr int kHeight = 3024;

std::vector<std::uint8_t> photoPixels() {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kWidth) * kHeight * 4);
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    const auto p = static_cast<std::uint32_t>(i / 4);
    rgba[i] = static_cast<std::uint8_t>(p);
    rgba[i + 1] = static_cast<std::uint8_t>(p >> 8);
    rgba[i + 2] = static_cast<std::uint8_t>(p >> 16);
    rgba[i + 3] = 255;
  }
  return rgba;
}

void BM_CropAndTurnQuarter(benchmark::State& state) {
  const auto photo = ui::Image::fromPixels(kWidth, kHeight, photoPixels(), 1);
  for (auto _ : state) {
    auto turned = ui::cropImage(*photo, {0, 0, kWidth, kHeight}, 90);
    benchmark::DoNotOptimize(turned);
  }
}
BENCHMARK(BM_CropAndTurnQuarter)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CairoRotateQuarter(benchmark::State& state) {
  // Cairo's own pixel format (premultiplied ARGB in native order); opaque, so the bytes carry over.
  auto pixels = photoPixels();
  cairo_surface_t* source = cairo_image_surface_create_for_data(pixels.data(), CAIRO_FORMAT_ARGB32, kWidth, kHeight,
                                                                kWidth * 4);
  for (auto _ : state) {
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kHeight, kWidth);
    cairo_t* cr = cairo_create(target);
    cairo_translate(cr, 0, kWidth);
    cairo_rotate(cr, -std::numbers::pi / 2);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(target);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(target));
    cairo_surface_destroy(target);
  }
  cairo_surface_destroy(source);
}
BENCHMARK(BM_CairoRotateQuarter)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  bench::comparePeer({"BM_CropAndTurnQuarter", "BM_CairoRotateQuarter", 1, 1.0,
                      "cut and turn a 4032x3024 photo vs cairo's quarter rotation"});
  return bench::runWithPeerRatios(argc, argv);
}
