// Storing downloaded answers and reading them back through the local
// database object, beside plain sqlite3 doing the same in the same run: the
// same statements (the upsert's find on (answer_id, user_id) with its index,
// then the insert; the list read newest first), prepared once, the same
// transaction use and the same JSON text per row written and read back into
// typed records. So the difference is the storage layer itself.
//
// Three shapes: 10,000 rows handed as one batch (one transaction) on a real
// file; 10,000 rows committed one by one, as the reader stores a download,
// on a file in memory; and 50 rows one by one on a real file, where every
// commit waits for the disk: that one is compared over many short runs, by
// wall time and by the calling thread's processor time.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "bench/PeerRatio.h"
#include "framework/model/QJSONDeserializer.h"
#include "platform/foundation/Keychain.h"
#include "services/storage/TqnDBMigration.h"
#include "services/storage/TqnDataBase.h"

namespace {

constexpr std::int64_t kUser = 5;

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
    for (int i = 0; i < 10000; ++i) all.push_back(makeAnswer(i));
    return all;
  }();
  return rows;
}

// A fresh folder for every run: on the disk, or in memory when the system has one.
std::filesystem::path freshFolder(bool onDisk) {
  std::filesystem::path base = !onDisk && std::filesystem::exists("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                                             : std::filesystem::temp_directory_path();
  std::random_device random;
  auto folder = base / ("tqn-storage-bench-" + std::to_string(random()));
  std::filesystem::create_directories(folder);
  return folder;
}

struct Shape {
  std::size_t rows;
  bool onDisk;
  bool batch;
};
Shape shapeOf(const benchmark::State& state) {
  return {static_cast<std::size_t>(state.range(0)), state.range(1) != 0, state.range(2) != 0};
}

void BM_DataBase_UpsertAndRead(benchmark::State& state) {
  const Shape shape = shapeOf(state);
  const auto& rows = answers();
  for (auto _ : state) {
    state.PauseTiming();
    auto folder = freshFolder(shape.onDisk);
    auto settings =
        std::make_shared<TqnAppData>(folder / TqnAppData::kFileName, std::make_shared<fnd::MemoryKeychain>());
    settings->setUserId(std::to_string(kUser));
    auto db = std::make_unique<TqnDataBase>(folder / "TQNDataBase", settings);
    state.ResumeTiming();

    {
      std::optional<TqnSQLiteConnection::Batch> batch;
      if (shape.batch) batch.emplace(db->database());
      for (std::size_t i = 0; i < shape.rows; ++i) db->addOrUpdateDownloadZoneAnswer(*rows[i]);
      if (batch && !batch->commit()) state.SkipWithError("not committed");
    }
    auto list = db->getMyDownloadAnswerList();
    if (list->size() != shape.rows) state.SkipWithError("rows lost");
    benchmark::DoNotOptimize(list);

    state.PauseTiming();
    db.reset();
    std::filesystem::remove_all(folder);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(shape.rows));
}

void BM_Sqlite3_UpsertAndRead(benchmark::State& state) {
  const Shape shape = shapeOf(state);
  const auto& rows = answers();
  const std::string create = TqnDBMigration::version1SQLArray().at(6);  // zone_answer_table
  for (auto _ : state) {
    state.PauseTiming();
    auto folder = freshFolder(shape.onDisk);
    sqlite3* db = nullptr;
    sqlite3_open((folder / "plain.db").c_str(), &db);
    sqlite3_exec(db, "PRAGMA secure_delete = ON", nullptr, nullptr, nullptr);
    sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, "CREATE INDEX zone_answer_answer_user ON zone_answer_table (answer_id, user_id)", nullptr,
                 nullptr, nullptr);
    state.ResumeTiming();

    sqlite3_stmt* find = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM zone_answer_table WHERE answer_id = ? AND user_id = ?", -1, &find,
                       nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO zone_answer_table (answer_id, model_info, update_time, flag, user_id) "
                       "VALUES (?, ?, ?, ?, ?)",
                       -1, &insert, nullptr);
    if (shape.batch) sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (std::size_t i = 0; i < shape.rows; ++i) {
      const ZoneSelfAnswer& a = *rows[i];
      sqlite3_bind_int64(find, 1, a.getId());
      sqlite3_bind_int64(find, 2, kUser);
      int found = 0;
      while (sqlite3_step(find) == SQLITE_ROW) ++found;
      sqlite3_reset(find);
      if (found > 0) state.SkipWithError("a fresh file has no rows");
      std::string json = QJSONSerializeFactory::getInstance().serialize(a);
      sqlite3_bind_int64(insert, 1, a.getId());
      sqlite3_bind_text(insert, 2, json.data(), static_cast<int>(json.size()), SQLITE_TRANSIENT);
      sqlite3_bind_double(insert, 3, 1.0e9);
      sqlite3_bind_int64(insert, 4, a.getFlag());
      sqlite3_bind_int64(insert, 5, kUser);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    if (shape.batch) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(find);
    sqlite3_finalize(insert);

    auto list = std::make_shared<ZoneSelfAnswerList>();
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM zone_answer_table WHERE user_id = ? ORDER BY _id DESC", -1, &select,
                       nullptr);
    sqlite3_bind_int64(select, 1, kUser);
    while (sqlite3_step(select) == SQLITE_ROW) {
      auto a = std::make_shared<ZoneSelfAnswer>();
      const char* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
      QJSONSerializeFactory::getInstance().deserialize(
          std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(select, 1))), a);
      a->setUserId(sqlite3_column_int64(select, 3));
      a->setFlag(sqlite3_column_int(select, 4));
      list->add(a);
    }
    sqlite3_finalize(select);
    if (list->size() != shape.rows) state.SkipWithError("rows lost");
    benchmark::DoNotOptimize(list);

    state.PauseTiming();
    sqlite3_close(db);
    std::filesystem::remove_all(folder);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(shape.rows));
}

void shapes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"rows", "disk", "batch"});
  b->Args({10000, 1, 1});  // a batch on a real file
  b->Args({10000, 0, 1});  // the same in memory
  b->Args({10000, 0, 0});  // row by row in memory: the cost per row stays flat
  b->Args({1000, 0, 0});
  b->Unit(benchmark::kMillisecond)->Iterations(3);
}

// Row by row on a real file: a commit each, and each commit waits for the
// disk (the rollback journal's flushes, the same on both sides). On a
// shared disk a flush takes from a tenth of a millisecond to tens of them as
// the other writers come and go, so a few long runs compare the disk's
// moods, not the two layers: many short runs, interleaved, compare medians.
constexpr int kDiskRepetitions = 15;
void diskShape(benchmark::internal::Benchmark* b) {
  b->ArgNames({"rows", "disk", "batch"});
  b->Args({50, 1, 0});
  b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kDiskRepetitions);
}

}  // namespace

BENCHMARK(BM_DataBase_UpsertAndRead)->Apply(shapes);
BENCHMARK(BM_Sqlite3_UpsertAndRead)->Apply(shapes);
BENCHMARK(BM_DataBase_UpsertAndRead)->Apply(diskShape);
BENCHMARK(BM_Sqlite3_UpsertAndRead)->Apply(diskShape);

int main(int argc, char** argv) {
  const char* shapes[] = {"rows:10000/disk:1/batch:1", "rows:10000/disk:0/batch:1", "rows:10000/disk:0/batch:0",
                          "rows:1000/disk:0/batch:0"};
  for (const char* shape : shapes) {
    bench::comparePeer({std::string("BM_DataBase_UpsertAndRead/") + shape + "/iterations:3",
                        std::string("BM_Sqlite3_UpsertAndRead/") + shape + "/iterations:3", 1, 1.3, "same statements"});
  }
  const std::string disk = "rows:50/disk:1/batch:0/iterations:1/repeats:" + std::to_string(kDiskRepetitions);
  bench::comparePeer({"BM_DataBase_UpsertAndRead/" + disk, "BM_Sqlite3_UpsertAndRead/" + disk, 1, 1.3,
                      "same statements and flushes"});
  // The same pair on the calling thread's processor time: the layer's own work, the disk's waits left out.
  bench::comparePeer({"BM_DataBase_UpsertAndRead/" + disk, "BM_Sqlite3_UpsertAndRead/" + disk, 1, 1.3,
                      "the layers' own work", true});
  // Ten times the rows in ten times the time: no cost that grows with the table.
  bench::comparePeer({"BM_DataBase_UpsertAndRead/rows:10000/disk:0/batch:0/iterations:3",
                      "BM_DataBase_UpsertAndRead/rows:1000/disk:0/batch:0/iterations:3", 10, 1.3, "10k vs 10 x 1k"});
  return bench::runWithPeerRatios(argc, argv);
}
