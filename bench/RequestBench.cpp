// The request pipeline against the stand-in server on loopback, beside a
// plain libcurl POST of the same bytes: what the pipeline costs on top of
// the HTTP exchange (envelope, thread per request, reply reading, delivery).
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "framework/Request/QCommUtil.h"
#include "framework/Request/QReqManager.h"
#include "framework/Request/QReqTaskListener.h"
#include "framework/model/QJSONDeserializer.h"
#include "platform/net/HttpClient.h"
#include "tests/peer/StandInServer.h"

namespace {

constexpr const char* kReply = R"({"code":1,"args":[7,"abc",{"id":5,"name":"x"}]})";

peer::StandInServer& server() {
  static peer::StandInServer* instance = [] {
    auto* s = new peer::StandInServer();
    s->setReply("/req", peer::Reply(200, kReply, "application/json; charset=utf-8"));
    return s;
  }();
  return *instance;
}

QArgsBuilder arguments() {
  QArgsBuilder builder;
  builder.addLong(123456789).addString("一本书").addInt(3).addDouble(0.5);
  return builder;
}

// Counts outcomes; the benchmark thread waits for them.
class Latch {
 public:
  void add() {
    {
      std::lock_guard lock(mMutex);
      ++mCount;
    }
    mChanged.notify_all();
  }
  void waitFor(int count) {
    std::unique_lock lock(mMutex);
    mChanged.wait(lock, [&] { return mCount >= count; });
  }

 private:
  std::mutex mMutex;
  std::condition_variable mChanged;
  int mCount = 0;
};

std::shared_ptr<QReqTaskListener> countingListener(Latch& latch, std::int64_t& sum) {
  auto listener = std::make_shared<QReqTaskListener>();
  listener->setSucceedCallback([&latch, &sum](const std::shared_ptr<QReqResultContext>& context) {
    sum += context->getIntArg(0);
    latch.add();
  });
  listener->setFailedCallback([&latch](std::int64_t, const auto&, const auto&) { latch.add(); });
  return listener;
}

void BM_Pipeline(benchmark::State& state) {
  const int inFlight = static_cast<int>(state.range(0));
  QReqManager manager;
  manager.add("io", std::make_shared<QHttpPostRequester>(server().baseUrl() + "/req"));
  const QArgsBuilder builder = arguments();
  std::int64_t sum = 0;
  for (auto _ : state) {
    Latch latch;
    for (int i = 0; i < inFlight; ++i) {
      manager.requestWithIOName("io", 110001, &builder, nullptr, countingListener(latch, sum));
    }
    latch.waitFor(inFlight);
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * inFlight);
}
BENCHMARK(BM_Pipeline)->Arg(1)->Arg(2)->Arg(4)->Arg(16)->UseRealTime()->Unit(benchmark::kMicrosecond);

size_t collect(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// The same form body, one easy handle per request as the pipeline's client
// makes, read back and parsed into a response envelope.
void BM_PlainCurl(benchmark::State& state) {
  const QArgsBuilder builder = arguments();
  const auto req = QCommUtil::createReqDataWithProtocol(110001, &builder);
  const std::string body =
      net::HttpClient::encodeForm({{"req", QJSONSerializeFactory::getInstance().serialize(*req)}});
  const std::string url = server().baseUrl() + "/req";
  std::int64_t sum = 0;
  for (auto _ : state) {
    CURL* curl = curl_easy_init();
    std::string reply;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (curl_easy_perform(curl) != CURLE_OK) state.SkipWithError("curl failed");
    curl_easy_cleanup(curl);
    sum += QJSONSerializeFactory::getInstance().deserializeAs<QRespData>(reply)->getCode();
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainCurl)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The platform client alone, on the calling thread: what of the pipeline's
// time is the HTTP client's rather than the framework's.
void BM_HttpClient(benchmark::State& state) {
  const QArgsBuilder builder = arguments();
  const auto req = QCommUtil::createReqDataWithProtocol(110001, &builder);
  const net::FormFields fields{{"req", QJSONSerializeFactory::getInstance().serialize(*req)}};
  const std::string url = server().baseUrl() + "/req";
  std::int64_t sum = 0;
  for (auto _ : state) {
    const net::HttpResult result = net::HttpClient::postForm(url, fields);
    if (result.failed()) state.SkipWithError("HTTP failed");
    sum += QJSONSerializeFactory::getInstance().deserializeAs<QRespData>(result.text.value_or(""))->getCode();
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HttpClient)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
