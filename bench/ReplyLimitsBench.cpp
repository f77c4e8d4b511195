// Replies that never end and replies too large, through the request pipeline
// (QReqManager -> QHttpPostRequester on the request pool) on loopback:
//
// - BM_DripFedRequest/S: a server sending two bytes a second without end,
//   with the request time-out S seconds (the manager's REQUEST_TIME_OUT);
//   the time from issue to the -5004 outcome (wall time, one iteration).
// - BM_FiftyMegabyteReply/C: a 50 MB reply (no length announced, sent as
//   fast as it is taken) with the reply cap C MB (net.maxReplyBytes); the
//   resident set's peak growth over the exchange, counter peak_MB, and
//   whether it failed (refused) or was read.
//
// Figures, not targets: run them to see what a hostile server costs now.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>

#include "framework/Request/QCommConfig.h"
#include "framework/Request/QReqManager.h"
#include "framework/Request/QReqTaskListener.h"
#include "platform/foundation/Settings.h"
#include "platform/net/HttpClient.h"
#include "tests/peer/DripServer.h"

namespace {

struct Outcome {
  std::mutex mutex;
  std::condition_variable changed;
  bool heard = false;
  std::int64_t code = 0;
};

// Issues one request and waits for its outcome.
std::int64_t requestOnce(QReqManager& manager, const std::string& name) {
  auto outcome = std::make_shared<Outcome>();
  auto listener = std::make_shared<QReqTaskListener>();
  auto record = [outcome](std::int64_t code) {
    {
      std::lock_guard lock(outcome->mutex);
      outcome->heard = true;
      outcome->code = code;
    }
    outcome->changed.notify_all();
  };
  listener->setSucceedCallback(
      [record](const std::shared_ptr<QReqResultContext>& c) { record(c->getCode()); });
  listener->setFailedCallback([record](std::int64_t code, const auto&, const auto&) { record(code); });
  manager.requestWithIOName(name, 101, nullptr, nullptr, listener);
  std::unique_lock lock(outcome->mutex);
  outcome->changed.wait(lock, [&] { return outcome->heard; });
  return outcome->code;
}

// Resident set figures of this process, in megabytes: now, and the peak
// since the last reset.
double statusMegabytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(prefix, 0) == 0) return std::stod(line.substr(prefix.size())) / 1024.0;
  }
  return 0;
}
void resetPeak() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_DripFedRequest(benchmark::State& state) {
  peer::DripServer drip;
  auto configs = std::make_shared<QParams>();
  configs->set(QCommConfig::REQUEST_TIME_OUT(), static_cast<std::int64_t>(state.range(0)));
  QReqManager manager(configs);
  manager.add("drip", std::make_shared<QHttpPostRequester>(drip.url("/req")));
  std::int64_t code = 0;
  for (auto _ : state) code = requestOnce(manager, "drip");
  state.counters["code"] = static_cast<double>(code);
}
BENCHMARK(BM_DripFedRequest)
    ->Arg(1)
    ->Arg(QCommConfig::kDefaultTimeOutSeconds)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

void BM_FiftyMegabyteReply(benchmark::State& state) {
  constexpr std::size_t kBody = 50u * 1024 * 1024;
  peer::DripServer big({"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n", kBody,
                        256 * 1024, std::chrono::milliseconds(0)});
  fnd::Settings& settings = fnd::Settings::shared();
  net::HttpClient::maxReplyBytes();
  settings.set(net::HttpClient::kMaxReplyBytesSetting,
               std::to_string(static_cast<std::uint64_t>(state.range(0)) * 1024 * 1024));
  QReqManager manager;
  manager.add("big", std::make_shared<QHttpPostRequester>(big.url("/req")));
  requestOnce(manager, "big");  // the pool's worker and curl warmed
  double peak = 0;
  std::int64_t code = 0;
  for (auto _ : state) {
    resetPeak();
    const double before = statusMegabytes("VmRSS");
    code = requestOnce(manager, "big");
    peak = statusMegabytes("VmHWM") - before;
  }
  state.counters["peak_MB"] = peak;
  state.counters["code"] = static_cast<double>(code);
  settings.set(net::HttpClient::kMaxReplyBytesSetting,
               std::to_string(net::HttpClient::kDefaultMaxReplyBytes));
}
// The default cap, and one above the reply (read whole, as before the cap).
BENCHMARK(BM_FiftyMegabyteReply)
    ->Arg(static_cast<std::int64_t>(net::HttpClient::kDefaultMaxReplyBytes / (1024 * 1024)))
    ->Arg(64)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
