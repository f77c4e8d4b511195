/*
 * Couples a row cell with a controller that is data source and delegate for three tables and also
 * delegate of the pager holding them. Integer tags tie the parts together: one range names the
 * tables, another the tab buttons. The request methods write the page counters and lists, and the
 * table callbacks read the lists. viewDidLoad must come before viewDidAppear, which fills the
 * pager that viewDidLoad creates.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "app/base/BaseViewController.h"
#include "app/base/BaseTableViewCell.h"
#include "models/community/AdviceMessagesSharing.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"

// A row of the user's own list: a post (with its reply count) or a reply.
class MyAdviceCell : public BaseTableViewCell {
  UI_CLASS(MyAdviceCell, BaseTableViewCell)

 public:
  MyAdviceCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  static std::string cellIdentifier() { return "myAdviceCell"; }
  void setModel(std::shared_ptr<TqnMyAdvice> model);
  const std::shared_ptr<TqnMyAdvice>& model() const { return model_; }
  const std::shared_ptr<ui::ImageView>& logoView() const { return logoView_; }
  const std::shared_ptr<ui::Label>& descLabel() const { return descLabel_; }
  const std::shared_ptr<ui::Label>& timeLabel() const { return timeLabel_; }
  const std::shared_ptr<ui::Button>& numsBtn() const { return numsBtn_; }

 private:
  std::shared_ptr<TqnMyAdvice> model_;
  std::shared_ptr<ui::ImageView> logoView_;
  std::shared_ptr<ui::Label> descLabel_;
  std::shared_ptr<ui::Label> timeLabel_;
  std::shared_ptr<ui::Button> numsBtn_;
};

// "我的意见": the user's own posts and replies, the collected threads and
// the pinned threads on three horizontally paged tables under three tabs.
// Main thread only.
class MyAdviceViewController : public BaseViewController,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate {
  UI_CLASS(MyAdviceViewController, BaseViewController)

 public:
  static constexpr const char* kTitle = "我的意见";
  // The table tags must stay consecutive and in tab order, since viewDidAppear gives kOwnTable + i
  // to the table on page i.
  static constexpr int kOwnTable = 100;
  static constexpr int kCollectedTable = 101;
  static constexpr int kTopTable = 102;
  // Tag of the first tab button; a button's tag minus this value is its page index.
  static constexpr int kFirstTabTag = 1000;
  static constexpr double kTabHeight = 40;

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  // Requests the page that pageNum1_ holds at the time of the call, so set the counter first: 0
  // replaces the rows, higher pages append.
  void getAdviceUser();
  void getAdviceCollection();
  void getAdviceTop();
  // Takes a button tag, not a page index: 1001 is the second tab.
  void scrollBtnDidClicked(int tag);
  void judgeWithCurrentPage(int page);

  int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                         const ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForHeaderInSection(ui::TableView&, int) override { return 10; }
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;
  void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

  std::int64_t pageNum1() const { return pageNum1_; }
  std::int64_t pageNum2() const { return pageNum2_; }
  const std::shared_ptr<TqnMyAdviceList>& myAdviceList() const { return myAdviceList_; }
  const std::shared_ptr<TqnAdviceList>& collectionList() const { return collectionList_; }
  const std::shared_ptr<TqnAdviceList>& topList() const { return topList_; }
  const std::shared_ptr<ui::ScrollView>& scrollTable() const { return scrollTable_; }
  const std::shared_ptr<ui::View>& redLine() const { return redLine_; }
  // Null until the first viewDidAppear has created the tables.
  std::shared_ptr<ui::TableView> table(int tag) const;

 private:
  void setupStrip();
  void reload(int tag);

  bool isFirstLoad_ = true;
  // This flag and the next each allow one automatic load of their list.
  bool isCollectionFirstJude_ = true;
  bool isTopFirstJude_ = true;
  // Pages of the own and the collected list, counted from 0; a refresh header resets its counter
  // and a footer raises it.
  std::int64_t pageNum1_ = 0;
  std::int64_t pageNum2_ = 0;
  // The lists are swapped for new ones but not set to null, so the row callbacks can dereference
  // them.
  std::shared_ptr<TqnMyAdviceList> myAdviceList_ = std::make_shared<TqnMyAdviceList>();
  std::shared_ptr<TqnAdviceList> collectionList_ = std::make_shared<TqnAdviceList>();
  std::shared_ptr<TqnAdviceList> topList_ = std::make_shared<TqnAdviceList>();
  std::shared_ptr<ui::ScrollView> scrollTable_;
  std::shared_ptr<ui::View> redLine_;
  // Page the red line stands under, kept so that scroll events within the same page start no
  // animation.
  int lineStep_ = 0;
};
