/*
 * Declares the feedback tab as one object that is also the table's data source and delegate and
 * the delegate of the comment bar. User actions arrive through these interfaces and the pull
 * closures, change the page counter or the sending flag, and lead to requests whose answers update
 * the list. The views are built when the screen loads, so their getters return null before that.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "app/base/HomeViewController.h"
#include "app/views/RVX_CommentWidget.h"
#include "models/community/AdviceMessagesSharing.h"
#include "platform/foundation/MainQueue.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

// "意见反馈", the fourth tab: the answered feedback of every user, a banner
// to the questionnaire, "我的意见" to the user's own lists, and a bar at the
// bottom to send a feedback, at most one a minute. A row opens its thread.
// Main thread only.
class KPFeedBackViewController : public HomeViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate,
                                 public RVX_CommentWidgetDelegate {
  UI_CLASS(KPFeedBackViewController, HomeViewController)

 public:
  static constexpr const char* kMyAdviceTitle = "我的意见";
  static constexpr const char* kSentText = "已成功提交意见，请耐心等待反馈";
  // Equals FeedbackCell::kCellHeight, from which the cell places its separator. Change the two
  // together.
  static constexpr double kRowHeight = 129;

  ~KPFeedBackViewController() override;

  void topImageViewTap();
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;
  void loadAdviceList();
  void rightButtonDidClicked();
  void loadNewData();
  void loadMoreData();
  void commentWidgetCommentWithText(const std::string& text) override;
  // Called by the timer when the pause after a send is over.
  void onEnableSend() { canSend_ = true; }

  int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
    return kRowHeight;
  }
  void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  std::int64_t pageNum() const { return pageNum_; }
  bool canSend() const { return canSend_; }
  const std::shared_ptr<TqnAdviceList>& adviceList() const { return adviceList_; }
  std::shared_ptr<ui::ImageView> topImageView() const { return topImageView_.lock(); }
  std::shared_ptr<ui::Label> topLabel() const { return topLabel_.lock(); }
  std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
  const std::shared_ptr<RVX_CommentWidget>& commentWidget() const { return commentWidget_; }

 private:
  void setupUI();

  // Counts from 0 and names the page last asked for. It steps back when a later page fails or
  // comes back empty.
  std::int64_t pageNum_ = 0;
  bool canSend_ = true;
  // Starts as an empty list, so the row count is 0 before the first answer.
  std::shared_ptr<TqnAdviceList> adviceList_ = std::make_shared<TqnAdviceList>();
  // Weak, so the getters can return null and callers test them.
  std::weak_ptr<ui::ImageView> topImageView_;
  std::weak_ptr<ui::Label> topLabel_;
  std::weak_ptr<ui::TableView> tableView_;
  // Null until setupUI has run; from then on the screen owns the bar.
  std::shared_ptr<RVX_CommentWidget> commentWidget_;
  // Kept so that a new send or the destructor can cancel the wait in progress.
  fnd::TimerHandle enableSend_;
};
