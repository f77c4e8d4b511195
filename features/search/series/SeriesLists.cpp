#include "features/search/series/SeriesLists.h"

#include "features/search/common/SearchTitleBar.h"
#include "features/search/series/SuitBookCell.h"
#include "models/book/Books.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"

namespace SeriesLists {

AdvertBaseViewController::Rows seriesOf(const QReqResultContext& result) {
  AdvertBaseViewController::Rows rows;
  auto list = result.getModelArg(0, std::make_shared<TqnSortList>());
  if (!list) return rows;
  for (const auto& item : *list) {
    if (std::dynamic_pointer_cast<TqnSort>(item)) rows.push_back(item);
  }
  return rows;
}

std::shared_ptr<ui::TableView> makeTable(AdvertBaseViewController& screen, std::function<void()> loadNew,
                                         std::function<void()> loadMore) {
  const ui::Size size = ui::Screen::size();
  const double bar = BaseViewController::navigationBarHeight();
  auto table = std::make_shared<ui::TableView>(ui::Rect{0, bar, size.width, size.height - bar});
  auto self = screen.shared_from_this();
  table->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(self));
  table->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(self));
  table->setBackgroundColor(ui::Color::clear());
  table->setRowHeight(SuitBookCell::cellHeight());
  table->setSectionHeaderHeight(kHeaderHeight);
  table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  table->setTableFooterView(std::make_shared<ui::View>());
  table->setRefreshHeader(ui::RefreshHeader::make(std::move(loadNew)));
  table->setRefreshFooter(ui::RefreshFooter::make(ui::RefreshFooterKind::Back, std::move(loadMore)));
  screen.view()->insertSubviewBelow(table, screen.navImageView());
  screen.setTableView(table);
  return table;
}

std::shared_ptr<ui::View> makeHeader(const std::string& title, double width, const ui::Color& background) {
  auto header = std::make_shared<ui::View>(ui::Rect{0, 0, width, kHeaderHeight});
  header->setBackgroundColor(background);
  auto bar = std::make_shared<ui::View>(ui::Rect{0, 0, 3, kHeaderHeight});
  bar->setBackgroundColor(ui::Color::rgb(1, 0, 0));
  header->addSubview(bar);
  auto label = std::make_shared<ui::Label>(ui::Rect{15, 0, width - 30, kHeaderHeight});
  label->setFont(ui::Font::boldSystemFont(15));
  label->setTextColor(ui::Color::gray(0.5));
  label->setText(title);
  header->addSubview(label);
  return header;
}

std::shared_ptr<ui::TextField> makeSearchBar(AdvertBaseViewController& screen, const std::string& placeholder,
                                             std::function<void()> search) {
  SearchTitleBar::makeRightButton(screen, SearchTitleBar::kSearchTitle, 16, nullptr, std::move(search));
  auto field = SearchTitleBar::makeSearchField(screen, SearchTitleBar::leftButtonRight(screen) - 15);
  field->setPlaceholder(placeholder);
  field->setClearsOnBeginEditing(true);
  field->setDelegate(std::dynamic_pointer_cast<ui::TextFieldDelegate>(screen.shared_from_this()));
  return field;
}

}  // namespace SeriesLists
