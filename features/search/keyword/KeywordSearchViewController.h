#pragma once

#include <memory>
#include <string>
#include <vector>

#include "features/search/common/AnswerListViewController.h"
#include "features/search/keyword/KeywordSuggestions.h"
#include "models/book/ZoneAnswers.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TextField.h"

// The keyword search: a search field and "搜索" in the title bar, the hot
// answers ("热门书籍") 20 a page below, and live suggestions over the list
// while the user types. A suggestion or "搜索" opens the results for the
// text; a row opens the reader. Main thread only.
class KeywordSearchViewController : public AnswerListViewController, public ui::TextFieldDelegate {
  UI_CLASS(KeywordSearchViewController, AnswerListViewController)

 public:
  static constexpr std::uint64_t kAdvertPosition = 4;
  static constexpr double kSectionHeaderHeight = 30;
  static constexpr const char* kHeaderTitle = "热门书籍";
  static constexpr const char* kEmptyText = "请输入关键字";
  static constexpr const char* kInvalidText = "请输入字母数字或者汉字";
  static constexpr const char* kResultScreen = "SearchResultViewController";

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

  void createNa();
  void setupTableView();
  void getHotBooks();
  void displayDatas(const Rows& rows, const Rows& requestList);
  void loadNewData();
  void loadMoreData();
  void rightButtonClick();
  void searchBooksWithKeyword(const std::string& text);
  void myAnswerCollectStatusChangedNotification(const fnd::Notification& notification);

  const std::shared_ptr<ui::TextField>& searchTextField() const { return searchTextField_; }
  const std::shared_ptr<KeywordSuggestions>& suggestions() const { return suggestions_; }

  std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& tableView, int section) override;
  // The Done key only gives up the keyboard.
  bool textFieldShouldReturn(ui::TextField& textField) override;

 protected:
  // The reader counts the answers opened from here as hot answers.
  void answerWillOpen(ZoneSelfAnswer& answer) override;

 private:
  std::shared_ptr<ui::TextField> searchTextField_;
  std::shared_ptr<KeywordSuggestions> suggestions_;
  std::shared_ptr<ui::View> sectionHeader_;
  std::vector<fnd::ObserverRegistration> observers_;
};
