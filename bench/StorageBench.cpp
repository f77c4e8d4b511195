// Storing 10,000 downloaded answers and reading them back through the local
// database object, and the same rows through plain prepared sqlite3
// statements in the same run. Both write the same JSON text per row, commit
// every row on its own (as the application does) and read every row back
// into a typed record, so the difference is the storage layer itself: the
// statement text built per call, the column maps, and the upsert's lookup.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "framework/model/QJSONDeserializer.h"
#include "platform/foundation/Keychain.h"
#include "services/storage/TqnDBMigration.h"
#include "services/storage/TqnDataBase.h"

namespace {

constexpr int kRows = 10000;

std::shared_ptr<ZoneSelfAnswer> makeAnswer(int i) {
  auto a = std::make_shared<ZoneSelfAnswer>();
  a->setId(100000 + i);
  a->setUserId(5000 + i % 97);
  a->setNickname("用户" + std::to_string(i % 313));
  a->setBookId(900000 + i);
  a->setCoverPhoto("http://img.example.test/cover/" + std::to_string(i) + ".jpg");
  a->setBookName("新课标同步练习 数学 七年级上册 第" + std::to_string(i % 12) + "版");
  a->setSubjectName("数学");
  a->setGradeName("七年级");
  a->setBarCode("978730" + std::to_string(1000000 + i));
  a->setAnswerType(i % 3);
  a->setCreateTime("2026-09-01 08:00:00");
  a->setFlag(i % 2);
  a->setReprintFlag(i % 2 == 0);
  return a;
}

const std::vector<std::shared_ptr<ZoneSelfAnswer>>& answers() {
  static const auto rows = [] {
    std::vector<std::shared_ptr<ZoneSelfAnswer>> all;
    for (int i = 0; i < kRows; ++i) all.push_back(makeAnswer(i));
    return all;
  }();
  return rows;
}

// A fresh folder for every run, in memory when the system has one.
std::filesystem::path freshFolder() {
  std::filesystem::path base = std::filesystem::exists("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                                   : std::filesystem::temp_directory_path();
  std::random_device random;
  auto folder = base / ("tqn-storage-bench-" + std::to_string(random()));
  std::filesystem::create_directories(folder);
  return folder;
}

void BM_DataBase_UpsertAndRead(benchmark::State& state) {
  const auto& rows = answers();
  for (auto _ : state) {
    state.PauseTiming();
    auto folder = freshFolder();
    auto settings =
        std::make_shared<TqnAppData>(folder / TqnAppData::kFileName, std::make_shared<fnd::MemoryKeychain>());
    settings->setUserId("5");
    auto db = std::make_unique<TqnDataBase>(folder / "TQNDataBase", settings);
    state.ResumeTiming();

    for (const auto& a : rows) db->addOrUpdateDownloadZoneAnswer(*a);
    auto list = db->getMyDownloadAnswerList();
    if (list->size() != rows.size()) state.SkipWithError("rows lost");
    benchmark::DoNotOptimize(list);

    state.PauseTiming();
    db.reset();
    std::filesystem::remove_all(folder);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// The same rows through the generic insert: no lookup before each row.
void BM_DataBase_InsertAndRead(benchmark::State& state) {
  const auto& rows = answers();
  for (auto _ : state) {
    state.PauseTiming();
    auto folder = freshFolder();
    auto settings =
        std::make_shared<TqnAppData>(folder / TqnAppData::kFileName, std::make_shared<fnd::MemoryKeychain>());
    auto db = std::make_unique<TqnDataBase>(folder / "TQNDataBase", settings);
    state.ResumeTiming();

    for (const auto& a : rows) {
      TqnColumnValues columns = TqnDBProtocol<ZoneSelfAnswer>::columnValues(*a, 1.0e9);
      columns.set("user_id", 0);
      db->insertIntoTable("zone_answer_table", columns);
    }
    auto list = db->getMyDownloadAnswerList();
    if (list->size() != rows.size()) state.SkipWithError("rows lost");
    benchmark::DoNotOptimize(list);

    state.PauseTiming();
    db.reset();
    std::filesystem::remove_all(folder);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_Sqlite3_InsertAndRead(benchmark::State& state) {
  const auto& rows = answers();
  const std::string create = TqnDBMigration::version1SQLArray().at(6);  // zone_answer_table
  for (auto _ : state) {
    state.PauseTiming();
    auto folder = freshFolder();
    sqlite3* db = nullptr;
    sqlite3_open((folder / "plain.db").c_str(), &db);
    sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr);
    state.ResumeTiming();

    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO zone_answer_table (answer_id, model_info, update_time, flag, user_id) "
                       "VALUES (?, ?, ?, ?, ?)",
                       -1, &insert, nullptr);
    for (const auto& a : rows) {
      std::string json = QJSONSerializeFactory::getInstance().serialize(*a);
      sqlite3_bind_int64(insert, 1, a->getId());
      sqlite3_bind_text(insert, 2, json.data(), static_cast<int>(json.size()), SQLITE_TRANSIENT);
      sqlite3_bind_double(insert, 3, 1.0e9);
      sqlite3_bind_int64(insert, 4, a->getFlag());
      sqlite3_bind_int64(insert, 5, 5);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);

    auto list = std::make_shared<ZoneSelfAnswerList>();
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(
        db, "SELECT model_info, user_id, flag FROM zone_answer_table WHERE user_id = ? ORDER BY _id DESC", -1,
        &select, nullptr);
    sqlite3_bind_int64(select, 1, 5);
    while (sqlite3_step(select) == SQLITE_ROW) {
      auto a = std::make_shared<ZoneSelfAnswer>();
      const char* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
      QJSONSerializeFactory::getInstance().deserialize(
          std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(select, 0))), a);
      a->setUserId(sqlite3_column_int64(select, 1));
      a->setFlag(sqlite3_column_int(select, 2));
      list->add(a);
    }
    sqlite3_finalize(select);
    if (list->size() != rows.size()) state.SkipWithError("rows lost");
    benchmark::DoNotOptimize(list);

    state.PauseTiming();
    sqlite3_close(db);
    std::filesystem::remove_all(folder);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

}  // namespace

BENCHMARK(BM_DataBase_UpsertAndRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DataBase_InsertAndRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Sqlite3_InsertAndRead)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
