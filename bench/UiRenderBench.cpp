// Laying out and drawing one screen of 50 labels and images at 320 x 568 @2,
// against the 16.7 ms a frame has at 60 frames a second.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/foundation/MainQueue.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"

namespace {

// 25 rows, each a picture and a one-line label; half the pictures stretch a capped image.
std::shared_ptr<ui::Window> makeScreen() {
  auto window = std::make_shared<ui::Window>(ui::Rect{0, 0, 320, 568});
  window->setBackgroundColor(ui::Color::white());
  auto photo = ui::Canvas({40, 40}, 2).makeImage();
  auto capped = ui::Image::withColor(ui::Color::hex(0x37C18C), {20, 20}, 2)->withCapInsets({8, 8, 8, 8});
  for (int i = 0; i < 25; ++i) {
    const double y = 4 + i * 22.5;
    auto image = std::make_shared<ui::ImageView>(ui::Rect{8, y, 20, 20});
    image->setImage(i % 2 ? photo : capped);
    image->setContentMode(i % 2 ? ui::ContentMode::ScaleAspectFill : ui::ContentMode::ScaleToFill);
    image->setCornerRadius(4);
    image->setClipsToBounds(true);
    window->addSubview(image);
    auto label = std::make_shared<ui::Label>(ui::Rect{36, y, 276, 20});
    label->setFont(ui::Font::systemFont(14));
    label->setText("第 " + std::to_string(i + 1) + " 行：今天的作业已经批改完成，点击查看详细的讲解和答案");
    label->setTextColor(ui::Color::hex(0x333333));
    window->addSubview(label);
  }
  return window;
}

void report(benchmark::State& state) {
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["budget_ms"] = 16.7;
}

// A frame as the window shell draws it: laid out again and drawn into the one canvas it keeps.
void BM_FrameOf50Views(benchmark::State& state) {
  fnd::ScopedMainQueue main;
  auto window = makeScreen();
  ui::Canvas canvas(window->bounds().size, 2);
  for (auto _ : state) {
    window->setNeedsLayout();
    ui::Renderer::renderInto(*window, canvas);
    benchmark::ClobberMemory();
  }
  report(state);
}
BENCHMARK(BM_FrameOf50Views)->Unit(benchmark::kMillisecond);

// A screenshot: a fresh canvas each time and the pixels copied out as an image.
void BM_ScreenshotOf50Views(benchmark::State& state) {
  fnd::ScopedMainQueue main;
  auto window = makeScreen();
  for (auto _ : state) {
    window->setNeedsLayout();
    auto image = ui::Renderer::render(*window, 2);
    benchmark::DoNotOptimize(image);
  }
  report(state);
}
BENCHMARK(BM_ScreenshotOf50Views)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
