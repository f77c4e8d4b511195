#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/model/AQListModel.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

// The full-screen dimmed panel of the search results from which one subject
// or one textbook version, or all of them, is chosen: a list with rounded
// corners, centred, as high as its rows (at most the panel's height less 80).
// A choice reports its index in the reference list (-1 for the entry for
// all) and removes the panel; there is no other way to close it. Main thread only.
class SearchConditionView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
  UI_CLASS(SearchConditionView, View)

 public:
  static constexpr const char* kAllGrades = "全部年级";
  static constexpr const char* kAllSubjects = "全部学科";
  static constexpr const char* kAllVersions = "全部版本";
  static constexpr const char* kCellIdentifier = "cell";
  using Callback = std::function<void(std::int64_t index)>;

  explicit SearchConditionView(const ui::Rect& frame);

  // The entry for all by the list's kind (grades, subjects, else the
  // versions), then the names of the list's items in order. Null: only the entry for all.
  void setDataSource(const std::shared_ptr<AQListModel>& list, Callback callback);

  const std::vector<std::string>& datas() const { return datas_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<ui::View>& blackView() const { return blackView_; }

  int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

 private:
  std::shared_ptr<ui::TableView> tableView_;
  std::vector<std::string> datas_;
  Callback callback_;
  std::shared_ptr<ui::View> blackView_;
};

// The name of a reference-list item (grade, subject, volume or textbook
// version); empty when it has none.
std::string referenceItemName(const QModelPtr& item);
