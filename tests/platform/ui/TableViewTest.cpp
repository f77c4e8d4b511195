/*
 * Checks a table view from layout to pixels: which cells it makes and reuses, how taps, edit mode
 * and scrolling affect the selection, where rows and headers lie, and what is drawn. Source
 * supplies the rows and also acts as delegate, recording what it is asked and told, while
 * CountedCell records what each cell hears. A test changes the fields of source_ and then calls
 * reloadData() so that the table reads them. Most positions are worked out from the default row
 * height of 44 and a table of 320 by 568 points.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <set>

#include "platform/ui/Renderer.h"
#include "platform/ui/TableView.h"
#include "tests/platform/ui/ScrollFixture.h"
#include "tests/support/Screenshots.h"

namespace table_view_test {

using namespace scrolltest;
using touchtest::Fingers;
using ui::IndexPath;
using ui::Point;
using ui::Rect;
using ui::TableView;
using ui::TableViewCell;
using Strings = std::vector<std::string>;

// Gives section and row, as in "0.5"; the cells' texts and the delegate log both use this form, so
// they can be compared directly.
std::string str(const IndexPath& ip) { return std::to_string(ip.section) + "." + std::to_string(ip.row); }

// Counts how many were made and writes down the state changes it hears.
class CountedCell : public TableViewCell {
  UI_CLASS(CountedCell, TableViewCell)

 public:
  CountedCell() { ++made; }
  // Shared by all cells of the class, so it carries over from test to test unless it is reset; the
  // fixture does that.
  static inline int made = 0;
  std::vector<std::string> heard;
  int reused = 0;

  // The overrides call the base first, so the cell really changes state, and only then note what
  // they heard.
  void setSelected(bool selected, bool animated) override {
    TableViewCell::setSelected(selected, animated);
    heard.push_back(selected ? "selected" : "unselected");
  }
  void setHighlighted(bool highlighted, bool animated) override {
    TableViewCell::setHighlighted(highlighted, animated);
    heard.push_back(highlighted ? "highlighted" : "unhighlighted");
  }
  void setEditing(bool editing, bool animated) override {
    TableViewCell::setEditing(editing, animated);
    heard.push_back(editing ? "editing" : "not editing");
  }
  void prepareForReuse() override {
    TableViewCell::prepareForReuse();
    ++reused;
  }
};

// One object serves as data source and delegate. By default it offers a single section of 100
// rows, with the table's own heights and no header views.
struct Source : ui::TableViewDataSource, ui::TableViewDelegate {
  std::vector<int> rows{100};
  // An empty optional leaves the height to the table; a test puts in its own function to size
  // single rows.
  std::function<std::optional<double>(const IndexPath&)> height = [](const IndexPath&) {
    return std::nullopt;
  };
  std::map<int, double> headerHeights;
  std::map<int, double> footerHeights;
  bool headerViews = false;
  Strings log;
  std::vector<IndexPath> displayed;
  // Counts requests for cells, so a test can tell a reload of one row from a reload of everything.
  int asked = 0;

  int numberOfSectionsInTableView(TableView&) override { return static_cast<int>(rows.size()); }
  int tableViewNumberOfRowsInSection(TableView&, int s) override { return rows[static_cast<std::size_t>(s)]; }
  std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& t, const IndexPath& ip) override {
    ++asked;
    auto cell = t.dequeueReusableCell("cell", ip);
    // A reused cell still carries the text of its last row, so the text is set on every request.
    cell->textLabel()->setText(str(ip));
    return cell;
  }
  std::optional<double> tableViewHeightForRowAtIndexPath(TableView&, const IndexPath& ip) override {
    return height(ip);
  }
  std::optional<double> tableViewHeightForHeaderInSection(TableView&, int s) override {
    if (auto it = headerHeights.find(s); it != headerHeights.end()) return it->second;
    return std::nullopt;
  }
  std::optional<double> tableViewHeightForFooterInSection(TableView&, int s) override {
    if (auto it = footerHeights.find(s); it != footerHeights.end()) return it->second;
    return std::nullopt;
  }
  std::shared_ptr<ui::View> tableViewViewForHeaderInSection(TableView& t, int s) override {
    if (!headerViews) return nullptr;
    auto view = t.dequeueReusableHeaderFooterView("header");
    // The pool returns null when it has no header view to give, so one is made here. It gets the
    // same identifier, under which the pool can hand it out again later.
    if (!view) view = std::make_shared<ui::TableViewHeaderFooterView>("header");
    view->textLabel()->setText("section " + std::to_string(s));
    return view;
  }
  void tableViewWillDisplayCell(TableView&, TableViewCell&, const IndexPath& ip) override {
    displayed.push_back(ip);
  }
  void tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath& ip) override {
    log.push_back("select " + str(ip));
  }
  void tableViewDidDeselectRowAtIndexPath(TableView&, const IndexPath& ip) override {
    log.push_back("deselect " + str(ip));
  }
};

class TableViewTest : public testing::Test {
 protected:
  // The class has to be registered before the table first asks for a cell, since the source only
  // dequeues cells and never makes one.
  TableViewTest() {
    CountedCell::made = 0;
    table_ = std::make_shared<TableView>(Rect{0, 0, 320, 568});
    table_->registerClass<CountedCell>("cell");
    table_->setDataSource(source_);
    table_->setDelegate(source_);
    f_.window()->addSubview(table_);
  }

  // Gives null for a row that has no cell at the moment, such as one scrolled out of sight, so
  // tests ask only for rows on the screen.
  std::shared_ptr<CountedCell> cell(int row, int section = 0) {
    return std::dynamic_pointer_cast<CountedCell>(table_->cellForRow(IndexPath::forRow(row, section)));
  }
  // The middle of a row, in window coordinates.
  Point at(int row, int section = 0) {
    // The row's rectangle is in the table's content coordinates, and the conversion takes in the
    // scroll position. A point worked out before scrolling no longer lies on its row afterwards.
    Rect r = table_->rectForRow(IndexPath::forRow(row, section));
    return table_->convertPoint(r.center(), f_.window());
  }

  Fingers f_;
  std::shared_ptr<Source> source_ = std::make_shared<Source>();
  std::shared_ptr<TableView> table_;
};

TEST_F(TableViewTest, ScrollingAHundredRowsMakesAScreenfulOfCellsPlusOne) {
  f_.wait(0ms);  // the first layout pass loads the rows
  f_.main()->runUntilIdle();
  EXPECT_EQ(table_->visibleCells().size(), 13u);  // 568 / 44, rounded up
  while (table_->contentOffset().y < table_->maximumContentOffset().y) {
    drag(f_, {160, 500}, {0, -400}, true);
    f_.wait(1s);
    // Between two row edges one more row shows: at offset 43 the table covers 43 to 611, which
    // touches rows 0 to 13, 14 in all.
    EXPECT_LE(table_->visibleCells().size(), 14u);
  }
  // Reuse is what keeps this at 14; without it the trip down would make a cell for each of the 100
  // rows.
  EXPECT_EQ(CountedCell::made, 14);
  EXPECT_EQ(table_->contentSize().height, 4400);
  EXPECT_NE(table_->cellForRow(IndexPath::forRow(99, 0)), nullptr);
  EXPECT_EQ(table_->cellForRow(IndexPath::forRow(0, 0)), nullptr);
  // Every row was shown on the way down (a bounce at the end may show a row
  // twice), each cell placed on its row.
  std::set<IndexPath> shown(source_->displayed.begin(), source_->displayed.end());
  // Collecting the paths in a set drops the repeats, so 100 means that no row was skipped.
  EXPECT_EQ(shown.size(), 100u);
  for (const auto& c : table_->visibleCells()) {
    auto ip = table_->indexPathForCell(*c);
    ASSERT_TRUE(ip);
    EXPECT_EQ(c->frame(), table_->rectForRow(*ip));
    EXPECT_EQ(c->textLabel()->text(), str(*ip));
  }
}

TEST_F(TableViewTest, MultiSelectEditingTogglesRowsAndListsThemInOrder) {
  source_->rows = {10};
  table_->setAllowsMultipleSelectionDuringEditing(true);
  table_->reloadData();
  table_->setEditing(true, true);
  EXPECT_EQ(cell(0)->heard.back(), "editing");
  // Row 3 is tapped twice, so its second tap takes it out of the selection again. Rows 1 and 5
  // remain and are listed by position, although 5 was tapped first.
  for (int row : {5, 1, 3, 3}) f_.tap(at(row));
  EXPECT_EQ(source_->log, (Strings{"select 0.5", "select 0.1", "select 0.3", "deselect 0.3"}));
  EXPECT_EQ(table_->indexPathsForSelectedRows(), (std::vector<IndexPath>{{0, 1}, {0, 5}}));
  EXPECT_TRUE(cell(1)->isSelected());
  EXPECT_FALSE(cell(3)->isSelected());
  // The first two entries come from the table giving the new cell its state before edit mode
  // began. After "editing", each tap highlights the cell, removes the highlight and then changes
  // the selection.
  EXPECT_EQ(cell(3)->heard, (Strings{"not editing", "unselected", "editing", "highlighted", "unhighlighted",
                                     "selected", "highlighted", "unhighlighted", "unselected"}));

  // Leaving edit mode clears the selection and tells each cell.
  table_->setEditing(false, true);
  EXPECT_TRUE(table_->indexPathsForSelectedRows().empty());
  EXPECT_FALSE(cell(1)->isSelected());
  EXPECT_EQ(cell(1)->heard.back(), "not editing");
  // Outside edit mode a tap selects one row at a time.
  source_->log.clear();
  f_.tap(at(2));
  f_.tap(at(4));
  // The old row is deselected before the new one is selected, so the delegate never hears of two
  // selected rows.
  EXPECT_EQ(source_->log, (Strings{"select 0.2", "deselect 0.2", "select 0.4"}));
  EXPECT_EQ(table_->indexPathForSelectedRow(), (IndexPath{0, 4}));
}

TEST_F(TableViewTest, EditingWithoutSelectionIgnoresTapsAndADragCancelsTheHighlight) {
  source_->rows = {10};
  table_->reloadData();
  table_->setEditing(true);
  // Multiple selection during editing was not allowed here, so the tap must not reach the
  // delegate.
  f_.tap(at(2));
  EXPECT_TRUE(source_->log.empty());
  table_->setEditing(false);

  f_.down(at(2));
  EXPECT_TRUE(cell(2)->isHighlighted());
  // The touch has turned into a scroll, so the row loses its highlight and is not selected.
  drag(f_, at(2), {0, -100}, true);
  EXPECT_FALSE(cell(2)->isHighlighted());
  EXPECT_TRUE(source_->log.empty());
}

TEST_F(TableViewTest, TapOnMovingRowsStopsThemWithoutSelecting) {
  table_->reloadData();
  drag(f_, {160, 500}, {0, -200}, false, 5);
  f_.wait(100ms);
  // The rest of the test means something only while the rows still move, so it stops here if they
  // do not.
  ASSERT_TRUE(table_->isDecelerating());
  f_.tap({160, 300});
  EXPECT_FALSE(table_->isDecelerating());
  double stopped = table_->contentOffset().y;
  f_.wait(1s);
  EXPECT_EQ(table_->contentOffset().y, stopped);
  EXPECT_TRUE(source_->log.empty());
  // The same point on resting rows does select, which shows that the first tap was used up by
  // stopping them.
  f_.tap({160, 300});
  EXPECT_EQ(source_->log.size(), 1u);
}

TEST_F(TableViewTest, SelectRowAndDeselectRowTellNoOne) {
  source_->rows = {30};
  table_->reloadData();
  table_->selectRow({0, 20}, false, ui::TableViewScrollPosition::Middle);
  // Row 20 starts at 880 and its middle is at 902; half the table's height, 284, above that gives
  // 618.
  EXPECT_EQ(table_->contentOffset().y, 20 * 44 + 22 - 284);
  EXPECT_TRUE(cell(20)->isSelected());
  table_->deselectRow({0, 20}, true);
  EXPECT_FALSE(cell(20)->isSelected());
  EXPECT_TRUE(source_->log.empty());
  // Bottom of the list: clamped to the end.
  table_->scrollToRow({0, 29}, ui::TableViewScrollPosition::Top, false);
  // Row 29 starts at 1276, but the content of 1320 points allows an offset of no more than 752.
  EXPECT_EQ(table_->contentOffset().y, 30 * 44 - 568);
}

TEST_F(TableViewTest, HeightsHeadersFootersAndTheInvisibleRow) {
  // The smallest normal positive double. It is above zero, yet adding it to a position such as 174
  // changes nothing, so the exact comparisons below still hold.
  const double tiny = std::numeric_limits<double>::min();
  source_->rows = {3, 2};
  source_->height = [tiny](const IndexPath& ip) -> std::optional<double> {
    if (ip.section == 0 && ip.row == 1) return tiny;
    if (ip.section == 1) return 60.0;
    return std::nullopt;
  };
  source_->headerHeights = {{0, 30}, {1, tiny}};
  source_->footerHeights = {{0, 10}};
  source_->headerViews = true;
  table_->setTableHeaderView(std::make_shared<ui::View>(Rect{0, 0, 1, 100}));
  table_->setTableFooterView(std::make_shared<ui::View>(Rect{0, 0, 1, 0}));
  table_->reloadData();

  // The header view was given a width of 1; the table stretches it to its own width and keeps the
  // height of 100.
  EXPECT_EQ(table_->tableHeaderView()->frame(), (Rect{0, 0, 320, 100}));
  EXPECT_EQ(table_->rectForHeaderInSection(0), (Rect{0, 100, 320, 30}));
  EXPECT_EQ(table_->rectForRow({0, 0}), (Rect{0, 130, 320, 44}));
  // Row 1 takes up no visible room, so row 2 starts where row 0 ends: 130 + 44 = 174.
  EXPECT_EQ(table_->rectForRow({0, 2}), (Rect{0, 174, 320, 44}));
  EXPECT_EQ(table_->rectForFooterInSection(0), (Rect{0, 218, 320, 10}));
  EXPECT_EQ(table_->rectForRow({1, 0}), (Rect{0, 228, 320, 60}));
  EXPECT_EQ(table_->contentSize().height, 228 + 120);
  // The row and header of the smallest height get no view.
  EXPECT_EQ(table_->cellForRow({0, 1}), nullptr);
  // All 348 points of content fit in the table, so four cells means rows 0 and 2 of the first
  // section and both of the second.
  EXPECT_EQ(table_->visibleCells().size(), 4u);
  EXPECT_EQ(table_->headerViewForSection(1), nullptr);
  auto header = table_->headerViewForSection(0);
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->frame(), (Rect{0, 100, 320, 30}));
}

TEST_F(TableViewTest, PlainHeadersStayOnTopWhileTheirRowsPass) {
  source_->rows = {20, 20};
  source_->headerHeights = {{0, 30}, {1, 30}};
  source_->headerViews = true;
  table_->reloadData();
  table_->setContentOffset({0, 200});
  // At offset 200 the header's own place, 0 to 30, is long past, so it is held at the top edge
  // instead.
  EXPECT_EQ(table_->headerViewForSection(0)->frame().y(), 200);
  // Pushed up by the next section's header.
  double second = table_->rectForHeaderInSection(1).y();
  // The second header lies at 30 + 20 * 44 = 910. At offset 900 only 10 points are left above it,
  // so the first header moves up to 880 and the two touch without overlapping.
  table_->setContentOffset({0, second - 10});
  EXPECT_EQ(table_->headerViewForSection(0)->frame().y(), second - 30);
  EXPECT_EQ(table_->headerViewForSection(1)->frame().y(), second);
  // Header views scrolled away go back to the pool.
  table_->setContentOffset({0, second + 600});
  EXPECT_EQ(table_->headerViewForSection(0), nullptr);
  auto grouped = std::make_shared<TableView>(Rect{0, 0, 320, 568}, ui::TableViewStyle::Grouped);
  EXPECT_EQ(grouped->sectionHeaderHeight(), TableView::kGroupedSectionSpacing);
}

TEST_F(TableViewTest, ReloadsReuseCellsAndUnknownIdentifiersAreRefused) {
  source_->rows = {5};
  table_->reloadData();
  int made = CountedCell::made;
  auto before = cell(2);
  table_->reloadData();
  EXPECT_EQ(CountedCell::made, made);
  // Which pooled cell returns to which row is not fixed, so the test only asks that one of the two
  // was reused.
  EXPECT_GT(cell(2)->reused + cell(0)->reused, 0);

  source_->asked = 0;
  table_->reloadRows({{0, 2}}, ui::TableViewRowAnimation::None);
  EXPECT_EQ(source_->asked, 1);
  EXPECT_EQ(cell(2)->textLabel()->text(), "0.2");

  EXPECT_EQ(table_->dequeueReusableCell("nothing"), nullptr);
  // Asking with an index path demands a cell, so an unregistered identifier throws; the call
  // without one just returns null.
  EXPECT_THROW(table_->dequeueReusableCell("nothing", {0, 0}), std::logic_error);
  EXPECT_EQ(table_->dataItemCount(), 5);
}

// Drawn: a grouped table with section headers, its separators and a selected row.
TEST_F(TableViewTest, GroupedTableWithHeadersDraws) {
  // The fixture's table is still in the window and uses the same source. This one has the same
  // frame and is added later, so it lies on top in the picture.
  auto grouped = std::make_shared<TableView>(Rect{0, 0, 320, 568}, ui::TableViewStyle::Grouped);
  grouped->registerClass<CountedCell>("cell");
  source_->rows = {3, 4};
  source_->headerViews = true;
  source_->headerHeights = {{0, 40}, {1, 40}};
  grouped->setDataSource(source_);
  grouped->setDelegate(source_);
  // Pure red occurs nowhere else in this setup, so a red pixel can only be a separator.
  grouped->setSeparatorColor(ui::Color::hex(0xFF0000));
  f_.window()->setBackgroundColor(ui::Color::white());
  f_.window()->addSubview(grouped);
  grouped->reloadData();
  grouped->selectRow({1, 1}, false, ui::TableViewScrollPosition::None);
  f_.main()->runUntilIdle();

  auto image = ui::Renderer::render(*f_.window(), 2);
  // Takes points and reads the image, which has two pixels to a point.
  auto pixel = [&](Point p) { return image->pixelAt(static_cast<int>(p.x * 2), static_cast<int>(p.y * 2)); };
  Rect row = grouped->rectForRow({0, 0});
  // A quarter point above the row's end falls in its last line of pixels: with an end at 84, 83.75
  // * 2 is cut to 167, and the next row begins at 168.
  EXPECT_EQ(pixel({200, row.maxY() - 0.25}), ui::Color::hex(0xFF0000)) << "separator under the row";
  EXPECT_EQ(pixel({5, row.maxY() - 0.25}), ui::Color::white()) << "the separator starts at its inset";
  // x = 300 is far to the right of the short row text, so the pixel shows the background of the
  // cell and not a letter.
  EXPECT_NE(pixel({300, grouped->rectForRow({1, 1}).midY()}), ui::Color::white()) << "selected row";
  EXPECT_EQ(pixel({300, grouped->rectForRow({1, 2}).midY()}), ui::Color::white());
  // The header's text is drawn over the grouped background.
  Rect header = grouped->rectForHeaderInSection(1);
  // The exact shapes of the letters depend on the font, so the test counts dark pixels in the
  // header and asks only for more than a few.
  int dark = 0;
  for (double x = 15; x < 120; ++x) {
    for (double y = header.minY(); y < header.maxY(); y += 0.5) dark += pixel({x, y}).red < 0.6 ? 1 : 0;
  }
  EXPECT_GT(dark, 20);
  // Saves the picture for people to look at; nothing is compared with it.
  ui::Renderer::renderToPng(*f_.window(), ui::testing::screenshotPath("table-with-headers.png"));
}

}  // namespace table_view_test
