// Laying out 1,000 articles of every layout type for the community lists:
// the title measured once, the frames and the height computed, as a list
// does when a page of articles arrives. The counter gives the time one
// layout takes; 20 of them (a page) should stay well under a quarter of the
// 16.7-ms frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/rows/RelaxLayout.h"
#include "platform/foundation/MainQueue.h"

namespace {

constexpr int kArticles = 1000;

std::vector<std::shared_ptr<RelaxArticleBase>> articles() {
  std::vector<std::shared_ptr<RelaxArticleBase>> list;
  for (int i = 0; i < kArticles; ++i) {
    auto a = std::make_shared<RelaxArticleBase>();
    a->setId(i);
    a->setLayoutType(i % 4 == 3 ? -1 : i % 3);
    a->setTitle("期中考试前的复习计划，第" + std::to_string(i) + "篇：怎样把错题整理成自己的题库");
    if (i % 5) a->setPhotoThumbnail(i % 3 == 1 ? "a.jpg|b.jpg|c.jpg" : "a.jpg");
    a->setType(i % 7 == 0 ? 2 : 0);
    a->setTopType(i % 11 == 0 ? 1 : 0);
    a->setSelected(i % 13 == 0 ? 1 : 0);
    a->setPraiseNum(i * 3);
    a->setCommentNum(i);
    a->setReleaseTime("2026-10-01");
    list.push_back(std::move(a));
  }
  return list;
}

void BM_LayoutThousandArticles(benchmark::State& state) {
  fnd::ScopedMainQueue main;
  const auto list = articles();
  double height = 0;
  for (auto _ : state) {
    for (const auto& a : list) height += RelaxLayout::layoutWithModel(a)->cellHeight();
    benchmark::DoNotOptimize(height);
  }
  // Seconds per layout (printed with its SI prefix, "us").
  state.counters["per_layout"] = benchmark::Counter(static_cast<double>(state.iterations()) * kArticles,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LayoutThousandArticles)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
