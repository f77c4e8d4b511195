#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/base/BaseViewController.h"
#include "app/views/RVX_NoResultView.h"
#include "framework/model/AQListModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"

// The base of the user's lists in the zone (answers, papers, wrong
// questions): a table of rows held in a list model, a bottom bar with a
// delete and an upload button, the empty-list view, pull-down and pull-up,
// and an edit mode in which rows are picked for deletion. It shows the rows
// stored on the phone first and lets the subclass replace them with the
// server's pages; requests and storage are the subclass's hooks.
//
// Paging is one rule for every list on it: a pull-up asks for the next page,
// and a failed one puts the page number back (listRequestFinished), so the
// next pull-up asks for the same page again instead of skipping its rows.
// Main thread only.
class MyListBaseViewController : public BaseViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
  UI_CLASS(MyListBaseViewController, BaseViewController)

 public:
  static constexpr std::int64_t kPageSize = 20;
  static constexpr double kBarHeight = 49;
  static constexpr double kSectionHeaderHeight = 32;
  static constexpr const char* kCancelDeleteTitle = "取消删除";
  static constexpr const char* kConfirmDeleteTitle = "确定删除";
  static constexpr const char* kDeleteImage = "zone_delete";
  static constexpr const char* kUploadImage = "zone_upload";
  static constexpr const char* kSelectImage = "zone_editing_normal";

  void setDeleteBtnTitle(std::string title);
  void setUploadBtnTitle(std::string title);
  void setNoResultImageName(std::string name);
  void setNoResultText(std::string text);
  const std::string& deleteBtnTitle() const { return deleteBtnTitle_; }
  const std::string& uploadBtnTitle() const { return uploadBtnTitle_; }

  void viewDidLoad() override;
  void setupBaseUI();
  std::shared_ptr<ui::Button> createBottomBtnWithFrame(const ui::Rect& frame, const std::string& title,
                                                       const std::string& image);
  // Hooks: fill the rows from the phone's copy / ask for `page` / delete.
  virtual void setupDBDataSource() {}
  virtual void getListRequest() {}
  virtual void deleteRequest() {}
  virtual void deleteFromDB(const AQListModel&) {}
  virtual void uploadBtnClick() {}

  void updateDeleteBtn();
  void tableViewBeginEditing();
  void tableViewEndEditing(bool animated);
  virtual void tableViewReloadData();
  std::shared_ptr<RVX_NoResultView> noResultView();
  void setupRefresh();
  void loadNewData();
  void loadMoreData();
  // A subclass reports how its page request ended: a failed pull-up puts
  // `page` back.
  void listRequestFinished(bool succeeded);
  virtual std::shared_ptr<AQListModel> getDeleteList();
  // The selected rows' items in the order they were selected; with
  // `skipUploading`, the item whose pages are being uploaded is left out.
  std::shared_ptr<AQListModel> getDeleteList(bool skipUploading);
  void deleteBtnClick();

  int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  void tableViewDidDeselectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  std::shared_ptr<ui::Button> deleteBtn() const { return deleteBtn_.lock(); }
  std::shared_ptr<ui::Button> uploadBtn() const { return uploadBtn_.lock(); }
  std::shared_ptr<ui::View> bottomLine() const { return bottomLine_.lock(); }
  std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
  const std::shared_ptr<AQListModel>& dataSource() const { return dataSource_; }
  void setDataSource(std::shared_ptr<AQListModel> list) { dataSource_ = std::move(list); }
  std::int64_t page() const { return page_; }
  void setPage(std::int64_t page) { page_ = page; }
  bool dataFromDB() const { return dataFromDB_; }
  void setDataFromDB(bool fromDB) { dataFromDB_ = fromDB; }
  // The selected rows, in the order they were selected.
  const std::vector<int>& selectionOrder() const { return selectionOrder_; }

 private:
  void setRefreshControlsShown(bool shown);

  std::weak_ptr<ui::Button> deleteBtn_;
  std::weak_ptr<ui::Button> uploadBtn_;
  std::weak_ptr<ui::View> bottomLine_;
  std::weak_ptr<ui::TableView> tableView_;
  std::weak_ptr<RVX_NoResultView> noResultView_;
  std::shared_ptr<AQListModel> dataSource_ = std::make_shared<AQListModel>();
  std::int64_t page_ = 0;
  bool loadingMore_ = false;
  bool dataFromDB_ = false;
  std::string deleteBtnTitle_;
  std::string uploadBtnTitle_;
  std::string noResultImageName_;
  std::string noResultText_;
  std::vector<int> selectionOrder_;
};
