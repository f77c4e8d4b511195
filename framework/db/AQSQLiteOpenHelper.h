#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/db/QDBModelGetter.h"
#include "framework/db/QDBModelSetter.h"
#include "framework/db/QDBProcessor.h"
#include "framework/db/QSQLiteDatabase.h"

// Opens a named, versioned database and runs the create, upgrade or
// downgrade hook in a transaction of its own. When any of that fails the
// database is closed again (a new file is deleted), so the next getDatabase
// starts over instead of running on the old schema.
class AQSQLiteOpenHelper {
 public:
  AQSQLiteOpenHelper(std::string name, std::uint64_t version);
  virtual ~AQSQLiteOpenHelper() = default;
  AQSQLiteOpenHelper(const AQSQLiteOpenHelper&) = delete;
  AQSQLiteOpenHelper& operator=(const AQSQLiteOpenHelper&) = delete;

  virtual void onCreate(QSQLiteDatabase& db);
  virtual void onUpgrade(QSQLiteDatabase& db, std::uint64_t oldVersion, std::uint64_t newVersion);
  virtual void onDowngrade(QSQLiteDatabase& db, std::uint64_t oldVersion, std::uint64_t newVersion);

  QSQLiteDatabase& getDatabase();
  virtual void close();

 protected:
  QSQLiteDatabase mDatabase;
};

// An open helper with the statement shapes and the mapping of model fields
// to statement arguments and result columns.
class AQDBOperator : public AQSQLiteOpenHelper {
 public:
  using AQSQLiteOpenHelper::AQSQLiteOpenHelper;

  // Made on first use (which opens the database) and kept until close.
  IQDBProcessor& getProcessor();

  // Reads the rows into the model (one row) or list (every row). Null when
  // the model is an object and no row came.
  QModelPtr selectModel(const QModelPtr& model, const QFieldSelection& fields, const std::string& sql,
                        const QDBArgs& args);
  // The same, the arguments taken from argsModel's selected fields and then args.
  QModelPtr selectModel(const QModelPtr& model, const QFieldSelection& fields, const AQBaseModel& argsModel,
                        const QFieldSelection& argsFields, const std::string& sql, const QDBArgs& args);
  // The arguments are the model's selected fields followed by args.
  std::int64_t insertModel(const AQBaseModel& model, const QFieldSelection& fields, const std::string& sql,
                           const QDBArgs& args);
  void updateModel(const AQBaseModel& model, const QFieldSelection& fields, const std::string& sql,
                   const QDBArgs& args);
  void replaceModel(const AQBaseModel& model, const QFieldSelection& fields, const std::string& sql,
                    const QDBArgs& args);
  void deleteModel(const AQBaseModel& model, const QFieldSelection& fields, const std::string& sql,
                   const QDBArgs& args);
  bool hasModel(const AQBaseModel& model, const QFieldSelection& fields, const std::string& sql,
                const QDBArgs& args);

  void close() override;

 private:
  std::unique_ptr<QDBProcessor> mProcessor;
};
