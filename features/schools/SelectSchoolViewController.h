#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/base/BaseViewController.h"
#include "models/community/AreasAndSchools.h"
#include "models/community/UserAccounts.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TableView.h"
#include "framework/Request/QReqResultContext.h"
#include "platform/ui/TextField.h"

// The last step of the school choice chain: the schools of the chosen area
// and stage from the search server, 20 a page, searchable by name. A tap ends
// the chain: the upload record and its notification (upload mode), the
// school page below it, the profile update, or the registration. Main thread only.
class SelectSchoolViewController : public BaseViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate {
  UI_CLASS(SelectSchoolViewController, BaseViewController)

 public:
  static constexpr std::int64_t kPageSize = 20;
  static constexpr const char* kPlaceholder = "请输入您要搜索的关键字";
  static constexpr const char* kSearchTitle = "搜索";
  static constexpr const char* kBottomText = "   没有找到你的学校？";
  static constexpr const char* kSearchNowTitle = "立即搜索";
  static constexpr const char* kNoKeywordText = "请输入关键字";
  static constexpr const char* kNoResultImage = "comp_noresult";

  ~SelectSchoolViewController() override;

  bool fromInfoSelect() const { return fromInfoSelect_; }
  void setFromInfoSelect(bool value) { fromInfoSelect_ = value; }
  const std::string& schoolTypeString() const { return schoolTypeString_; }
  void setSchoolTypeString(std::string title) { schoolTypeString_ = std::move(title); }
  std::int64_t page() const { return page_; }
  const std::shared_ptr<TqnNewSchoolList>& schoolList() const { return schoolList_; }
  // The query, made from the record of the mode on first use.
  const std::shared_ptr<TqnNewSchool>& school();

  const std::shared_ptr<ui::TableView>& tableView();
  const std::shared_ptr<ui::View>& bottomView();
  const std::shared_ptr<ui::View>& alphaView();
  const std::shared_ptr<ui::ImageView>& noResultView();
  const std::shared_ptr<ui::TextField>& searchField() const { return searchField_; }
  const std::shared_ptr<ui::Button>& searchNowButton() const { return searchNowBtn_; }

  void viewDidLoad() override;
  void keyboardWillShow();
  void refreshUI();
  void createNav();
  void loadNewData();
  void loadMoreData();
  // `fromSchoolPage`: run by the school page's block; the profile gets the
  // selection record as it is then.
  void updateUserInfo(bool fromSchoolPage);
  void schoolListRequest();
  void bottomSearchBtnClick();
  void rightSearch();
  void handleTap();

  int tableViewNumberOfRowsInSection(ui::TableView&, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

 private:
  void schoolsArrived(std::int64_t page, std::shared_ptr<TqnNewSchoolList> list);
  void userSaved(bool fromSchoolPage, const QReqResultContext& result);
  double bottomHeight() const;

  bool fromInfoSelect_ = false;
  std::string schoolTypeString_;
  std::shared_ptr<TqnNewSchool> school_;
  std::shared_ptr<TqnNewSchoolList> schoolList_ = std::make_shared<TqnNewSchoolList>();
  std::int64_t page_ = 0;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::View> bottomView_;
  std::shared_ptr<ui::View> alphaView_;
  std::shared_ptr<ui::ImageView> noResultView_;
  std::shared_ptr<ui::TextField> searchField_;
  std::shared_ptr<ui::Button> searchNowBtn_;
  fnd::NotificationCenter::Token keyboardObserver_ = 0;
};
