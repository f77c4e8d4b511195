// The frosted panels' blur, a picture at a time: the campus part chooser's
// (radius 20 points, tint RGB(46, 49, 52) at 0.9, saturation 1.4) of a
// 640 x 1136 picture, and the school header's (radius 45) of a 600-pixel
// logo. The counter gives the milliseconds per image.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/ImageBlur.h"

namespace {

// A picture with something to blur: diagonal bands of colour.
ui::ImagePtr picture(int w, int h, double scale) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      auto* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
      const int band = ((x + y) / 24) % 4;
      p[0] = static_cast<std::uint8_t>(band * 60);
      p[1] = static_cast<std::uint8_t>(255 - band * 50);
      p[2] = static_cast<std::uint8_t>((x * 255) / w);
      p[3] = 255;
    }
  }
  return ui::Image::fromPixels(w, h, std::move(rgba), scale);
}

void run(benchmark::State& state, const ui::ImagePtr& image, const ui::BlurOptions& options) {
  for (auto _ : state) benchmark::DoNotOptimize(ui::applyBlur(image, options));
  state.counters["ms_per_image"] =
      benchmark::Counter(static_cast<double>(state.iterations()) / 1000.0,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ChooserPanelBlur(benchmark::State& state) {
  // 320 x 568 points at scale 2.
  run(state, picture(640, 1136, 2), {20, ui::Color::rgb(46 / 255.0, 49 / 255.0, 52 / 255.0, 0.9), 1.4});
}
BENCHMARK(BM_ChooserPanelBlur)->Unit(benchmark::kMillisecond);

void BM_SchoolHeaderBlur(benchmark::State& state) {
  run(state, picture(600, 600, 1), {45, ui::Color::rgb(0, 0, 0, 0.3), 1.8});
}
BENCHMARK(BM_SchoolHeaderBlur)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
