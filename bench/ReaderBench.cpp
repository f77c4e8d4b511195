// The answer reader turning pages: the reader view of a 50-page answer on a
// 320 x 568 window at scale 2, each turn a scroll to the next page, the page
// views' placement, the reader's layout and a full draw with decoded page
// pictures (640 x 1136 pixels, as the image server sends a page). The
// counters give the milliseconds a turn takes (the median of the
// repetitions is the figure to read, against 4.2 ms), and, for the memory
// run, the decoded bytes the image cache holds after all 50 pages were
// shown beside the cache's limit (the setting image.memoryCacheBytes).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "features/search/reader/RVX_ReaderView.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/Settings.h"
#include "platform/net/ImageCache.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"

namespace {

constexpr int kPages = 50;

std::vector<std::string> pageUrls() {
  std::vector<std::string> urls;
  for (int i = 1; i <= kPages; ++i) urls.push_back("http://img.bench.example/zone/answer/p" + std::to_string(i) + ".png");
  return urls;
}

ui::ImagePtr pagePicture(int index) {
  const double shade = static_cast<double>(index % 10) / 10;
  return ui::Image::withColor(ui::Color::rgb(0.9, 0.9 - shade / 4, 0.8), {320, 568}, 2);
}

struct Scene {
  fnd::ScopedMainQueue main;
  std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Rect{0, 0, 320, 568});
  std::shared_ptr<RVX_ReaderView> reader = RVX_ReaderView::create({0, 0, 320, 568});
  std::vector<ui::ImagePtr> pictures;

  Scene() {
    window->setBackgroundColor(ui::Color::white());
    window->addSubview(reader);
    auto answer = std::make_shared<ZoneSelfAnswer>();
    answer->setId(1);
    answer->setBookName("数学 七年级 上册");
    reader->setModel(answer);
    reader->setDataSource(pageUrls());
    for (int i = 0; i < kPages; ++i) pictures.push_back(pagePicture(i));
    showPictures();
    ui::Renderer::render(*window, 2);  // fonts and glyph caches warm
  }

  // What the image road does once a page's picture is in memory.
  void showPictures() {
    auto center = reader->centerView();
    for (const auto& view : {center->imageView1(), center->imageView2()}) {
      if (view->indexPath()) view->imageView()->setImage(pictures[static_cast<std::size_t>(view->indexPath()->row)]);
    }
  }

  // One turn to `page`: scroll, placement, layout, draw.
  void turnTo(int page, ui::Canvas& canvas) {
    auto center = reader->centerView();
    center->scrollView()->setContentOffset({center->imageViewW() * page, 0});
    showPictures();
    reader->setNeedsLayout();
    window->layoutIfNeeded();
    canvas.clear(ui::Color::white());
    ui::Renderer::draw(*window, canvas);
  }
};

void BM_ReaderPageTurn(benchmark::State& state) {
  Scene scene;
  ui::Canvas canvas({320, 568}, 2);
  int page = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    page = (page + 1) % kPages;
    scene.turnTo(page, canvas);
    benchmark::ClobberMemory();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.counters["turn_ms"] =
      seconds * 1000 / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}
BENCHMARK(BM_ReaderPageTurn)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Every page of the answer passes through the image cache, as reading it
// through from the first page to the last does; what the cache keeps in
// memory stays under its limit, whatever the page count.
void BM_ReaderMemoryFiftyPages(benchmark::State& state) {
  auto& settings = fnd::Settings::shared();
  settings.define(net::ImageCache::kMemoryCostLimitSetting, std::to_string(net::ImageCache::kDefaultMemoryCostLimit));
  settings.set(net::ImageCache::kMemoryCostLimitSetting, std::to_string(16u * 1024u * 1024u));
  const auto folder = std::filesystem::temp_directory_path() / "tqn-reader-bench-cache";
  Scene scene;
  ui::Canvas canvas({320, 568}, 2);
  // What the image server sends: the pages' encoded pictures, decoded by the cache as the road does.
  std::vector<std::string> encoded;
  for (int page = 0; page < kPages; ++page) {
    const auto bytes = ui::encodePng(*pagePicture(page));
    encoded.emplace_back(bytes.begin(), bytes.end());
  }
  std::size_t peak = 0;
  std::size_t limit = 0;
  for (auto _ : state) {
    net::ImageCache cache(folder, net::ImageCache::memoryCostLimitSetting());
    limit = cache.memoryCostLimit();
    for (int page = 0; page < kPages; ++page) {
      cache.storeBytes(pageUrls()[static_cast<std::size_t>(page)], encoded[static_cast<std::size_t>(page)]);
      scene.turnTo(page, canvas);
      peak = std::max(peak, cache.memoryCost());
    }
    benchmark::ClobberMemory();
  }
  std::filesystem::remove_all(folder);
  state.counters["cache_peak_bytes"] = static_cast<double>(peak);
  state.counters["cache_limit_bytes"] = static_cast<double>(limit);
  state.counters["within_limit"] = peak <= limit ? 1 : 0;
}
BENCHMARK(BM_ReaderMemoryFiftyPages)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
