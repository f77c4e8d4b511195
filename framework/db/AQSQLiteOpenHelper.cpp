/*
 * Opens a versioned database on demand and runs model-based statements on it. getDatabase brings
 * the schema to the wanted version before anyone gets the database. Each AQDBOperator statement
 * reaches it through getProcessor, so no explicit opening call is needed. On the way in,
 * QDBModelSetter turns model fields into arguments; on the way out, QDBModelGetter puts columns
 * into the model.
 */
#include "framework/db/AQSQLiteOpenHelper.h"

#include "framework/base/QLog.h"

AQSQLiteOpenHelper::AQSQLiteOpenHelper(std::string name, std::uint64_t version)
    : mDatabase(std::move(name), version) {}

// The default hooks only log. An override runs inside the transaction that getDatabase has begun,
// and an exception from it abandons the opening.
void AQSQLiteOpenHelper::onCreate(QSQLiteDatabase&) { qlog::debug("onCreate"); }

void AQSQLiteOpenHelper::onUpgrade(QSQLiteDatabase&, std::uint64_t oldVersion, std::uint64_t newVersion) {
  qlog::debug("onUpgrade old is " + std::to_string(oldVersion) + ", new is " + std::to_string(newVersion));
}

void AQSQLiteOpenHelper::onDowngrade(QSQLiteDatabase&, std::uint64_t oldVersion, std::uint64_t newVersion) {
  qlog::debug("onDowngrade old is " + std::to_string(oldVersion) + ", new is " + std::to_string(newVersion));
}

QSQLiteDatabase& AQSQLiteOpenHelper::getDatabase() {
  // An open database has been through the version step already, so the hooks run at most once for
  // each opening.
  if (mDatabase.isOpen()) return mDatabase;
  mDatabase.open();
  if (mDatabase.isNew()) {
    try {
      // The version table is made in the same transaction as the rest, so a
      // process that dies here leaves a file that is new again next time.
      mDatabase.beginTransaction();
      mDatabase.createVersionRecord();
      onCreate(mDatabase);
      // The version is written after the hook and in the same transaction, so it is recorded only
      // together with the schema it describes.
      mDatabase.updateVersion();
      mDatabase.setTransactionSuccessful();
      mDatabase.endTransaction();
    } catch (...) {
      mDatabase.deleteDB();
      throw;
    }
    return mDatabase;
  }
  const std::uint64_t oldVersion = mDatabase.getOldVersion();
  const std::uint64_t newVersion = mDatabase.getVersion();
  if (oldVersion == newVersion) return mDatabase;
  try {
    mDatabase.beginTransaction();
    // With a wanted version of 3, a file at 2 gets onUpgrade(db, 2, 3) and a file at 4 gets
    // onDowngrade(db, 4, 3).
    if (oldVersion < newVersion) {
      onUpgrade(mDatabase, oldVersion, newVersion);
    } else {
      onDowngrade(mDatabase, oldVersion, newVersion);
    }
    mDatabase.updateVersion();
    mDatabase.setTransactionSuccessful();
    mDatabase.endTransaction();
  } catch (...) {
    // Closing rolls back whatever the hook began; the file keeps its old version.
    mDatabase.close();
    throw;
  }
  return mDatabase;
}

void AQSQLiteOpenHelper::close() { mDatabase.close(); }

// ---- AQDBOperator ----

IQDBProcessor& AQDBOperator::getProcessor() {
  // Asked for on each call, not just the first, so a database that is no longer open is opened
  // again before the processor is used.
  QSQLiteDatabase& db = getDatabase();
  if (!mProcessor) mProcessor = std::make_unique<QDBProcessor>(db);
  return *mProcessor;
}

QModelPtr AQDBOperator::selectModel(const QModelPtr& model, const QFieldSelection& fields,
                                    const std::string& sql, const QDBArgs& args) {
  QDBModelGetter getter(model, fields);
  const bool any = getProcessor().select(sql, args, &getter);
  // The caller's own model is filled and returned. A list that received no rows comes back as it
  // was, not as null.
  return !any && model->isObject() ? nullptr : model;
}

QModelPtr AQDBOperator::selectModel(const QModelPtr& model, const QFieldSelection& fields,
                                    const AQBaseModel& argsModel, const QFieldSelection& argsFields,
                                    const std::string& sql, const QDBArgs& args) {
  return selectModel(model, fields, sql, QDBModelSetter::fillArgs(argsModel, argsFields, args));
}

std::int64_t AQDBOperator::insertModel(const AQBaseModel& model, const QFieldSelection& fields,
                                       const std::string& sql, const QDBArgs& args) {
  return getProcessor().insert(sql, QDBModelSetter::fillArgs(model, fields, args));
}

// Parameters in the SQL must follow the argument order: with two selected fields and one extra
// argument, as in "SET a = ?, b = ? WHERE id = ?", the fields take the first two places and the
// extra one the third.
void AQDBOperator::updateModel(const AQBaseModel& model, const QFieldSelection& fields,
                               const std::string& sql, const QDBArgs& args) {
  getProcessor().update(sql, QDBModelSetter::fillArgs(model, fields, args));
}

void AQDBOperator::replaceModel(const AQBaseModel& model, const QFieldSelection& fields,
                                const std::string& sql, const QDBArgs& args) {
  getProcessor().replace(sql, QDBModelSetter::fillArgs(model, fields, args));
}

void AQDBOperator::deleteModel(const AQBaseModel& model, const QFieldSelection& fields,
                               const std::string& sql, const QDBArgs& args) {
  getProcessor().remove(sql, QDBModelSetter::fillArgs(model, fields, args));
}

bool AQDBOperator::hasModel(const AQBaseModel& model, const QFieldSelection& fields, const std::string& sql,
                            const QDBArgs& args) {
  return getProcessor().hasData(sql, QDBModelSetter::fillArgs(model, fields, args));
}

void AQDBOperator::close() {
  // The processor was made over this database, so it goes first; the next getProcessor makes a new
  // one.
  mProcessor.reset();
  // The qualified name is needed, since a plain close() would call this override again.
  AQSQLiteOpenHelper::close();
}
