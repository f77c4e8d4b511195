/*
 * Declares a grid of grades that serves as its own data source and delegate and holds at most one
 * chosen grade. setDataSources stands apart from createUI and dataSource_ starts empty, so a
 * lookup by section index is valid just once the sections have been filled. The chosen grade waits
 * in selectedGrade_ for confirmBtnAction, while fromInfoSelect_ carries the mode.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/base/BaseViewController.h"
#include "models/community/AreasAndSchools.h"
#include "platform/ui/CollectionView.h"

// "选择年级": the first step of the school choice chain. The configured grades
// under their three stages; confirming writes the grade into the record of
// the chain's mode and opens the province and city step. Main thread only.
class SelectGradeViewController : public BaseViewController,
                                  public ui::CollectionViewDataSource,
                                  public ui::CollectionViewDelegate {
  UI_CLASS(SelectGradeViewController, BaseViewController)

 public:
  static constexpr const char* kTitle = "选择年级";
  static constexpr const char* kConfirmTitle = "确定";
  static constexpr const char* kNoGradeText = "请选择年级";
  static constexpr int kButtonTag = 10086;
  static constexpr int kHeaderLabelTag = 111;

  // One stage: its heading and the grades under it. The grades are shared, so selectedGrade_ can
  // point at the same object as an entry here.
  struct Section {
    std::string title;
    std::vector<std::shared_ptr<TqnGrade>> sub;
  };

  bool fromInfoSelect() const { return fromInfoSelect_; }
  void setFromInfoSelect(bool value) { fromInfoSelect_ = value; }
  const std::vector<Section>& dataSource() const { return dataSource_; }
  const std::shared_ptr<TqnGrade>& selectedGrade() const { return selectedGrade_; }
  std::shared_ptr<ui::CollectionView> collectionView() const { return collectionView_; }
  // Null before the button is made and again once its owner is gone, since the member is weak.
  std::shared_ptr<ui::Button> confirmButton() const { return confirmBtn_.lock(); }

  void viewDidLoad() override;
  void createUI();
  void setDataSources();
  std::shared_ptr<TqnGrade> getModelWithIndexPath(const ui::IndexPath& indexPath) const;
  void confirmBtnAction();

  // Constant and independent of dataSource_, so the per-section methods can be asked about
  // sections 0 to 2 even while dataSource_ is empty.
  int numberOfSectionsInCollectionView(ui::CollectionView&) override { return 3; }
  int collectionViewNumberOfItemsInSection(ui::CollectionView&, int section) override;
  std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView&,
                                                                               const ui::IndexPath&) override;
  std::shared_ptr<ui::CollectionReusableView> collectionViewViewForSupplementaryElementOfKind(
      ui::CollectionView&, const std::string& kind, const ui::IndexPath&) override;
  void collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;

 private:
  bool fromInfoSelect_ = false;
  std::vector<Section> dataSource_;
  std::shared_ptr<TqnGrade> selectedGrade_;
  std::shared_ptr<ui::CollectionView> collectionView_;
  std::weak_ptr<ui::Button> confirmBtn_;
};
