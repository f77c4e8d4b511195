#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// SQL text of the local database. Table, column, type and order names only
// ever come from literals in code: their types can be made from a string
// literal at compile time and from nothing else, so outside input can reach
// a statement only as a value.

namespace tqn_sql_detail {
// Never defined: calling it from a consteval constructor stops the build on
// a literal that is not a plain name.
void nameIsNotAPlainSQLIdentifier();
void typeIsNotAPlainSQLTypeText();
}  // namespace tqn_sql_detail

// A table or column name: letters, digits and '_', not starting with a digit.
class TqnSQLName {
 public:
  template <std::size_t N>
  consteval TqnSQLName(const char (&text)[N]) : mText(text, N - 1) {
    if (mText.empty() || (mText[0] >= '0' && mText[0] <= '9')) tqn_sql_detail::nameIsNotAPlainSQLIdentifier();
    for (char c : mText) {
      bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
      if (!plain) tqn_sql_detail::nameIsNotAPlainSQLIdentifier();
    }
  }
  constexpr std::string_view view() const { return mText; }
  constexpr bool operator==(const TqnSQLName& other) const { return mText == other.mText; }

 private:
  std::string_view mText;
};

// The order column of a select, or none.
class TqnSQLOrderColumn {
 public:
  constexpr TqnSQLOrderColumn() = default;
  constexpr TqnSQLOrderColumn(std::nullopt_t) {}
  constexpr TqnSQLOrderColumn(TqnSQLName name) : mName(name) {}
  template <std::size_t N>
  consteval TqnSQLOrderColumn(const char (&text)[N]) : mName(TqnSQLName(text)) {}

  constexpr explicit operator bool() const { return mName.has_value(); }
  constexpr TqnSQLName operator*() const { return *mName; }
  constexpr const TqnSQLName* operator->() const { return &*mName; }

 private:
  std::optional<TqnSQLName> mName;
};

// A column type text such as "INTEGER primary key autoincrement".
class TqnSQLType {
 public:
  template <std::size_t N>
  consteval TqnSQLType(const char (&text)[N]) : mText(text, N - 1) {
    if (mText.empty()) tqn_sql_detail::typeIsNotAPlainSQLTypeText();
    for (char c : mText) {
      bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == ' ';
      if (!plain) tqn_sql_detail::typeIsNotAPlainSQLTypeText();
    }
  }
  constexpr std::string_view view() const { return mText; }

 private:
  std::string_view mText;
};

// A byte block (a BLOB column).
struct TqnSQLBytes {
  std::string data;
  bool operator==(const TqnSQLBytes&) const = default;
};

// One value of a column map or an argument list: NULL, a 64-bit integer, a
// double, a text or bytes.
class TqnSQLValue {
 public:
  using Storage = std::variant<std::monostate, std::int64_t, double, std::string, TqnSQLBytes>;

  TqnSQLValue() = default;
  TqnSQLValue(int v) : mValue(std::int64_t{v}) {}
  TqnSQLValue(unsigned v) : mValue(std::int64_t{v}) {}
  TqnSQLValue(long v) : mValue(std::int64_t{v}) {}
  TqnSQLValue(long long v) : mValue(std::int64_t{v}) {}
  TqnSQLValue(unsigned long v) : mValue(static_cast<std::int64_t>(v)) {}
  TqnSQLValue(unsigned long long v) : mValue(static_cast<std::int64_t>(v)) {}
  TqnSQLValue(bool v) : mValue(std::int64_t{v ? 1 : 0}) {}
  TqnSQLValue(double v) : mValue(v) {}
  TqnSQLValue(std::string v) : mValue(std::move(v)) {}
  TqnSQLValue(std::string_view v) : mValue(std::string(v)) {}
  TqnSQLValue(const char* v) : mValue(std::string(v)) {}
  TqnSQLValue(TqnSQLBytes v) : mValue(std::move(v)) {}

  bool isNull() const { return std::holds_alternative<std::monostate>(mValue); }
  template <class T>
  const T* get() const {
    return std::get_if<T>(&mValue);
  }
  const Storage& storage() const { return mValue; }
  bool operator==(const TqnSQLValue&) const = default;

 private:
  Storage mValue;
};

using TqnSQLArguments = std::vector<TqnSQLValue>;

// Column name to value, in insertion order; setting a name again replaces
// its value in place. Names and values are always enumerated together, so
// the n-th name of a statement and its n-th argument belong together.
class TqnColumnValues {
 public:
  struct Entry {
    TqnSQLName name;
    TqnSQLValue value;
  };

  TqnColumnValues() = default;
  TqnColumnValues(std::initializer_list<Entry> entries);

  void set(TqnSQLName name, TqnSQLValue value);
  const TqnSQLValue* find(std::string_view name) const;
  bool empty() const { return mEntries.empty(); }
  std::size_t size() const { return mEntries.size(); }
  std::vector<Entry>::const_iterator begin() const { return mEntries.begin(); }
  std::vector<Entry>::const_iterator end() const { return mEntries.end(); }

 private:
  std::vector<Entry> mEntries;
};

struct TqnColumnType {
  TqnSQLName name;
  TqnSQLType type;
};
using TqnColumnTypes = std::vector<TqnColumnType>;

// Builds statement text; runs nothing. The bound forms put "?" for every
// value and append the values, left to right, to the argument list (which is
// extended, never replaced). The unbound forms write each value as an SQL
// literal and answer nothing when a value has no literal (a non-finite
// number, a text holding a NUL byte).
class TqnSQLTool {
 public:
  static std::string createSQLWithTable(TqnSQLName table, const TqnColumnTypes& columnTypes);
  static std::string alterAddColumnsSQLWithTable(TqnSQLName table, const TqnColumnTypes& columnTypes);

  static std::string insertBoundSQLWithTable(TqnSQLName table, const TqnColumnValues& columnValues,
                                             TqnSQLArguments& arguments);
  static std::string deleteBoundSQLWithTable(TqnSQLName table, const TqnColumnValues& conditions,
                                             TqnSQLArguments& arguments);
  static std::string updateBoundSQLWithTable(TqnSQLName table, const TqnColumnValues& columnValues,
                                             const TqnColumnValues& conditions, TqnSQLArguments& arguments);
  static std::string selectBoundSQLWithTable(TqnSQLName table, const TqnColumnValues& conditions,
                                             TqnSQLOrderColumn orderByColumn, bool isDesc,
                                             std::optional<std::uint64_t> limit,
                                             std::optional<std::uint64_t> offset, TqnSQLArguments& arguments);
  static std::string selectBoundSQLWithTable(TqnSQLName table, const TqnColumnValues& conditions,
                                             TqnSQLOrderColumn orderByColumn, bool isDesc,
                                             TqnSQLArguments& arguments);
  static std::string selectBoundSQLWithTable(TqnSQLName table, const TqnColumnValues& conditions,
                                             TqnSQLArguments& arguments);

  static std::optional<std::string> insertSQLWithTable(TqnSQLName table, const TqnColumnValues& columnValues);
  static std::optional<std::string> deleteSQLWithTable(TqnSQLName table, const TqnColumnValues& conditions);
  static std::optional<std::string> updateSQLWithTable(TqnSQLName table, const TqnColumnValues& columnValues,
                                                       const TqnColumnValues& conditions);
  static std::optional<std::string> selectSQLWithTable(TqnSQLName table, const TqnColumnValues& conditions,
                                                       TqnSQLOrderColumn orderByColumn, bool isDesc,
                                                       std::optional<std::uint64_t> limit,
                                                       std::optional<std::uint64_t> offset);
  static std::optional<std::string> selectSQLWithTable(TqnSQLName table, const TqnColumnValues& conditions,
                                                       TqnSQLOrderColumn orderByColumn, bool isDesc);
  static std::optional<std::string> selectSQLWithTable(TqnSQLName table, const TqnColumnValues& conditions);

  // The shared parts. With an argument list they are bound (never fail);
  // with nullptr they are unbound.
  static std::optional<std::string> whereSQLWithColumnValues(const TqnColumnValues& conditions,
                                                             TqnSQLArguments* arguments);
  static std::optional<std::string> setSQLWithColumnValues(const TqnColumnValues& columnValues,
                                                           TqnSQLArguments* arguments);
  static std::optional<std::string> columnValueSQLWithColumnValues(const TqnColumnValues& columnValues,
                                                                   TqnSQLArguments* arguments);
  static std::string querySQLConditionsWithOrderByColumn(TqnSQLOrderColumn orderByColumn, bool isDesc,
                                                         std::optional<std::uint64_t> limit,
                                                         std::optional<std::uint64_t> offset);
  // Appends the map's values to the list when there is one: 1 (bound), else 0 (unbound).
  static int dealWithColumnValues(const TqnColumnValues& columnValues, TqnSQLArguments* arguments);
  // sqlType 1: "?"; 0: the value as an SQL literal (nothing when it has none); other: "".
  static std::optional<std::string> getSQLValueString(const TqnSQLValue& value, int sqlType);
  // The value as an SQL literal: texts quoted with inner quotes doubled,
  // numbers as numbers, bytes as X'..', NULL as NULL.
  static std::optional<std::string> literal(const TqnSQLValue& value);
};
