#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"

namespace ui {

class TableView;

enum class TableViewStyle { Plain, Grouped };
enum class TableViewCellSeparatorStyle { None, SingleLine };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual int numberOfSectionsInTableView(TableView&) { return 1; }
  virtual int tableViewNumberOfRowsInSection(TableView&, int section) = 0;
  virtual std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView&, const IndexPath&) = 0;
  virtual bool tableViewCanEditRowAtIndexPath(TableView&, const IndexPath&) { return true; }
  virtual void tableViewCommitEditingStyle(TableView&, TableViewCellEditingStyle, const IndexPath&) {}
};

// All optional. Heights left unanswered (nullopt) fall back to the table's
// rowHeight, sectionHeaderHeight and sectionFooterHeight.
class TableViewDelegate : public ScrollViewDelegate {
 public:
  virtual std::optional<double> tableViewHeightForRowAtIndexPath(TableView&, const IndexPath&) { return {}; }
  virtual std::optional<double> tableViewHeightForHeaderInSection(TableView&, int) { return {}; }
  virtual std::optional<double> tableViewHeightForFooterInSection(TableView&, int) { return {}; }
  virtual std::shared_ptr<View> tableViewViewForHeaderInSection(TableView&, int) { return nullptr; }
  virtual std::shared_ptr<View> tableViewViewForFooterInSection(TableView&, int) { return nullptr; }
  virtual void tableViewWillDisplayCell(TableView&, TableViewCell&, const IndexPath&) {}
  virtual void tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath&) {}
  virtual void tableViewDidDeselectRowAtIndexPath(TableView&, const IndexPath&) {}
  virtual TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(TableView&, const IndexPath&) {
    return TableViewCellEditingStyle::Delete;
  }
};

// Rows in sections, with only the cells in sight kept as subviews: a cell
// that scrolls out goes to the reuse pool of its identifier, and
// dequeueReusableCell hands it out again. A height of 0, or of the smallest
// positive number (what screens write to hide a row or a header), shows nothing.
class TableView : public ScrollView {
  UI_CLASS(TableView, ScrollView)

 public:
  static constexpr double kDefaultRowHeight = 44;
  static constexpr double kGroupedSectionSpacing = 10;

  TableView();
  explicit TableView(const Rect& frame, TableViewStyle style = TableViewStyle::Plain);

  TableViewStyle style() const { return style_; }
  std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(const std::shared_ptr<TableViewDataSource>& dataSource) { dataSource_ = dataSource; }
  std::shared_ptr<TableViewDelegate> delegate() const { return delegate_.lock(); }
  // Also the scroll view's delegate.
  void setDelegate(const std::shared_ptr<TableViewDelegate>& delegate);

  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double height) { rowHeight_ = height; }
  double sectionHeaderHeight() const { return sectionHeaderHeight_; }
  void setSectionHeaderHeight(double height) { sectionHeaderHeight_ = height; }
  double sectionFooterHeight() const { return sectionFooterHeight_; }
  void setSectionFooterHeight(double height) { sectionFooterHeight_ = height; }
  TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
  void setSeparatorStyle(TableViewCellSeparatorStyle style);
  const Color& separatorColor() const { return separatorColor_; }
  void setSeparatorColor(const Color& color);
  // Applied to every cell shown (left and right are used).
  const EdgeInsets& separatorInset() const { return separatorInset_; }
  void setSeparatorInset(const EdgeInsets& inset);

  // Full width, above the first section / below the last; their height is kept.
  const std::shared_ptr<View>& tableHeaderView() const { return tableHeaderView_; }
  void setTableHeaderView(const std::shared_ptr<View>& view);
  const std::shared_ptr<View>& tableFooterView() const { return tableFooterView_; }
  void setTableFooterView(const std::shared_ptr<View>& view);

  // Reuse. A class registered under an identifier (by its ClassRegistry name)
  // makes a new cell when the pool is empty.
  void registerClass(std::string_view className, const std::string& identifier);
  template <class T>
  void registerClass(const std::string& identifier) {
    if (!ClassRegistry::isRegistered(T::kClassName)) ClassRegistry::registerClass<T>();
    registerClass(T::kClassName, identifier);
  }
  // A pooled cell (after prepareForReuse), a new one of the registered class, or null.
  std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier);
  // The same, but never null: std::logic_error when nothing is registered.
  std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier,
                                                     const IndexPath& indexPath);
  void registerHeaderFooterClass(std::string_view className, const std::string& identifier);
  template <class T>
  void registerHeaderFooterClass(const std::string& identifier) {
    if (!ClassRegistry::isRegistered(T::kClassName)) ClassRegistry::registerClass<T>();
    registerHeaderFooterClass(T::kClassName, identifier);
  }
  std::shared_ptr<TableViewHeaderFooterView> dequeueReusableHeaderFooterView(const std::string& identifier);

  // Asks the data source again; the selection is cleared.
  void reloadData();
  void reloadRows(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
  void reloadSections(const std::vector<int>& sections, TableViewRowAnimation animation);
  // The data source has already changed; the rows are laid out again.
  void insertRows(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
  void deleteRows(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);

  int numberOfSections() const { return static_cast<int>(sections_.size()); }
  int numberOfRows(int section) const;
  Rect rectForRow(const IndexPath& indexPath) const;
  Rect rectForHeaderInSection(int section) const;
  Rect rectForFooterInSection(int section) const;
  std::optional<IndexPath> indexPathForRow(Point point) const;
  std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
  // The cell in sight at that row, else null.
  std::shared_ptr<TableViewCell> cellForRow(const IndexPath& indexPath) const;
  std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
  std::vector<IndexPath> indexPathsForVisibleRows() const;
  std::shared_ptr<View> headerViewForSection(int section) const;
  std::shared_ptr<View> footerViewForSection(int section) const;

  void scrollToRow(const IndexPath& indexPath, TableViewScrollPosition position, bool animated);

  // Selection. Taps select (and in multi-selection modes toggle) and tell the
  // delegate; selectRow/deselectRow tell no one.
  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool allows) { allowsSelection_ = allows; }
  bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
  void setAllowsMultipleSelection(bool allows) { allowsMultipleSelection_ = allows; }
  bool allowsSelectionDuringEditing() const { return allowsSelectionDuringEditing_; }
  void setAllowsSelectionDuringEditing(bool allows) { allowsSelectionDuringEditing_ = allows; }
  bool allowsMultipleSelectionDuringEditing() const { return allowsMultipleSelectionDuringEditing_; }
  void setAllowsMultipleSelectionDuringEditing(bool allows) {
    allowsMultipleSelectionDuringEditing_ = allows;
  }
  void selectRow(const IndexPath& indexPath, bool animated, TableViewScrollPosition position);
  void deselectRow(const IndexPath& indexPath, bool animated);
  std::optional<IndexPath> indexPathForSelectedRow() const;
  // In row order.
  std::vector<IndexPath> indexPathsForSelectedRows() const;

  bool isEditing() const { return editing_; }
  void setEditing(bool editing) { setEditing(editing, false); }
  // Every cell hears setEditing; the selection is cleared.
  void setEditing(bool editing, bool animated);

  int dataItemCount() const override;
  int dataSectionCount() const override { return numberOfSections(); }

  void layoutSubviews() override;
  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void touchesCancelled(const TouchSet& touches, const Event& event) override;

 protected:
  void contentOffsetDidChange() override;

 private:
  struct Section {
    double top = 0;
    double headerHeight = 0;
    double footerHeight = 0;
    std::vector<double> rowTops;
    std::vector<double> rowHeights;
    double rowsEnd = 0;  // where the footer starts
    double bottom = 0;
  };

  static double visibleHeight(double h);
  void computeLayout();
  void tile();
  void tileSupplementary(int section, bool header, const Rect& visible);
  void showCell(const IndexPath& indexPath, const Rect& frame);
  void recycle(const std::shared_ptr<TableViewCell>& cell);
  void recycleSupplementary(const std::shared_ptr<View>& view);
  void dropAllViews();
  void applyCellLook(TableViewCell& cell);
  void tapRow(const IndexPath& indexPath);
  void setRowSelected(const IndexPath& indexPath, bool selected, bool animated);
  void placeTableViews();

  TableViewStyle style_ = TableViewStyle::Plain;
  std::weak_ptr<TableViewDataSource> dataSource_;
  std::weak_ptr<TableViewDelegate> delegate_;
  double rowHeight_ = kDefaultRowHeight;
  double sectionHeaderHeight_ = 0;
  double sectionFooterHeight_ = 0;
  TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
  Color separatorColor_ = Color::hex(0xC8C7CC);
  EdgeInsets separatorInset_{0, 15, 0, 0};
  std::shared_ptr<View> tableHeaderView_;
  std::shared_ptr<View> tableFooterView_;

  bool loaded_ = false;
  bool tiling_ = false;
  std::vector<Section> sections_;
  std::map<IndexPath, std::shared_ptr<TableViewCell>> cells_;
  std::map<int, std::shared_ptr<View>> headers_;
  std::map<int, std::shared_ptr<View>> footers_;
  std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> cellPool_;
  std::map<std::string, std::vector<std::shared_ptr<TableViewHeaderFooterView>>> headerPool_;
  std::map<std::string, std::string> cellClasses_;
  std::map<std::string, std::string> headerClasses_;

  bool allowsSelection_ = true;
  bool allowsMultipleSelection_ = false;
  bool allowsSelectionDuringEditing_ = false;
  bool allowsMultipleSelectionDuringEditing_ = false;
  bool editing_ = false;
  std::set<IndexPath> selected_;
  std::optional<IndexPath> touched_;
};

}  // namespace ui
