#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "services/storage/TqnSQLite.h"

// One schema version of the local database: a name, a version and the
// statements that create its tables. Later versions only add tables.
class TqnDBMigration {
 public:
  TqnDBMigration() = default;
  TqnDBMigration(std::string name, std::uint64_t version, std::vector<std::string> updateArray);

  const std::string& name() const { return mName; }
  std::uint64_t version() const { return mVersion; }
  const std::vector<std::string>& updateArray() const { return mUpdateArray; }

  // Runs the statements in order; stops at the first that fails (false).
  bool migrateDatabase(TqnSQLiteConnection& database, std::string* error) const;

  // Brings the file up to date on a connection of its own; true when every
  // pending version was applied.
  static bool migration(const std::filesystem::path& file);
  // The same on an open connection.
  static bool migration(TqnSQLiteConnection& database);

  static std::string version1Name();
  static std::string version2Name();
  static std::string version3Name();
  static std::string version4Name();
  static std::vector<std::string> version1SQLArray();
  static std::vector<std::string> version2SQLArray();
  static std::vector<std::string> version3SQLArray();
  static std::vector<std::string> version4SQLArray();

  // Indexes for the lookups that run per row (an upsert's find, a page
  // number, a history entry). Made with IF NOT EXISTS each time the file
  // opens, not as a schema version: no table changes, and a file keeps
  // opening in every version, which ignore indexes they do not know.
  static std::vector<std::string> indexSQLArray();
  // Runs them; false when one could not be made (its lookups still work, slower).
  static bool createIndexes(TqnSQLiteConnection& database);

  // Version 0 (empty) and the four versions, ascending.
  static std::vector<TqnDBMigration> knownMigrations();

 private:
  std::string mName;
  std::uint64_t mVersion = 0;
  std::vector<std::string> mUpdateArray;
};

// Keeps the applied versions in the table schema_migrations of the same
// file and applies the pending ones, each in its own transaction, in
// ascending order, stopping at the first failure.
class TqnSchemaMigrator {
 public:
  explicit TqnSchemaMigrator(TqnSQLiteConnection& database) : mDatabase(database) {}

  void addMigration(TqnDBMigration migration);
  bool hasMigrationsTable();
  bool createMigrationsTable();
  // Sorted ascending; empty when the table is missing.
  std::vector<std::uint64_t> appliedVersions();
  std::vector<std::uint64_t> pendingVersions();
  // Applies every pending version up to `version`.
  bool migrateDatabaseToVersion(std::uint64_t version);

  const std::string& lastError() const { return mError; }

 private:
  TqnSQLiteConnection& mDatabase;
  std::vector<TqnDBMigration> mMigrations;
  std::string mError;
};
