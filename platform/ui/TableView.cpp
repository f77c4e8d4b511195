#include "platform/ui/TableView.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "platform/ui/Touch.h"

namespace ui {

namespace {

const Color kGroupedBackground = Color::hex(0xEFEFF4);

}  // namespace

TableView::TableView() : TableView(Rect{}, TableViewStyle::Plain) {}

TableView::TableView(const Rect& frame, TableViewStyle style) : ScrollView(frame), style_(style) {
  setAlwaysBounceVertical(true);
  setBackgroundColor(style == TableViewStyle::Grouped ? kGroupedBackground : Color::white());
  if (style == TableViewStyle::Grouped) sectionHeaderHeight_ = sectionFooterHeight_ = kGroupedSectionSpacing;
}

void TableView::setDelegate(const std::shared_ptr<TableViewDelegate>& delegate) {
  delegate_ = delegate;
  ScrollView::setDelegate(delegate);
}

void TableView::setSeparatorStyle(TableViewCellSeparatorStyle style) {
  separatorStyle_ = style;
  for (auto& [ip, cell] : cells_) applyCellLook(*cell);
}

void TableView::setSeparatorColor(const Color& color) {
  separatorColor_ = color;
  for (auto& [ip, cell] : cells_) applyCellLook(*cell);
}

void TableView::setSeparatorInset(const EdgeInsets& inset) {
  separatorInset_ = inset;
  for (auto& [ip, cell] : cells_) applyCellLook(*cell);
}

void TableView::setTableHeaderView(const std::shared_ptr<View>& view) {
  if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
  tableHeaderView_ = view;
  if (view) insertSubview(view, 0);
  if (loaded_) {
    computeLayout();
    tile();
  }
}

void TableView::setTableFooterView(const std::shared_ptr<View>& view) {
  if (tableFooterView_) tableFooterView_->removeFromSuperview();
  tableFooterView_ = view;
  if (view) insertSubview(view, 0);
  if (loaded_) {
    computeLayout();
    tile();
  }
}

// Reuse.

void TableView::registerClass(std::string_view className, const std::string& identifier) {
  cellClasses_[identifier] = std::string(className);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier) {
  auto& pool = cellPool_[identifier];
  if (!pool.empty()) {
    auto cell = pool.back();
    pool.pop_back();
    cell->prepareForReuse();
    return cell;
  }
  auto it = cellClasses_.find(identifier);
  if (it == cellClasses_.end()) return nullptr;
  auto cell = ClassRegistry::create<TableViewCell>(it->second);
  if (cell) cell->setReuseIdentifier(identifier);
  return cell;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier,
                                                              const IndexPath&) {
  auto cell = dequeueReusableCell(identifier);
  if (!cell) throw std::logic_error("no cell class registered for identifier " + identifier);
  return cell;
}

void TableView::registerHeaderFooterClass(std::string_view className, const std::string& identifier) {
  headerClasses_[identifier] = std::string(className);
}

std::shared_ptr<TableViewHeaderFooterView> TableView::dequeueReusableHeaderFooterView(
    const std::string& identifier) {
  auto& pool = headerPool_[identifier];
  if (!pool.empty()) {
    auto view = pool.back();
    pool.pop_back();
    view->prepareForReuse();
    return view;
  }
  auto it = headerClasses_.find(identifier);
  if (it == headerClasses_.end()) return nullptr;
  auto view = ClassRegistry::create<TableViewHeaderFooterView>(it->second);
  if (view) view->setReuseIdentifier(identifier);
  return view;
}

void TableView::recycle(const std::shared_ptr<TableViewCell>& cell) {
  cell->removeFromSuperview();
  cell->setHighlighted(false, false);
  if (!cell->reuseIdentifier().empty()) cellPool_[cell->reuseIdentifier()].push_back(cell);
}

void TableView::recycleSupplementary(const std::shared_ptr<View>& view) {
  view->removeFromSuperview();
  auto hf = std::dynamic_pointer_cast<TableViewHeaderFooterView>(view);
  if (hf && !hf->reuseIdentifier().empty()) headerPool_[hf->reuseIdentifier()].push_back(hf);
}

void TableView::dropAllViews() {
  for (auto& [ip, cell] : cells_) recycle(cell);
  cells_.clear();
  for (auto& [s, v] : headers_) recycleSupplementary(v);
  headers_.clear();
  for (auto& [s, v] : footers_) recycleSupplementary(v);
  footers_.clear();
}

// Layout.

double TableView::visibleHeight(double h) { return h <= std::numeric_limits<double>::min() ? 0 : h; }

void TableView::computeLayout() {
  sections_.clear();
  auto ds = dataSource();
  auto d = delegate();
  double y = tableHeaderView_ ? tableHeaderView_->frame().height() : 0;
  int count = ds ? std::max(0, ds->numberOfSectionsInTableView(*this)) : 0;
  for (int s = 0; s < count; ++s) {
    Section sec;
    sec.top = y;
    auto headerHeight = d ? d->tableViewHeightForHeaderInSection(*this, s) : std::nullopt;
    auto footerHeight = d ? d->tableViewHeightForFooterInSection(*this, s) : std::nullopt;
    // A grouped table treats an answer of 0 as "the usual spacing".
    if (style_ == TableViewStyle::Grouped && headerHeight && *headerHeight == 0) headerHeight.reset();
    if (style_ == TableViewStyle::Grouped && footerHeight && *footerHeight == 0) footerHeight.reset();
    sec.headerHeight = visibleHeight(headerHeight.value_or(sectionHeaderHeight_));
    sec.footerHeight = visibleHeight(footerHeight.value_or(sectionFooterHeight_));
    y += sec.headerHeight;
    int rows = std::max(0, ds->tableViewNumberOfRowsInSection(*this, s));
    sec.rowTops.reserve(static_cast<std::size_t>(rows));
    sec.rowHeights.reserve(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
      auto h = d ? d->tableViewHeightForRowAtIndexPath(*this, IndexPath::forRow(r, s)) : std::nullopt;
      double height = visibleHeight(h.value_or(rowHeight_));
      sec.rowTops.push_back(y);
      sec.rowHeights.push_back(height);
      y += height;
    }
    sec.rowsEnd = y;
    y += sec.footerHeight;
    sec.bottom = y;
    sections_.push_back(std::move(sec));
  }
  if (tableFooterView_) y += tableFooterView_->frame().height();
  setContentSize({bounds().width(), y});
  placeTableViews();
}

void TableView::placeTableViews() {
  double w = bounds().width();
  if (tableHeaderView_) tableHeaderView_->setFrame({0, 0, w, tableHeaderView_->frame().height()});
  if (tableFooterView_) {
    double h = tableFooterView_->frame().height();
    tableFooterView_->setFrame({0, contentSize().height - h, w, h});
  }
}

int TableView::numberOfRows(int section) const {
  if (section < 0 || section >= numberOfSections()) return 0;
  return static_cast<int>(sections_[static_cast<std::size_t>(section)].rowTops.size());
}

Rect TableView::rectForRow(const IndexPath& ip) const {
  if (ip.row < 0 || ip.row >= numberOfRows(ip.section)) return {};
  const auto& sec = sections_[static_cast<std::size_t>(ip.section)];
  auto r = static_cast<std::size_t>(ip.row);
  return {0, sec.rowTops[r], bounds().width(), sec.rowHeights[r]};
}

Rect TableView::rectForHeaderInSection(int section) const {
  if (section < 0 || section >= numberOfSections()) return {};
  const auto& sec = sections_[static_cast<std::size_t>(section)];
  return {0, sec.top, bounds().width(), sec.headerHeight};
}

Rect TableView::rectForFooterInSection(int section) const {
  if (section < 0 || section >= numberOfSections()) return {};
  const auto& sec = sections_[static_cast<std::size_t>(section)];
  return {0, sec.rowsEnd, bounds().width(), sec.footerHeight};
}

std::optional<IndexPath> TableView::indexPathForRow(Point p) const {
  for (std::size_t s = 0; s < sections_.size(); ++s) {
    const auto& sec = sections_[s];
    if (p.y < sec.top || p.y >= sec.bottom) continue;
    auto it = std::upper_bound(sec.rowTops.begin(), sec.rowTops.end(), p.y);
    if (it == sec.rowTops.begin()) return std::nullopt;
    auto r = static_cast<std::size_t>(it - sec.rowTops.begin() - 1);
    if (p.y < sec.rowTops[r] + sec.rowHeights[r])
      return IndexPath::forRow(static_cast<int>(r), static_cast<int>(s));
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const {
  for (const auto& [ip, c] : cells_) {
    if (c.get() == &cell) return ip;
  }
  return std::nullopt;
}

std::shared_ptr<TableViewCell> TableView::cellForRow(const IndexPath& ip) const {
  auto it = cells_.find(ip);
  return it == cells_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
  std::vector<std::shared_ptr<TableViewCell>> out;
  for (const auto& [ip, cell] : cells_) out.push_back(cell);
  return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
  std::vector<IndexPath> out;
  for (const auto& [ip, cell] : cells_) out.push_back(ip);
  return out;
}

std::shared_ptr<View> TableView::headerViewForSection(int section) const {
  auto it = headers_.find(section);
  return it == headers_.end() ? nullptr : it->second;
}

std::shared_ptr<View> TableView::footerViewForSection(int section) const {
  auto it = footers_.find(section);
  return it == footers_.end() ? nullptr : it->second;
}

void TableView::applyCellLook(TableViewCell& cell) {
  cell.setSeparator(separatorStyle_ != TableViewCellSeparatorStyle::None, separatorColor_);
  cell.setSeparatorInset(separatorInset_);
}

void TableView::showCell(const IndexPath& ip, const Rect& frame) {
  auto it = cells_.find(ip);
  if (it != cells_.end()) {
    it->second->setFrame(frame);
    return;
  }
  auto ds = dataSource();
  auto cell = ds ? ds->tableViewCellForRowAtIndexPath(*this, ip) : nullptr;
  if (!cell) throw std::logic_error("the table's data source gave no cell");
  cell->setFrame(frame);
  applyCellLook(*cell);
  cell->setEditing(editing_, false);
  cell->setSelected(selected_.count(ip) > 0, false);
  // Cells stay behind section headers, which may float over them.
  std::size_t index = 0;
  for (const auto& v : {tableHeaderView_, tableFooterView_}) {
    if (v && v->superview().get() == this) ++index;
  }
  insertSubview(cell, index);
  cell->layoutIfNeeded();
  cells_[ip] = cell;
  if (auto d = delegate()) d->tableViewWillDisplayCell(*this, *cell, ip);
}

void TableView::tileSupplementary(int section, bool header, const Rect& visible) {
  const auto& sec = sections_[static_cast<std::size_t>(section)];
  auto& views = header ? headers_ : footers_;
  double h = header ? sec.headerHeight : sec.footerHeight;
  Rect r = header ? rectForHeaderInSection(section) : rectForFooterInSection(section);
  // Plain tables keep a section's header at the top while its rows pass under it.
  if (header && style_ == TableViewStyle::Plain && h > 0) {
    double pinned = contentOffset().y + contentInset().top;
    r.origin.y = std::max(sec.top, std::min(pinned, sec.rowsEnd - h));
  }
  auto it = views.find(section);
  bool inSight = h > 0 && r.intersects(visible);
  if (!inSight) {
    if (it != views.end()) {
      recycleSupplementary(it->second);
      views.erase(it);
    }
    return;
  }
  if (it != views.end()) {
    it->second->setFrame(r);
    return;
  }
  auto d = delegate();
  auto view = d ? (header ? d->tableViewViewForHeaderInSection(*this, section)
                          : d->tableViewViewForFooterInSection(*this, section))
                : nullptr;
  if (!view) return;
  view->setFrame(r);
  addSubview(view);
  view->layoutIfNeeded();
  views[section] = view;
}

void TableView::tile() {
  if (!loaded_ || tiling_) return;
  tiling_ = true;
  Rect visible{contentOffset(), bounds().size};
  // Out of sight first, so their cells can serve the rows coming in.
  for (auto it = cells_.begin(); it != cells_.end();) {
    Rect r = rectForRow(it->first);
    if (r.height() > 0 && r.intersects(visible)) {
      ++it;
    } else {
      recycle(it->second);
      it = cells_.erase(it);
    }
  }
  for (std::size_t s = 0; s < sections_.size(); ++s) {
    const auto& sec = sections_[s];
    if (sec.bottom > visible.minY() && sec.top < visible.maxY()) {
      auto first = std::upper_bound(sec.rowTops.begin(), sec.rowTops.end(), visible.minY());
      std::size_t r =
          first == sec.rowTops.begin() ? 0 : static_cast<std::size_t>(first - sec.rowTops.begin() - 1);
      for (; r < sec.rowTops.size() && sec.rowTops[r] < visible.maxY(); ++r) {
        IndexPath ip = IndexPath::forRow(static_cast<int>(r), static_cast<int>(s));
        Rect rect = rectForRow(ip);
        if (rect.height() > 0 && rect.intersects(visible)) showCell(ip, rect);
      }
    }
    tileSupplementary(static_cast<int>(s), true, visible);
    tileSupplementary(static_cast<int>(s), false, visible);
  }
  for (auto& [s, v] : headers_) bringSubviewToFront(v);
  tiling_ = false;
}

void TableView::contentOffsetDidChange() { tile(); }

void TableView::layoutSubviews() {
  ScrollView::layoutSubviews();
  if (!loaded_) {
    reloadData();
    return;
  }
  // A new width changes every frame.
  if (contentSize().width != bounds().width()) {
    computeLayout();
    for (auto& [ip, cell] : cells_) cell->setFrame(rectForRow(ip));
  }
  tile();
}

// Reloads.

void TableView::reloadData() {
  loaded_ = true;
  dropAllViews();
  selected_.clear();
  touched_.reset();
  computeLayout();
  tile();
  dataDidReload();
}

void TableView::reloadRows(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation) {
  if (!loaded_) return reloadData();
  computeLayout();
  for (const auto& ip : indexPaths) {
    auto it = cells_.find(ip);
    if (it == cells_.end()) continue;
    recycle(it->second);
    cells_.erase(it);
  }
  for (auto& [ip, cell] : cells_) cell->setFrame(rectForRow(ip));
  tile();
}

void TableView::reloadSections(const std::vector<int>& sections, TableViewRowAnimation animation) {
  std::vector<IndexPath> rows;
  computeLayout();
  for (int s : sections) {
    for (int r = 0; r < numberOfRows(s); ++r) rows.push_back(IndexPath::forRow(r, s));
    for (auto* views : {&headers_, &footers_}) {
      if (auto it = views->find(s); it != views->end()) {
        recycleSupplementary(it->second);
        views->erase(it);
      }
    }
  }
  reloadRows(rows, animation);
}

void TableView::insertRows(const std::vector<IndexPath>&, TableViewRowAnimation) {
  // Rows shift: every visible cell may now stand for another row.
  dropAllViews();
  selected_.clear();
  computeLayout();
  tile();
  dataDidReload();
}

void TableView::deleteRows(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation) {
  insertRows(indexPaths, animation);
}

int TableView::dataItemCount() const {
  int total = 0;
  for (const auto& sec : sections_) total += static_cast<int>(sec.rowTops.size());
  return total;
}

void TableView::scrollToRow(const IndexPath& ip, TableViewScrollPosition position, bool animated) {
  Rect r = rectForRow(ip);
  if (r.isEmpty() && ip.row >= numberOfRows(ip.section)) return;
  double h = bounds().height();
  Point o = contentOffset();
  switch (position) {
    case TableViewScrollPosition::Top:
      o.y = r.minY();
      break;
    case TableViewScrollPosition::Middle:
      o.y = r.midY() - h / 2;
      break;
    case TableViewScrollPosition::Bottom:
      o.y = r.maxY() - h;
      break;
    case TableViewScrollPosition::None:
      if (r.minY() < o.y) {
        o.y = r.minY();
      } else if (r.maxY() > o.y + h) {
        o.y = r.maxY() - h;
      }
      break;
  }
  Point lo = minimumContentOffset(), hi = maximumContentOffset();
  o.y = std::max(lo.y, std::min(o.y, hi.y));
  setContentOffset(o, animated);
}

// Selection.

void TableView::setRowSelected(const IndexPath& ip, bool selected, bool animated) {
  if (selected) {
    selected_.insert(ip);
  } else {
    selected_.erase(ip);
  }
  if (auto cell = cellForRow(ip)) cell->setSelected(selected, animated);
}

void TableView::selectRow(const IndexPath& ip, bool animated, TableViewScrollPosition position) {
  if (ip.row < 0 || ip.row >= numberOfRows(ip.section)) return;
  bool multiple = editing_ ? allowsMultipleSelectionDuringEditing_ : allowsMultipleSelection_;
  if (!multiple) {
    for (auto other : std::set<IndexPath>(selected_)) {
      if (other != ip) setRowSelected(other, false, animated);
    }
  }
  setRowSelected(ip, true, animated);
  if (position != TableViewScrollPosition::None) scrollToRow(ip, position, animated);
}

void TableView::deselectRow(const IndexPath& ip, bool animated) { setRowSelected(ip, false, animated); }

std::optional<IndexPath> TableView::indexPathForSelectedRow() const {
  if (selected_.empty()) return std::nullopt;
  return *selected_.begin();
}

std::vector<IndexPath> TableView::indexPathsForSelectedRows() const {
  return {selected_.begin(), selected_.end()};
}

void TableView::setEditing(bool editing, bool animated) {
  if (editing == editing_) return;
  editing_ = editing;
  for (auto ip : std::set<IndexPath>(selected_)) setRowSelected(ip, false, animated);
  for (auto& [ip, cell] : cells_) cell->setEditing(editing, animated);
}

void TableView::tapRow(const IndexPath& ip) {
  auto d = delegate();
  bool multiple;
  if (editing_) {
    if (!allowsSelectionDuringEditing_ && !allowsMultipleSelectionDuringEditing_) return;
    multiple = allowsMultipleSelectionDuringEditing_;
  } else {
    if (!allowsSelection_) return;
    multiple = allowsMultipleSelection_;
  }
  if (multiple && selected_.count(ip)) {
    setRowSelected(ip, false, false);
    if (d) d->tableViewDidDeselectRowAtIndexPath(*this, ip);
    return;
  }
  if (!multiple) {
    for (auto other : std::set<IndexPath>(selected_)) {
      if (other == ip) continue;
      setRowSelected(other, false, false);
      if (d) d->tableViewDidDeselectRowAtIndexPath(*this, other);
    }
  }
  setRowSelected(ip, true, false);
  if (d) d->tableViewDidSelectRowAtIndexPath(*this, ip);
}

// Touches that reach the table come from its cells (or the space between them).

void TableView::touchesBegan(const TouchSet& touches, const Event& event) {
  touched_.reset();
  if (touches.size() == 1) {
    touched_ = indexPathForRow(touches.front()->locationInView(this));
    if (touchStoppedMotion()) touched_.reset();
    bool selectable = editing_ ? (allowsSelectionDuringEditing_ || allowsMultipleSelectionDuringEditing_)
                               : allowsSelection_;
    if (!selectable) touched_.reset();
    if (touched_) {
      if (auto cell = cellForRow(*touched_)) cell->setHighlighted(true, false);
    }
  }
  if (!touched_) ScrollView::touchesBegan(touches, event);
}

void TableView::touchesMoved(const TouchSet& touches, const Event& event) {
  if (!touched_) ScrollView::touchesMoved(touches, event);
}

void TableView::touchesEnded(const TouchSet& touches, const Event& event) {
  if (!touched_) return ScrollView::touchesEnded(touches, event);
  IndexPath ip = *touched_;
  touched_.reset();
  if (auto cell = cellForRow(ip)) cell->setHighlighted(false, false);
  auto now = indexPathForRow(touches.front()->locationInView(this));
  if (now == ip) tapRow(ip);
}

void TableView::touchesCancelled(const TouchSet& touches, const Event& event) {
  if (!touched_) return ScrollView::touchesCancelled(touches, event);
  if (auto cell = cellForRow(*touched_)) cell->setHighlighted(false, false);
  touched_.reset();
}

}  // namespace ui
