// Opening my answers over a stored copy of 500 answers: the copy read from
// the local database, the list's first layout and a full draw of the 320 x
// 568 window at scale 2. The counter gives the milliseconds one opening
// takes (the median of the repetitions is the figure to read, against a
// quarter of the 16.7-ms frame, 4.2 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "app/base/BaseViewController.h"
#include "features/zone/MyAnswerListViewController.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/MainQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "services/storage/TqnAppData.h"
#include "services/storage/TqnDataBase.h"

namespace {

constexpr int kAnswers = 500;

struct Scene {
  fnd::ScopedMainQueue main;
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "tqn-zone-bench";
  std::shared_ptr<TqnAppData> appData;
  std::shared_ptr<TqnDataBase> database;
  std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Rect{0, 0, 320, 568});

  Scene() {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    appData = std::make_shared<TqnAppData>(folder / TqnAppData::kFileName, std::make_shared<fnd::MemoryKeychain>());
    appData->setUserId(std::string("42"));
    appData->setHasAnswerGuide(true);
    database = std::make_shared<TqnDataBase>(folder / "TQNDataBase", appData);
    ZoneSelfAnswerList list;
    for (int i = 0; i < kAnswers; ++i) {
      auto a = std::make_shared<ZoneSelfAnswer>();
      a->setId(5000 + i);
      a->setUserId(i % 2 ? 7 : 42);
      a->setFlag(i % 2);
      a->setAnswerType(i % 2);
      a->setNickname("学霸小林");
      a->setCreateTime("2026-09-01 08:30:00");
      a->setBookName("数学 八年级 上册 同步练习 第" + std::to_string(i) + "册");
      a->setSubjectId(2);
      a->setGradeId(8);
      a->setVolumesId(1);
      a->setCoverPhotoThumb("cover_" + std::to_string(i % 6) + ".png");
      list.add(a);
    }
    database->addOrUpdateZoneList(list, 0);
    BaseViewController::setEnvironment({[d = appData] { return d; }, [db = database] { return db; }, {}});
    window->setBackgroundColor(ui::Color::white());
  }
  ~Scene() {
    BaseViewController::setEnvironment({});
    std::filesystem::remove_all(folder);
  }

  // One opening: the screen made, its copy read, laid out and drawn.
  void open(ui::Canvas& canvas) {
    auto screen = std::make_shared<MyAnswerListViewController>();
    auto navigation = ui::NavigationController::withRoot(screen);
    ui::Application::shared().setRootViewController(window, navigation);
    window->layoutIfNeeded();
    canvas.clear(ui::Color::white());
    ui::Renderer::draw(*window, canvas);
    ui::Application::shared().setRootViewController(window, nullptr);
  }
};

void BM_MyAnswersOpenOverStoredCopy(benchmark::State& state) {
  Scene scene;
  ui::Canvas canvas({320, 568}, 2);
  scene.open(canvas);  // fonts and glyph caches warm
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    scene.open(canvas);
    benchmark::ClobberMemory();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.counters["open_ms"] =
      seconds * 1000 / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["budget_ms"] = 16.7 / 4;
}
BENCHMARK(BM_MyAnswersOpenOverStoredCopy)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
