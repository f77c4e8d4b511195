#pragma once

#include <cstdint>
#include <memory>

#include "models/book/Books.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

class TqnGlobalData;

class SearchGradeViewDelegate {
 public:
  virtual ~SearchGradeViewDelegate() = default;
  // The grade's index in the grade list, the volume's index among the
  // volumes shown and the volume's id; -1 for all.
  virtual void searchGradeViewDidSelected(std::int64_t gradeIndex, std::int64_t volumesIndex,
                                          std::int64_t volumesID) = 0;
};

// The grade and volume panel under the filter bar of the search results:
// "全部年级" and the grades on the left, "全部" and the volumes that fit the
// chosen grade on the right. Choosing a volume reports grade and volume and
// hides the panel; choosing a grade only refills the right column. Reads the
// global grade and volume lists; with none yet (no configuration) both
// columns hold only their entry for all. Main thread only.
class SearchGradeView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
  UI_CLASS(SearchGradeView, View)

 public:
  static constexpr const char* kAllGrades = "全部年级";
  static constexpr const char* kAllVolumes = "全部";

  explicit SearchGradeView(const ui::Rect& frame);

  std::shared_ptr<SearchGradeViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<SearchGradeViewDelegate> delegate) { delegate_ = std::move(delegate); }

  const std::shared_ptr<ui::TableView>& gradeTable();
  const std::shared_ptr<ui::TableView>& volumesTable();
  const std::shared_ptr<TqnVolumesList>& showVolumesList() const { return showVolumesList_; }

  // Shows the panel with grade row `gradeRow` and volume row `volumesRow` marked.
  void selectGrade(std::int64_t gradeRow, std::int64_t volumesRow);
  void hide();
  // The right column for a grade row (0: all grades).
  void setVolumesDatasWithIndex(std::int64_t gradeRow);

  int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  void didMoveToSuperview() override;

 private:
  std::shared_ptr<ui::TableView> makeTable(const ui::Rect& frame);
  void connectTables();

  std::weak_ptr<SearchGradeViewDelegate> delegate_;
  std::shared_ptr<ui::TableView> gradeTable_;
  std::shared_ptr<ui::TableView> volumesTable_;
  std::shared_ptr<TqnVolumesList> showVolumesList_ = std::make_shared<TqnVolumesList>();
  bool connected_ = false;
};
