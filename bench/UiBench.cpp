// One frame of a busy screen: 50 labels and 50 image views in a two-column
// list on a 320 x 568 window, laid out and drawn at scale 2 with the real
// text measurer (pango, Noto Sans CJK). The counters give frames per second,
// the milliseconds a frame takes and its share of the 16.7 ms frame budget
// (below 1 fits).
//
// The window benchmarks draw the whole window (status bar included) the way
// the shell does, into the canvas it keeps, beside a fresh canvas a frame as
// it used to: each reports the median and the 99th percentile of its frames
// (median_ms, p99_ms), and its repetitions' median and p99 of those.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/FrameTimes.h"
#include "bench/PeerRatio.h"
#include "platform/foundation/MainQueue.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"

namespace {

using bench::FrameTimes;

constexpr int kCells = 50;
constexpr double kFrameBudgetSeconds = 1.0 / 60;  // 16.7 ms

// Places its cells in two columns of 22-point rows: each an icon and a title.
class ListView : public ui::View {
 public:
  ListView() : ui::View(ui::Rect{0, 0, 320, 568}) {}

  // After make_shared: adding subviews needs the shared pointer.
  void build() {
    for (int i = 0; i < kCells; ++i) {
      const double shade = static_cast<double>(i) / kCells;
      auto icon = std::make_shared<ui::ImageView>(
          ui::Image::withColor(ui::Color::rgb(shade, 0.5, 1 - shade), {16, 16}));
      icon->setContentMode(ui::ContentMode::ScaleAspectFit);
      auto title = std::make_shared<ui::Label>();
      title->setFont(ui::Font::systemFont(12));
      title->setTextColor(ui::Color::gray(0.2));
      addSubview(icon);
      addSubview(title);
      icons.push_back(icon);
      titles.push_back(title);
    }
    setTexts(0);
  }

  void setTexts(int round) {
    for (int i = 0; i < kCells; ++i) {
      titles[static_cast<std::size_t>(i)]->setText("第" + std::to_string(round * kCells + i + 1) +
                                                   "条 同步练习答案");
    }
  }

  void layoutSubviews() override {
    const double columnWidth = bounds().width() / 2;
    for (int i = 0; i < kCells; ++i) {
      const double x = (i % 2) * columnWidth;
      const double y = 20 + (i / 2) * 22.0;
      const auto n = static_cast<std::size_t>(i);
      icons[n]->setFrame({x + 6, y + 3, 16, 16});
      titles[n]->setFrame({x + 28, y, columnWidth - 34, 22});
    }
  }

  std::vector<std::shared_ptr<ui::ImageView>> icons;
  std::vector<std::shared_ptr<ui::Label>> titles;
};

// From the wall time of the timed loop: frames per second, milliseconds a
// frame, and the share of the frame budget a frame takes.
class FrameClock {
 public:
  FrameClock() : start_(std::chrono::steady_clock::now()) {}
  void report(benchmark::State& state) const {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const double frame =
        seconds / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["fps"] = 1 / frame;
    state.counters["frame_ms"] = frame * 1000;
    state.counters["budget_used"] = frame / kFrameBudgetSeconds;
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

struct Scene {
  fnd::ScopedMainQueue main;
  std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Rect{0, 0, 320, 568});
  std::shared_ptr<ListView> list = std::make_shared<ListView>();
  Scene() {
    window->setBackgroundColor(ui::Color::white());
    list->build();
    window->addSubview(list);
    ui::Renderer::render(*window, 2);  // fonts and glyph caches warm
  }
};

// One frame into a canvas kept from frame to frame: layout, then the tree
// drawn over a cleared canvas, as a window that repaints itself does.
void drawFrame(Scene& scene, ui::Canvas& canvas) {
  scene.window->layoutIfNeeded();
  canvas.clear(ui::Color::white());
  ui::Renderer::draw(*scene.window, canvas);
}

// The same screen again: layout runs, the texts are the ones measured before.
void BM_LayoutAndDrawScreen(benchmark::State& state) {
  Scene scene;
  ui::Canvas canvas({320, 568}, 2);
  FrameClock clock;
  for (auto _ : state) {
    scene.list->setNeedsLayout();
    drawFrame(scene, canvas);
    benchmark::ClobberMemory();
  }
  clock.report(state);
}
BENCHMARK(BM_LayoutAndDrawScreen)->Unit(benchmark::kMillisecond);

// Every frame shows new texts, as a list does while it scrolls through rows.
void BM_LayoutAndDrawScreenNewTexts(benchmark::State& state) {
  Scene scene;
  ui::Canvas canvas({320, 568}, 2);
  int round = 0;
  FrameClock clock;
  for (auto _ : state) {
    scene.list->setTexts(++round);
    scene.list->setNeedsLayout();
    drawFrame(scene, canvas);
    benchmark::ClobberMemory();
  }
  clock.report(state);
}
BENCHMARK(BM_LayoutAndDrawScreenNewTexts)->Unit(benchmark::kMillisecond);

// Through Renderer::render, as the window shell and screenshots do: a fresh
// canvas each frame and a copy of its pixels as an image.
void BM_RenderScreenToImage(benchmark::State& state) {
  Scene scene;
  FrameClock clock;
  for (auto _ : state) {
    scene.list->setNeedsLayout();
    auto image = ui::Renderer::render(*scene.window, 2);
    benchmark::DoNotOptimize(image);
  }
  clock.report(state);
}
BENCHMARK(BM_RenderScreenToImage)->Unit(benchmark::kMillisecond);

double percentile99(const std::vector<double>& values) {
  if (values.empty()) return 0;
  std::vector<double> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  return bench::quantileOfSorted(sorted, 0.99);
}

// What the shell does each frame that something changed: the full window,
// status bar and all, into the canvas it keeps.
void BM_WindowFrameKeptCanvas(benchmark::State& state) {
  Scene scene;
  ui::Canvas canvas({320, 568}, 2);
  ui::Renderer::renderInto(*scene.window, canvas);
  FrameTimes times;
  for (auto _ : state) {
    times.time([&] {
      scene.list->setNeedsLayout();
      ui::Renderer::renderInto(*scene.window, canvas);
      benchmark::DoNotOptimize(canvas.data());
    });
  }
  times.report(state);
}
BENCHMARK(BM_WindowFrameKeptCanvas)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("p99", percentile99);

// The same frame into a fresh canvas each time, copied out as an image.
void BM_WindowFrameFreshCanvas(benchmark::State& state) {
  Scene scene;
  FrameTimes times;
  for (auto _ : state) {
    times.time([&] {
      scene.list->setNeedsLayout();
      auto image = ui::Renderer::render(*scene.window, 2);
      benchmark::DoNotOptimize(image);
    });
  }
  times.report(state);
}
BENCHMARK(BM_WindowFrameFreshCanvas)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("p99", percentile99);

// An article of `length` characters: Chinese sentences with their marks and
// now and then a Latin word or a number, as answers and compositions have.
// Each `round` draws other characters, so a run lays out lines it has not
// seen (the widths of single characters stay warm, as in an app that has
// been showing Chinese for a while).
std::string article(std::size_t length, int round) {
  static const std::u32string words =
      U"同步练习答案数学语文英语物理化学生物历史地理政治七年级上册下册第一单元课时作业本阅读理解作文题目分析"
      U"老师同学们认真思考问题然后写出自己的想法并且检查每一个步骤是否正确最后总结方法";
  std::string text;
  std::size_t n = 0;
  std::uint64_t state = 0x9E3779B97F4A7C15ull * static_cast<std::uint64_t>(round + 1);
  auto nextWord = [&] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return words[static_cast<std::size_t>(state >> 33) % words.size()];
  };
  auto put = [&](char32_t c) {
    if (c < 0x80) {
      text += static_cast<char>(c);
    } else {
      text += static_cast<char>(0xE0 | (c >> 12));
      text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (c & 0x3F));
    }
    ++n;
  };
  for (std::size_t i = 0; n < length; ++i) {
    if (i % 23 == 22) {
      put(U'，');
    } else if (i % 61 == 60) {
      put(U'。');
    } else if (i % 97 == 96) {
      for (char32_t c : std::u32string(U" Page 12 ")) put(c);
    } else {
      put(nextWord());
    }
  }
  return text;
}

// A long text laid out into lines of a screen's width: the time should grow
// with the length alone (the ratios below compare 5k and 20k with 1k).
void BM_LayOutArticle(benchmark::State& state) {
  ui::TextLayoutOptions options;
  options.font = ui::Font::systemFont(16);
  options.maxWidth = 300;
  options.numberOfLines = 0;
  options.lineBreakMode = ui::LineBreakMode::WordWrap;
  const auto length = static_cast<std::size_t>(state.range(0));
  benchmark::DoNotOptimize(ui::layoutText(article(length, 0), options));  // the characters' widths warm
  int round = 0;
  std::size_t lines = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string text = article(length, ++round);
    state.ResumeTiming();
    const ui::TextLayout layout = ui::layoutText(text, options);
    lines = layout.lines.size();
    benchmark::DoNotOptimize(layout);
  }
  state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_LayOutArticle)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench::comparePeer({"BM_LayoutAndDrawScreenNewTexts", "", 1, 1.5, "a full screen of new texts, ms", true});
  // The rest against the frame budget of 16.7 ms.
  for (const char* name : {"BM_LayoutAndDrawScreen", "BM_RenderScreenToImage", "BM_WindowFrameKeptCanvas/repeats:5",
                           "BM_WindowFrameFreshCanvas/repeats:5"}) {
    bench::comparePeer({name, "", 1, 1000 * kFrameBudgetSeconds, "the frame budget, ms", true});
  }
  bench::comparePeer({"BM_LayOutArticle/5000", "BM_LayOutArticle/1000", 5, 1.3, "5k vs 5 x 1k: linear", true});
  bench::comparePeer({"BM_LayOutArticle/20000", "BM_LayOutArticle/1000", 20, 1.3, "20k vs 20 x 1k: linear", true});
  return bench::runWithPeerRatios(argc, argv);
}
