#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Keychain.h"
#include "services/storage/TqnAppData.h"
#include "services/storage/TqnDataBase.h"

// A private folder, a secure store in memory, settings and a database on
// files of their own, and a virtual clock.
class StorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    folder_ = std::filesystem::temp_directory_path() / ("tqn-storage-" + std::to_string(random()));
    std::filesystem::create_directories(folder_);
    keychain_ = std::make_shared<fnd::MemoryKeychain>();
    clock_ = std::make_shared<fnd::VirtualClock>();
    appData_ = std::make_shared<TqnAppData>(archivePath(), keychain_);
  }

  void TearDown() override {
    db_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  std::filesystem::path archivePath() const { return folder_ / TqnAppData::kFileName; }
  std::filesystem::path dbPath() const { return folder_ / "TQNDataBase"; }

  TqnDataBase& db() {
    if (!db_) {
      db_ = std::make_unique<TqnDataBase>(dbPath(), appData_);
      db_->setClock(clock_);
    }
    return *db_;
  }
  void closeDb() { db_.reset(); }

  void signIn(const std::string& userId) { appData_->setUserId(userId); }

  static std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Runs SQL on the file through a plain connection of its own.
  void rawExec(const std::string& sql) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath().c_str(), &raw), SQLITE_OK);
    char* error = nullptr;
    int rc = sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, &error);
    std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(raw);
    ASSERT_EQ(rc, SQLITE_OK) << message;
  }

  // The first column of every row of a query, as text.
  std::vector<std::string> rawColumn(const std::string& sql) {
    std::vector<std::string> values;
    sqlite3* raw = nullptr;
    if (sqlite3_open(dbPath().c_str(), &raw) != SQLITE_OK) return values;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(raw, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
      while (sqlite3_step(statement) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        values.emplace_back(text ? reinterpret_cast<const char*>(text) : "NULL");
      }
    }
    sqlite3_finalize(statement);
    sqlite3_close(raw);
    return values;
  }

  std::filesystem::path folder_;
  std::shared_ptr<fnd::MemoryKeychain> keychain_;
  std::shared_ptr<fnd::VirtualClock> clock_;
  std::shared_ptr<TqnAppData> appData_;
  std::unique_ptr<TqnDataBase> db_;
};
