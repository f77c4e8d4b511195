#pragma once

#include <memory>

#include "app/advert/AdvertManager.h"
#include "features/community/RelaxCommentBaseViewController.h"
#include "features/community/RelaxImageBrowser.h"
#include "features/zone/ZoneScreens.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WebView.h"

// "相关推荐": the related articles under a text article, shown whole (the
// list does not scroll within the page); a tap opens the article's detail.
class RelaxRecommendView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
  UI_CLASS(RelaxRecommendView, View)

 public:
  static constexpr const char* kTitle = "相关推荐";
  static constexpr double kTitleHeight = 30;

  static std::shared_ptr<RelaxRecommendView> viewWithFrame(const ui::Rect& frame);
  explicit RelaxRecommendView(const ui::Rect& frame);

  void setDataSource(std::shared_ptr<RelaxArticleBaseList> list);
  const std::shared_ptr<RelaxArticleBaseList>& dataSource() const { return dataSource_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }

  int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                         const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

 private:
  void build();
  std::shared_ptr<RelaxArticleBase> articleAt(int row) const;

  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<RelaxArticleBaseList> dataSource_;
};

// "详情": one community article with its comments. A text article is a
// page measured by the page itself, the share strip, the related articles
// and one advert above the comments; a picture article is the dark picture
// browser over the comment bar, its comments on a screen of their own.
// Main thread only.
class RelaxDetailViewController : public RelaxCommentBaseViewController,
                                  public ui::WebViewDelegate,
                                  public RelaxDetailScreen {
  UI_CLASS(RelaxDetailViewController, RelaxCommentBaseViewController)

 public:
  static constexpr const char* kTitle = "详情";
  static constexpr double kShareHeight = 95;
  static constexpr const char* kShareTitle = "分享至";
  static constexpr int kAdvertPosition = 3;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  ui::StatusBarStyle tqn_preferredStatusBarStyle() const override;

  std::shared_ptr<RelaxArticleBase> model() const override { return RelaxCommentBaseViewController::model(); }
  void setModel(std::shared_ptr<RelaxArticleBase> model) override { RelaxCommentBaseViewController::setModel(model); }

  void showOrHiddenCommentView(const fnd::Notification& notification);
  void loginNotification(const fnd::Notification& notification) override;
  void commentBtnClick() override;
  void backBtnClick(ui::Control* sender) override;

  void setupImageDetailView();
  void setupTableViewHeader();
  void setupShareView();
  void setupAdvertView(const std::shared_ptr<RelaxArticleBase>& advert);
  void setupRecommendView();
  void setDetail();
  void updateHotList();
  // Restacks the header from the page's height; with `onlyIfChanged` only
  // when the total height changed.
  void updateFrame(bool onlyIfChanged);
  void headerShareBtnClick(int tag);
  void handleAdvertTap();
  void detailAndHotCommentListRequest(bool refresh);
  void requestAdvert();
  void requestStatistcsDetail();

  void scrollViewDidScroll(ui::ScrollView& scrollView) override;
  bool webViewShouldStartLoad(ui::WebView& webView, const std::string& url, ui::WebNavigationType type) override;
  void webViewDidFinishLoad(ui::WebView& webView) override;

  const std::shared_ptr<ui::View>& headerView() const { return headerView_; }
  const std::shared_ptr<ui::WebView>& webView() const { return webView_; }
  std::shared_ptr<ui::View> shareView() const { return shareView_.lock(); }
  std::shared_ptr<RelaxRecommendView> recommendView() const { return recommendView_.lock(); }
  std::shared_ptr<RelaxImageBrowser> imageBrowser() const { return imageBrowser_.lock(); }
  std::shared_ptr<ui::View> advertView() const { return advertView_.lock(); }
  // How many times the header was stacked again.
  int restacks() const { return restacks_; }

 private:
  bool isPictureArticle() const;

  std::shared_ptr<ui::View> headerView_;
  std::shared_ptr<ui::WebView> webView_;
  std::weak_ptr<ui::View> shareView_;
  std::weak_ptr<RelaxRecommendView> recommendView_;
  std::shared_ptr<AdvertManager> advertManager_;
  std::weak_ptr<RelaxImageBrowser> imageBrowser_;
  std::weak_ptr<ui::View> advertView_;
  std::shared_ptr<RelaxArticleBase> advertModel_;
  bool advertAsked_ = false;
  int restacks_ = 0;
  fnd::ObserverRegistration showObserver_;
};
