#pragma once

#include <memory>

#include "app/base/BaseViewController.h"
#include "models/community/RelaxArticles.h"
#include "platform/ui/TableView.h"

// "详情" of a theme: its picture and introduction over the theme's articles
// (no paging, no adverts); a tap opens an article's detail. Each reply
// replaces the header and the whole list. Main thread only.
class RelaxThemeViewController : public BaseViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
  UI_CLASS(RelaxThemeViewController, BaseViewController)

 public:
  static constexpr const char* kTitle = "详情";
  static constexpr const char* kPlaceholder = "common_wrong_default";
  static constexpr double kTextLineSpacing = 7;

  // The header picture's height at a screen width: 100 at 320, to scale.
  static double pictureHeight(double screenWidth);

  void viewDidLoad() override;

  const std::shared_ptr<RelaxArticleBase>& model() const { return model_; }
  void setModel(std::shared_ptr<RelaxArticleBase> model) { model_ = std::move(model); }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::vector<std::shared_ptr<RelaxArticleBase>>& dataSource() const { return dataSource_; }

  void createUi();
  void setupRefresh();
  void loadNewData();
  void requestThemeDatas();
  void setTableHeaderView(const std::shared_ptr<RelaxArticleSpecial>& special);

  int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                         const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

 private:
  std::shared_ptr<RelaxArticleBase> articleAt(int row) const;

  std::shared_ptr<RelaxArticleBase> model_;
  std::shared_ptr<ui::TableView> tableView_;
  std::vector<std::shared_ptr<RelaxArticleBase>> dataSource_;
};
