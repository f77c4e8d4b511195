#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "features/account/advert/AdvertBaseViewController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"

// The series whose names match a text, 20 a page with the adverts of
// position 9 mixed in; the bar's field searches again in place. A series
// opens the search results of that series. Only the latest query's reply is
// shown, and a pull-up while a page is on its way asks for nothing. Main thread only.
class SeriesResultViewController : public AdvertBaseViewController, public ui::TextFieldDelegate {
  UI_CLASS(SeriesResultViewController, AdvertBaseViewController)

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
  void viewWillDisappear(bool animated) override;

  void requestSortList();
  void setupDatas(const Rows& content);
  void displayDatas(const Rows& rows, const Rows& requestList);
  void tableReload();
  void loadNewData();
  void loadMoreData();
  void searchPressBtn();

  const std::shared_ptr<ui::TextField>& searchTextField() const { return searchTextField_; }
  const std::shared_ptr<ui::ImageView>& noResultView();
  // Null until first needed.
  const std::shared_ptr<ui::ImageView>& existingNoResultView() const { return noResultView_; }

  bool textFieldShouldReturn(ui::TextField& textField) override;

  int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& tableView, int section) override;

 private:
  void setupUI();

  std::string searchString_;
  std::shared_ptr<ui::ImageView> noResultView_;
  std::shared_ptr<ui::TextField> searchTextField_;
  std::uint64_t generation_ = 0;
  bool requesting_ = false;
};
