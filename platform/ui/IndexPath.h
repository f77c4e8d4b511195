#pragma once

#include <compare>
#include <functional>

namespace ui {

// A row (table) or item (collection) within a section. Ordered by section, then row.
struct IndexPath {
  int section = 0;
  int row = 0;

  static IndexPath forRow(int row, int section) { return {section, row}; }
  static IndexPath forItem(int item, int section) { return {section, item}; }
  int item() const { return row; }

  friend bool operator==(const IndexPath&, const IndexPath&) = default;
  friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

}  // namespace ui

template <>
struct std::hash<ui::IndexPath> {
  std::size_t operator()(const ui::IndexPath& p) const noexcept {
    return std::hash<long long>()((static_cast<long long>(p.section) << 32) ^ static_cast<unsigned>(p.row));
  }
};
