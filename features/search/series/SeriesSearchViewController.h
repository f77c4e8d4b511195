#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "features/account/advert/AdvertBaseViewController.h"
#include "platform/ui/TextField.h"

class PromptView;

// "热门系列": the hot series 20 a page with the adverts of position 8 mixed
// in, and a search field in the bar. A typed text opens the series results,
// a series the search results of that series. A guide covers the screen on
// its first visit (and once more after each new version of the
// application). Every query carries a generation: only the latest query's
// reply is shown, and a pull-up while a page is on its way asks for nothing. Main thread only.
class SeriesSearchViewController : public AdvertBaseViewController, public ui::TextFieldDelegate {
  UI_CLASS(SeriesSearchViewController, AdvertBaseViewController)

 public:
  static constexpr std::uint64_t kAdvertPosition = 8;
  static constexpr std::uint64_t kSeriesResultType = 10;
  static constexpr const char* kHeaderTitle = "热门系列";
  static constexpr const char* kPlaceholder = "请输入您要搜索的系列";
  static constexpr const char* kEmptyText = "请输入关键字";
  static constexpr const char* kInvalidText = "请输入字母数字或者汉字";
  static constexpr const char* kGuideImage = "search_series_guide";
  static constexpr const char* kSearchEvent = "3series_search_request";

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

  void loadNewData();
  void loadMoreData();
  void hotSearchListRequest();
  void displayDatas(const Rows& rows, const Rows& requestList);
  void createPromptView();
  void searchPressBtn();
  void searchBooksWithKeyword(const std::string& keyword);

  const std::shared_ptr<ui::TextField>& searchTextField() const { return searchTextField_; }
  // The guide while it is shown.
  std::shared_ptr<PromptView> promptView() const { return promptView_.lock(); }

  bool textFieldShouldReturn(ui::TextField& textField) override;

  int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& tableView, int section) override;

 private:
  void createNa();
  void setupTableView();
  void showPage(const Rows& content);

  std::shared_ptr<ui::TextField> searchTextField_;
  std::weak_ptr<PromptView> promptView_;
  std::uint64_t generation_ = 0;
  bool requesting_ = false;
};

// What the series lists do with a tapped series: a new search results
// screen in series mode, pushed on the list's stack.
namespace SeriesOpening {
void openSeries(ui::ViewController& from, const QModelPtr& series);
}
