#pragma once

#include <memory>
#include <vector>

#include "app/ScreenRegistry.h"
#include "app/base/BaseViewController.h"
#include "features/search/version/MyBookVersionCellModel.h"
#include "models/community/AreasAndSchools.h"
#include "platform/ui/CollectionView.h"

// "教材设置": the school subjects three to a row, each with its logo and
// "(已设置)" once an edition is chosen for it; a subject opens the edition
// choice. Opened from the side menu, going back opens the menu again.
// Main thread only.
class MyBookVersionViewController : public BaseViewController,
                                    public ScreenFromSideBar,
                                    public ui::CollectionViewDataSource,
                                    public ui::CollectionViewDelegate {
  UI_CLASS(MyBookVersionViewController, BaseViewController)

 public:
  static constexpr const char* kTitle = "教材设置";

  void setFromSideBar(bool fromSideBar) override { fromSideBar_ = fromSideBar; }
  bool fromSideBar() const override { return fromSideBar_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void backBtnClick(ui::Control* sender) override;

  void subjectListRequest();
  void setupDataSourceWithSubjectList(const TqnSubjectList& list);

  const std::vector<std::shared_ptr<MyBookVersionCellModel>>& dataSource() const { return dataSource_; }
  std::shared_ptr<ui::CollectionView> collectionView() const { return collectionView_.lock(); }

  int collectionViewNumberOfItemsInSection(ui::CollectionView& view, int section) override;
  std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                               const ui::IndexPath& path) override;
  void collectionViewDidSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& path) override;

 private:
  void setupUI();

  std::vector<std::shared_ptr<MyBookVersionCellModel>> dataSource_;
  std::weak_ptr<ui::CollectionView> collectionView_;
  bool fromSideBar_ = false;
};
