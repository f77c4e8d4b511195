#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "features/search/series/SeriesLists.h"

class PromptView;

// "热门系列": the hot series 20 a page with the adverts of position 8 mixed
// in, and a search field in the bar. A typed text opens the series results,
// a series the search results of that series. A guide covers the screen on
// its first visit (and once more after each new version of the
// application). Main thread only.
class SeriesSearchViewController : public SeriesListViewController {
  UI_CLASS(SeriesSearchViewController, SeriesListViewController)

 public:
  static constexpr std::uint64_t kAdvertPosition = 8;
  static constexpr const char* kHeaderTitle = "热门系列";
  static constexpr const char* kPlaceholder = "请输入您要搜索的系列";
  static constexpr const char* kEmptyText = "请输入关键字";
  static constexpr const char* kInvalidText = "请输入字母数字或者汉字";
  static constexpr const char* kGuideImage = "search_series_guide";
  static constexpr const char* kSearchEvent = "3series_search_request";

  void viewDidLoad() override;

  void hotSearchListRequest();
  void displayDatas(const Rows& rows, const Rows& requestList) override;
  void createPromptView();
  void searchPressBtn();
  void searchBooksWithKeyword(const std::string& keyword);

  // The guide while it is shown.
  std::shared_ptr<PromptView> promptView() const { return promptView_.lock(); }

  std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& tableView, int section) override;

 protected:
  void requestCurrentPage() override { hotSearchListRequest(); }

 private:
  void createNa();

  std::weak_ptr<PromptView> promptView_;
};
