#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "features/search/series/SeriesLists.h"
#include "platform/ui/ImageView.h"

// The series whose names match a text, 20 a page with the adverts of
// position 9 mixed in; the bar's field searches again in place. A series
// opens the search results of that series. Main thread only.
class SeriesResultViewController : public SeriesListViewController {
  UI_CLASS(SeriesResultViewController, SeriesListViewController)

 public:
  static constexpr std::uint64_t kAdvertPosition = 9;
  static constexpr const char* kHeaderTitle = " 点击进入书名录列表, 查找需要的书";
  static constexpr const char* kPlaceholder = "请输入您要搜索的关键字";
  static constexpr const char* kEmptyText = "请输入关键字";
  static constexpr const char* kSameText = "请尝试换一下关键字再搜索";

  // Set by the pusher before the screen loads.
  const std::string& searchString() const { return searchString_; }
  void setSearchString(std::string text) { searchString_ = std::move(text); }

  void viewDidLoad() override;

  void requestSortList();
  void displayDatas(const Rows& rows, const Rows& requestList) override;
  void tableReload();
  void searchPressBtn();

  const std::shared_ptr<ui::ImageView>& noResultView();
  // Null until first needed.
  const std::shared_ptr<ui::ImageView>& existingNoResultView() const { return noResultView_; }

  std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& tableView, int section) override;

 protected:
  void requestCurrentPage() override { requestSortList(); }

 private:
  void setupUI();

  std::string searchString_;
  std::shared_ptr<ui::ImageView> noResultView_;
};
