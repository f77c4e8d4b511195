// The text article's detail on a 320 x 568 window at scale 2: the screen
// opened over an article page (headings, paragraphs, two pictures, styled
// tags) with its share strip, comment bar and comments table. Each frame
// scrolls the table a little and lays out and draws the whole window into the
// canvas the shell keeps, with the real text measurer. The counters give the
// median and the 99th percentile of a frame in milliseconds and the median's
// share of the 16.7-ms frame (budget_used; a quarter of the frame is 0.25).
// A second benchmark times the page's first layout and draw, as when the
// article arrives.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/base/BaseViewController.h"
#include "bench/FrameTimes.h"
#include "features/community/ArticleScreens.h"
#include "features/community/RelaxDetailViewController.h"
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

using bench::FrameTimes;

std::string articleBody() {
  std::string body = "<h2>科技馆一日游</h2>";
  for (int i = 0; i < 6; ++i) {
    body += "<p style=\"color:#333;\">周末去了科技馆，看到了很多有意思的东西。机器人会下棋，还会写字；"
            "展厅里还有一个巨大的地球仪，可以看到每个国家的位置。第" +
            std::to_string(i + 1) + "段。</p>";
    if (i == 1 || i == 4) body += "<IMG SRC=\"about:picture\" STYLE=\"width:300px; height:180px;\">";
  }
  return body + "<p><b>下次还想再去</b>，推荐大家也去看看。</p>";
}

struct Scene {
  fnd::ScopedMainQueue main;
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "tqn-relax-detail-bench";
  std::shared_ptr<TqnAppData> appData;
  std::shared_ptr<TqnDataBase> database;
  std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Rect{0, 0, 320, 568});
  std::shared_ptr<RelaxDetailViewController> screen;

  Scene() {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    appData = std::make_shared<TqnAppData>(folder / TqnAppData::kFileName, std::make_shared<fnd::MemoryKeychain>());
    database = std::make_shared<TqnDataBase>(folder / "TQNDataBase", appData);
    BaseViewController::setEnvironment({[d = appData] { return d; }, [db = database] { return db; }, {}});
    window->setBackgroundColor(ui::Color::white());
  }
  ~Scene() {
    screen.reset();
    ui::Application::shared().setRootViewController(window, nullptr);
    main.queue().runUntilIdle();
    BaseViewController::setEnvironment({});
    std::filesystem::remove_all(folder);
  }

  // The detail of the article, shown and measured.
  void open() {
    auto article = std::make_shared<RelaxArticleBase>();
    article->setId(5101);
    article->setType(0);
    article->setTitle("科技馆一日游");
    article->setPraiseNum(12);
    article->setCommentNum(24);
    article->setMixedRelaxText(articleBody());
    screen = std::make_shared<RelaxDetailViewController>();
    screen->setModel(article);
    auto navigation = ui::NavigationController::withRoot(std::make_shared<BaseViewController>());
    ui::Application::shared().setRootViewController(window, navigation);
    navigation->pushViewController(screen, false);
    main.queue().runUntilIdle();
    screen->updateFrame(false);
    window->layoutIfNeeded();
  }

  void drawFrame(ui::Canvas& canvas) {
    window->layoutIfNeeded();
    canvas.clear(ui::Color::white());
    ui::Renderer::draw(*window, canvas);
  }
};

// A frame while the reader scrolls through the article.
void BM_TextDetailScrollFrame(benchmark::State& state) {
  Scene scene;
  scene.open();
  ui::Canvas canvas({320, 568}, 2);
  scene.drawFrame(canvas);  // fonts and glyph caches warm
  auto table = scene.screen->tableView();
  const double most = std::max(0.0, table->contentSize().height - table->bounds().height());
  double y = 0;
  FrameTimes times;
  for (auto _ : state) {
    y = y + 7 > most ? 0 : y + 7;
    times.time([&] {
      table->setContentOffset({0, y});
      scene.drawFrame(canvas);
    });
    benchmark::ClobberMemory();
  }
  times.report(state);
}
BENCHMARK(BM_TextDetailScrollFrame)->Unit(benchmark::kMillisecond);

// The page laid out afresh (a new width forces it) and the window drawn.
void BM_TextDetailPageLayout(benchmark::State& state) {
  Scene scene;
  scene.open();
  ui::Canvas canvas({320, 568}, 2);
  scene.drawFrame(canvas);
  auto web = scene.screen->webView();
  const ui::Rect frame = web->frame();
  bool narrow = false;
  FrameTimes times;
  for (auto _ : state) {
    narrow = !narrow;
    times.time([&] {
      web->setFrame({frame.x(), frame.y(), frame.width() - (narrow ? 1 : 0), frame.height()});
      web->layoutIfNeeded();
      scene.drawFrame(canvas);
    });
    benchmark::ClobberMemory();
  }
  times.report(state);
}
BENCHMARK(BM_TextDetailPageLayout)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
