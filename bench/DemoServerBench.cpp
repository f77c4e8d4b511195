// The demo server behind scripts/run: how long it takes to be ready, and to
// draw the pictures it makes on first request.
#include <benchmark/benchmark.h>

#include "tools/demo-server/DemoServer.h"

namespace {

demo::Config config() {
  demo::Config c;
  c.signingKey = "bench-signing-key";
  c.imageKey = "bench-image-key";
  c.account = "demo";
  c.password = "bench";
  return c;
}

// The catalogue made and the port listening.
void BM_DemoServerStart(benchmark::State& state) {
  for (auto _ : state) {
    demo::DemoServer server(config());
    benchmark::DoNotOptimize(server.baseUrl());
  }
}
BENCHMARK(BM_DemoServerStart)->Unit(benchmark::kMillisecond);

// One answer page or one cover, drawn and encoded (a new cache each time).
void BM_DrawPicture(benchmark::State& state) {
  const demo::Catalogue catalogue;
  const demo::Book& book = *catalogue.book(1017);
  const std::string path = state.range(0) == 0 ? demo::Catalogue::pageRoot(1) + demo::Catalogue::pageFile(book, 3)
                                               : demo::Catalogue::coverRoot(1) + demo::Catalogue::coverFile(book);
  for (auto _ : state) {
    demo::Pictures pictures(catalogue);
    benchmark::DoNotOptimize(pictures.find(path));
  }
}
BENCHMARK(BM_DrawPicture)->Arg(0)->Arg(1)->ArgNames({"cover"})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
