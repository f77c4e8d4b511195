// Reading and writing a reply of a few thousand answer-set records (about
// 1 MB) with the framework's JSON layer, and the same bytes with RapidJSON
// and nlohmann-json in the same run for comparison. The framework builds
// typed records; the other two build their own generic trees.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <nlohmann/json.hpp>
#include <string>

#include "framework/model/QJSONDeserializer.h"
#include "models/book/ZoneAnswers.h"

namespace {

std::shared_ptr<ZoneSelfAnswerList> makeReply(int records) {
  auto list = std::make_shared<ZoneSelfAnswerList>();
  for (int i = 0; i < records; ++i) {
    auto a = std::make_shared<ZoneSelfAnswer>();
    a->setId(100000 + i);
    a->setUserId(5000 + i % 97);
    a->setNickname("用户" + std::to_string(i % 313));
    a->setHeadPortrait("http://img.example.test/head/" + std::to_string(i) + ".jpg");
    a->setBookId(900000 + i);
    a->setCoverPhoto("http://img.example.test/cover/" + std::to_string(i) + ".jpg");
    a->setCoverPhotoThumb("http://img.example.test/cover/" + std::to_string(i) + "_s.jpg");
    a->setBookName("新课标同步练习 数学 七年级上册 第" + std::to_string(i % 12) + "版");
    a->setSubjectId(i % 9);
    a->setSubjectName("数学");
    a->setGradeName("七年级");
    a->setGradeId(7);
    a->setBarCode("978730" + std::to_string(1000000 + i));
    a->setAnswerType(i % 3);
    a->setFriendVisible(1);
    a->setCreateTime("2026-09-01 08:00:00");
    a->setReprintFlag(i % 2 == 0);
    auto pages = std::make_shared<ZoneAnswerPathList>();
    for (int p = 0; p < 3; ++p) {
      auto path = std::make_shared<ZoneAnswerPath>();
      path->setId(i * 10 + p);
      path->setAnswerId(100000 + i);
      path->setAnswerImg("http://img.example.test/answer/" + std::to_string(i) + "/" + std::to_string(p) +
                         ".jpg");
      path->setNum(p + 1);
      pages->add(path);
    }
    a->setSubAnswerPathList(pages);
    list->add(a);
  }
  return list;
}

const std::string& replyText() {
  static const std::string text = QJSONSerializeFactory::getInstance().serialize(*makeReply(1500));
  return text;
}

void setBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(replyText().size()));
}

void BM_Framework_Read(benchmark::State& state) {
  const std::string& text = replyText();
  for (auto _ : state) {
    auto list = QJSONSerializeFactory::getInstance().deserializeAs<ZoneSelfAnswerList>(text);
    benchmark::DoNotOptimize(list);
  }
  setBytes(state);
}

void BM_Framework_Write(benchmark::State& state) {
  auto list = QJSONSerializeFactory::getInstance().deserializeAs<ZoneSelfAnswerList>(replyText());
  for (auto _ : state) {
    std::string text = QJSONSerializeFactory::getInstance().serialize(*list);
    benchmark::DoNotOptimize(text);
  }
  setBytes(state);
}

void BM_RapidJSON_Read(benchmark::State& state) {
  const std::string& text = replyText();
  for (auto _ : state) {
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    benchmark::DoNotOptimize(doc.HasParseError());
  }
  setBytes(state);
}

void BM_RapidJSON_Write(benchmark::State& state) {
  rapidjson::Document doc;
  doc.Parse(replyText().c_str(), replyText().size());
  for (auto _ : state) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    doc.Accept(writer);
    benchmark::DoNotOptimize(buffer.GetString());
  }
  setBytes(state);
}

void BM_Nlohmann_Read(benchmark::State& state) {
  const std::string& text = replyText();
  for (auto _ : state) {
    auto doc = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(doc);
  }
  setBytes(state);
}

void BM_Nlohmann_Write(benchmark::State& state) {
  const auto doc = nlohmann::json::parse(replyText());
  for (auto _ : state) {
    std::string text = doc.dump();
    benchmark::DoNotOptimize(text);
  }
  setBytes(state);
}

BENCHMARK(BM_Framework_Read)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RapidJSON_Read)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Nlohmann_Read)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Framework_Write)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RapidJSON_Write)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Nlohmann_Write)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
