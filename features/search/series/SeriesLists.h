#pragma once

#include <functional>
#include <memory>
#include <string>

#include "features/account/advert/AdvertBaseViewController.h"
#include "framework/Request/QCommContext.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

// What the two series lists share: their table, their section header, their
// search field and reading a reply's series.
namespace SeriesLists {

inline constexpr double kHeaderHeight = 40;

// Result 0 of a reply as rows of series (none when it holds no list).
AdvertBaseViewController::Rows seriesOf(const QReqResultContext& result);

// The list under the bar, laid out alike on both screens, with a pull-down
// calling `loadNew` and a pull-up calling `loadMore`; set as the screen's table.
std::shared_ptr<ui::TableView> makeTable(AdvertBaseViewController& screen, std::function<void()> loadNew,
                                         std::function<void()> loadMore);

// The section header: the screen's background, a red bar of 3 at the left
// and the title in bold 15-point grey.
std::shared_ptr<ui::View> makeHeader(const std::string& title, double width, const ui::Color& background);

// "搜索" at the right of the bar and the search field beside it; the field's
// delegate is the screen.
std::shared_ptr<ui::TextField> makeSearchBar(AdvertBaseViewController& screen, const std::string& placeholder,
                                             std::function<void()> search);

}  // namespace SeriesLists
