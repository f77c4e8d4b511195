#include "services/storage/TqnSQLTool.h"

#include <charconv>
#include <cmath>

#include "framework/base/QNumberText.h"

TqnColumnValues::TqnColumnValues(std::initializer_list<Entry> entries) {
  for (const Entry& entry : entries) set(entry.name, entry.value);
}

void TqnColumnValues::set(TqnSQLName name, TqnSQLValue value) {
  for (Entry& entry : mEntries) {
    if (entry.name == name) {
      entry.value = std::move(value);
      return;
    }
  }
  mEntries.push_back({name, std::move(value)});
}

const TqnSQLValue* TqnColumnValues::find(std::string_view name) const {
  for (const Entry& entry : mEntries) {
    if (entry.name.view() == name) return &entry.value;
  }
  return nullptr;
}

namespace {

std::string columnTypePart(const TqnColumnTypes& columnTypes) {
  std::string out;
  for (const TqnColumnType& column : columnTypes) {
    if (!out.empty()) out += ", ";
    out += column.name.view();
    out += ' ';
    out += column.type.view();
  }
  return out;
}

std::string head(std::string_view verb, TqnSQLName table) {
  std::string out(verb);
  out += table.view();
  out += ' ';
  return out;
}

}  // namespace

std::optional<std::string> TqnSQLTool::literal(const TqnSQLValue& value) {
  const TqnSQLValue::Storage& storage = value.storage();
  if (std::holds_alternative<std::monostate>(storage)) return std::string("NULL");
  if (const auto* number = std::get_if<std::int64_t>(&storage)) return qnum::formatInt(*number);
  if (const auto* real = std::get_if<double>(&storage)) {
    if (!std::isfinite(*real)) return std::nullopt;
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, *real);
    return std::string(buffer, result.ptr);
  }
  if (const auto* text = std::get_if<std::string>(&storage)) {
    // SQLite would end the statement text at a NUL byte.
    if (text->find('\0') != std::string::npos) return std::nullopt;
    std::string out = "'";
    for (char c : *text) {
      out += c;
      if (c == '\'') out += '\'';
    }
    out += '\'';
    return out;
  }
  const auto& bytes = std::get<TqnSQLBytes>(storage).data;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "X'";
  for (unsigned char c : bytes) {
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
  }
  out += '\'';
  return out;
}

std::optional<std::string> TqnSQLTool::getSQLValueString(const TqnSQLValue& value, int sqlType) {
  if (sqlType == 1) return std::string("?");
  if (sqlType == 0) return literal(value);
  return std::string();
}

int TqnSQLTool::dealWithColumnValues(const TqnColumnValues& columnValues, TqnSQLArguments* arguments) {
  if (!arguments) return 0;
  for (const auto& entry : columnValues) arguments->push_back(entry.value);
  return 1;
}

namespace {

// `keyword`, then "name = value " for each column, `separator` between them;
// nothing for no columns.
std::optional<std::string> assignmentsSQL(const TqnColumnValues& columnValues, TqnSQLArguments* arguments,
                                          std::string_view keyword, std::string_view separator) {
  if (columnValues.empty()) return std::string();
  int sqlType = TqnSQLTool::dealWithColumnValues(columnValues, arguments);
  std::string out(keyword);
  bool first = true;
  for (const auto& entry : columnValues) {
    auto fragment = TqnSQLTool::getSQLValueString(entry.value, sqlType);
    if (!fragment) return std::nullopt;
    if (!first) out += separator;
    first = false;
    out += entry.name.view();
    out += " = ";
    out += *fragment;
    out += ' ';
  }
  return out;
}

}  // namespace

std::optional<std::string> TqnSQLTool::whereSQLWithColumnValues(const TqnColumnValues& conditions,
                                                                TqnSQLArguments* arguments) {
  return assignmentsSQL(conditions, arguments, "where ", "and ");
}

std::optional<std::string> TqnSQLTool::setSQLWithColumnValues(const TqnColumnValues& columnValues,
                                                              TqnSQLArguments* arguments) {
  return assignmentsSQL(columnValues, arguments, "set ", ", ");
}

std::optional<std::string> TqnSQLTool::columnValueSQLWithColumnValues(const TqnColumnValues& columnValues,
                                                                      TqnSQLArguments* arguments) {
  if (columnValues.empty()) return std::string();
  int sqlType = dealWithColumnValues(columnValues, arguments);
  std::string names;
  std::string values;
  for (const auto& entry : columnValues) {
    auto fragment = getSQLValueString(entry.value, sqlType);
    if (!fragment) return std::nullopt;
    if (!names.empty()) {
      names += ',';
      values += ',';
    }
    names += entry.name.view();
    values += *fragment;
  }
  return "(" + names + ") values (" + values + ")";
}

std::string TqnSQLTool::querySQLConditionsWithOrderByColumn(TqnSQLOrderColumn orderByColumn, bool isDesc,
                                                            std::optional<std::uint64_t> limit,
                                                            std::optional<std::uint64_t> offset) {
  std::string out;
  if (orderByColumn) {
    out += "order by ";
    out += orderByColumn->view();
    out += ' ';
  }
  if (isDesc) out += "desc ";
  if (limit) out += "limit " + std::to_string(*limit) + " ";
  if (offset) out += "offset " + std::to_string(*offset) + " ";
  return out;
}

std::string TqnSQLTool::createSQLWithTable(TqnSQLName table, const TqnColumnTypes& columnTypes) {
  std::string out = head("create table if not exists ", table);
  if (!columnTypes.empty()) out += "(" + columnTypePart(columnTypes) + ")";
  return out;
}

std::string TqnSQLTool::alterAddColumnsSQLWithTable(TqnSQLName table, const TqnColumnTypes& columnTypes) {
  std::string out = head("alter table ", table);
  if (!columnTypes.empty()) out += "add " + columnTypePart(columnTypes);
  return out;
}

namespace {

std::optional<std::string> insertText(TqnSQLName table, const TqnColumnValues& columnValues,
                                      TqnSQLArguments* arguments) {
  auto part = TqnSQLTool::columnValueSQLWithColumnValues(columnValues, arguments);
  if (!part) return std::nullopt;
  return head("insert into ", table) + *part;
}

std::optional<std::string> deleteText(TqnSQLName table, const TqnColumnValues& conditions,
                                      TqnSQLArguments* arguments) {
  auto where = TqnSQLTool::whereSQLWithColumnValues(conditions, arguments);
  if (!where) return std::nullopt;
  return head("delete from ", table) + *where;
}

std::optional<std::string> updateText(TqnSQLName table, const TqnColumnValues& columnValues,
                                      const TqnColumnValues& conditions, TqnSQLArguments* arguments) {
  // The set part's values come first, so they line up with the "?" marks.
  auto set = TqnSQLTool::setSQLWithColumnValues(columnValues, arguments);
  if (!set) return std::nullopt;
  auto where = TqnSQLTool::whereSQLWithColumnValues(conditions, arguments);
  if (!where) return std::nullopt;
  return head("update ", table) + *set + " " + *where;
}

std::optional<std::string> selectText(TqnSQLName table, const TqnColumnValues& conditions,
                                      TqnSQLOrderColumn orderByColumn, bool isDesc,
                                      std::optional<std::uint64_t> limit, std::optional<std::uint64_t> offset,
                                      TqnSQLArguments* arguments) {
  auto where = TqnSQLTool::whereSQLWithColumnValues(conditions, arguments);
  if (!where) return std::nullopt;
  return head("select * from ", table) + *where +
         TqnSQLTool::querySQLConditionsWithOrderByColumn(orderByColumn, isDesc, limit, offset);
}

}  // namespace

std::string TqnSQLTool::insertBoundSQLWithTable(TqnSQLName table, const TqnColumnValues& columnValues,
                                                TqnSQLArguments& arguments) {
  return *insertText(table, columnValues, &arguments);
}

std::string TqnSQLTool::deleteBoundSQLWithTable(TqnSQLName table, const TqnColumnValues& conditions,
                                                TqnSQLArguments& arguments) {
  return *deleteText(table, conditions, &arguments);
}

std::string TqnSQLTool::updateBoundSQLWithTable(TqnSQLName table, const TqnColumnValues& columnValues,
                                                const TqnColumnValues& conditions,
                                                TqnSQLArguments& arguments) {
  return *updateText(table, columnValues, conditions, &arguments);
}

std::string TqnSQLTool::selectBoundSQLWithTable(TqnSQLName table, const TqnColumnValues& conditions,
                                                TqnSQLOrderColumn orderByColumn, bool isDesc,
                                                std::optional<std::uint64_t> limit,
                                                std::optional<std::uint64_t> offset,
                                                TqnSQLArguments& arguments) {
  return *selectText(table, conditions, orderByColumn, isDesc, limit, offset, &arguments);
}

std::string TqnSQLTool::selectBoundSQLWithTable(TqnSQLName table, const TqnColumnValues& conditions,
                                                TqnSQLOrderColumn orderByColumn, bool isDesc,
                                                TqnSQLArguments& arguments) {
  return selectBoundSQLWithTable(table, conditions, orderByColumn, isDesc, std::nullopt, std::nullopt,
                                 arguments);
}

std::string TqnSQLTool::selectBoundSQLWithTable(TqnSQLName table, const TqnColumnValues& conditions,
                                                TqnSQLArguments& arguments) {
  return selectBoundSQLWithTable(table, conditions, std::nullopt, false, arguments);
}

std::optional<std::string> TqnSQLTool::insertSQLWithTable(TqnSQLName table,
                                                          const TqnColumnValues& columnValues) {
  return insertText(table, columnValues, nullptr);
}

std::optional<std::string> TqnSQLTool::deleteSQLWithTable(TqnSQLName table,
                                                          const TqnColumnValues& conditions) {
  return deleteText(table, conditions, nullptr);
}

std::optional<std::string> TqnSQLTool::updateSQLWithTable(TqnSQLName table,
                                                          const TqnColumnValues& columnValues,
                                                          const TqnColumnValues& conditions) {
  return updateText(table, columnValues, conditions, nullptr);
}

std::optional<std::string> TqnSQLTool::selectSQLWithTable(TqnSQLName table, const TqnColumnValues& conditions,
                                                          TqnSQLOrderColumn orderByColumn, bool isDesc,
                                                          std::optional<std::uint64_t> limit,
                                                          std::optional<std::uint64_t> offset) {
  return selectText(table, conditions, orderByColumn, isDesc, limit, offset, nullptr);
}

std::optional<std::string> TqnSQLTool::selectSQLWithTable(TqnSQLName table, const TqnColumnValues& conditions,
                                                          TqnSQLOrderColumn orderByColumn, bool isDesc) {
  return selectSQLWithTable(table, conditions, orderByColumn, isDesc, std::nullopt, std::nullopt);
}

std::optional<std::string> TqnSQLTool::selectSQLWithTable(TqnSQLName table,
                                                          const TqnColumnValues& conditions) {
  return selectSQLWithTable(table, conditions, std::nullopt, false);
}
