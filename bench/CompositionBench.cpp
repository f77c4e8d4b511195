// The composition detail's two heavy steps: scheduling 200 comments onto
// the barrage's tracks and loading them into a running renderer (each
// comment measured once, as a first page is), and reading a 20 KB body's
// HTML into styled text and laying it out at the screen's width.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

#include "features/composition/CompositionBarrage.h"
#include "features/composition/CompositionComments.h"
#include "platform/foundation/MainQueue.h"
#include "platform/ui/BarrageRenderer.h"
#include "platform/ui/HtmlText.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace {

std::vector<std::shared_ptr<TqnArticleSkillComment>> comments(int count) {
  static const std::vector<std::string> texts = {"好", "写得真好", "这个技巧很实用，下次作文试试",
                                                 "开头用景物描写烘托气氛，结尾点题，结构清楚，学到了很多"};
  std::vector<std::shared_ptr<TqnArticleSkillComment>> list;
  for (int i = 0; i < count; ++i) {
    auto c = std::make_shared<TqnArticleSkillComment>();
    c->setId(i + 1);
    c->setContent(texts[static_cast<std::size_t>(i) % texts.size()] + std::to_string(i));
    c->setPraiseFlag(i % 7 == 0 ? 1 : 0);
    list.push_back(std::move(c));
  }
  return list;
}

void BM_BarrageScheduleAndLoad200(benchmark::State& state) {
  fnd::ScopedMainQueue main;
  BarrageWalkImageTextSprite::registerKind();
  auto holder = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 568});
  for (auto _ : state) {
    state.PauseTiming();
    auto list = comments(200);  // fresh comments: each is measured once, as a first page is
    ui::BarrageRenderer renderer;
    holder->addSubview(renderer.view());
    renderer.setCanvasMargin({568 - 120, 0, 0, 0});
    renderer.start();
    state.ResumeTiming();
    CompositionBarrageQueue queue;
    renderer.load(queue.load(list));
    benchmark::DoNotOptimize(renderer.waitingCount());
    state.PauseTiming();
    renderer.stop();
    renderer.view()->removeFromSuperview();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_BarrageScheduleAndLoad200)->Unit(benchmark::kMillisecond);

std::string body20k() {
  std::string html;
  int i = 0;
  while (html.size() < 20 * 1024) {
    html += "<p>&nbsp;&nbsp;第" + std::to_string(++i) +
            "段：那天的雨下得很大，我撑着伞站在校门口，<font color=\"#EE4545\">妈妈</font>从远处跑来，"
            "鞋子全湿了。&ldquo;走吧。&rdquo;她说。那一刻，我明白了什么是爱。</p>";
  }
  return html;
}

void BM_CompositionBody20KB(benchmark::State& state) {
  fnd::ScopedMainQueue main;
  const std::string html = std::string("<font size=\"4\" color=\"#333333\"/font>") + body20k();
  ui::HtmlText::Style style;
  style.font = ui::Font::systemFont(15);
  for (auto _ : state) {
    ui::Label label;
    label.setNumberOfLines(0);
    label.setAttributedText(ui::HtmlText::attributedString(html, style));
    benchmark::DoNotOptimize(label.sizeThatFits({298, FLT_MAX}));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(html.size()));
}
BENCHMARK(BM_CompositionBody20KB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
