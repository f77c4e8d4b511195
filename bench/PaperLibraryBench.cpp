// Scrolling a school's paper list with its collapsing header attached: each
// frame moves the table by 7 pt (the header follows through its offset
// observer), lays the window out and draws it whole at 320 x 568 @2. The
// counter gives the milliseconds a frame takes (read the median of the
// repetitions), against a quarter of the 16.7-ms frame, 4.2 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "features/papers/SchoolPaperListViewController.h"
#include "platform/foundation/MainQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"

namespace {

struct Scene {
  fnd::ScopedMainQueue main;
  std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Rect{0, 0, 320, 568});
  std::shared_ptr<SchoolPaperListViewController> screen = std::make_shared<SchoolPaperListViewController>();

  Scene() {
    auto school = std::make_shared<ZoneRecommendSchool>();
    school->setId(601);
    school->setSchoolId(8001);
    school->setSchoolAlias("实验中学");
    screen->setSchool(school);
    ui::Application::shared().setRootViewController(window, ui::NavigationController::withRoot(screen));
    window->layoutIfNeeded();
    auto papers = std::make_shared<ZoneSelfPaperList>();
    for (int i = 0; i < 60; ++i) {
      auto paper = std::make_shared<ZoneSelfPaper>();
      paper->setId(70000 + i);
      paper->setPaperName("2026学年八年级上学期数学期中考试试卷(" + std::to_string(i) + ")");
      paper->setNickname("学霸" + std::to_string(i));
      paper->setReadNum(i * 397);
      paper->setDownloadNum(i * 31);
      paper->setCollectionNum(i * 7);
      papers->add(paper);
    }
    screen->papersArrived(0, papers);
  }
  ~Scene() { ui::Application::shared().setRootViewController(window, nullptr); }
};

void BM_SchoolPaperListScrollFrame(benchmark::State& state) {
  Scene scene;
  ui::Canvas canvas({320, 568}, 2);
  const auto& table = scene.screen->tableView();
  const double top = -SchoolPaperListViewController::kHeaderHeight;
  const double bottom = table->maximumContentOffset().y;
  double y = top;
  auto frame = [&] {
    y = y + 7 > bottom ? top : y + 7;
    table->setContentOffset({0, y});
    scene.window->layoutIfNeeded();
    canvas.clear(ui::Color::white());
    ui::Renderer::draw(*scene.window, canvas);
  };
  for (int i = 0; i < 20; ++i) frame();  // fonts, glyphs and the reuse pool warm
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    frame();
    benchmark::ClobberMemory();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.counters["frame_ms"] =
      seconds * 1000 / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["budget_ms"] = 16.7 / 4;
}
BENCHMARK(BM_SchoolPaperListScrollFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
