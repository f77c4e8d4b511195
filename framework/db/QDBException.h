#pragma once

#include <string>

#include "framework/base/QException.h"

// Raised by the database layer for a use it does not support (an argument it
// cannot bind, a field the row reader cannot read).
class QDBException : public QException {
 public:
  explicit QDBException(std::string message) : QException("QDBException", std::move(message)) {}
};

// An SQLite failure: "SQLiteOpenException" when a file cannot be opened,
// "SQLiteException" for a statement or a transaction.
class QSQLiteException : public QException {
 public:
  QSQLiteException(std::string name, std::string reason) : QException(std::move(name), std::move(reason)) {}

  static QSQLiteException open(const std::string& reason) { return {"SQLiteOpenException", reason}; }
  static QSQLiteException statement(const std::string& reason) { return {"SQLiteException", reason}; }
};
