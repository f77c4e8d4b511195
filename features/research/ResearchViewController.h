/*
 * Declares a screen that is its own table's data source and delegate, so one object holds the
 * questions, the mode they are drawn in and the row heights. Loading the view builds the table and
 * requests the list; setDataSource takes the reply, and the commit methods lead from the button to
 * the results mode. The table callbacks read whatever list and mode are current, so a change to
 * either must be followed by a reload.
 */
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include "app/base/BaseViewController.h"
#include "features/research/ResearchTableViewCell.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TableView.h"

// "问卷调查": the server's questionnaire. A logged-in pupil answers every
// question (single or multiple choice) and submits; afterwards, and when it
// was answered already, every option shows a bar with how many chose it.
// Main thread only.
class ResearchViewController : public BaseViewController,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate {
  UI_CLASS(ResearchViewController, BaseViewController)

 public:
  static constexpr const char* kTitle = "问卷调查";
  static constexpr const char* kCommitTitle = "提交";
  static constexpr const char* kUnfinishedText = "您还有未完成的题目";
  // Holds the button, 28 from the top and 40 high, which leaves 27 below it.
  static constexpr double kFooterHeight = 95;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // Takes the list over, sets the mode and the button's visibility from it and reloads the table.
  // Null is treated like an empty list.
  void setDataSource(std::shared_ptr<TqnQuestionNaireList> list);
  const std::shared_ptr<TqnQuestionNaireList>& dataSource() const { return dataSource_; }
  void loginNotification(const fnd::Notification& notification);
  void questionNaireListRequest();
  void commitNaireRequest();
  void commitBtnClick();

  unsigned cellType() const { return cellType_; }
  std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
  const std::shared_ptr<ui::View>& footerView() const { return footer_; }
  std::shared_ptr<ui::Button> commitButton() const { return commitButton_.lock(); }
  const std::map<std::string, double>& normalCellHeightCache() const { return normalCellHeightCache_; }
  const std::map<std::string, double>& numberCellHeightCache() const { return numberCellHeightCache_; }

  int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                         const ui::IndexPath& indexPath) override;

 private:
  void setupUI();
  std::shared_ptr<ui::View> createTableFooterView();
  void setFooterHidden(bool hidden);
  // Sends the answer of question `index` and, once it succeeded, the next.
  void commitQuestion(std::size_t index);
  void showResults();

  unsigned cellType_ = ResearchTableViewCell::kModeAnswering;
  std::shared_ptr<TqnQuestionNaireList> dataSource_;
  // Row heights in answering mode, keyed by the question id as text. An entry of 0 means not
  // measured yet.
  std::map<std::string, double> normalCellHeightCache_;
  // The same for results mode, kept apart because the height is measured for a given mode.
  std::map<std::string, double> numberCellHeightCache_;
  std::weak_ptr<ui::TableView> tableView_;
  // Held strongly, since the footer is taken out of the table before it is added to the root view
  // and must survive in between.
  std::shared_ptr<ui::View> footer_;
  std::weak_ptr<ui::Button> commitButton_;
  fnd::ObserverRegistration loginObserver_;
};
