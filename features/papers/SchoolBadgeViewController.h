#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "app/base/BaseViewController.h"
#include "features/papers/SchoolBadgeView.h"

// "选择学校": every recommended school as a badge, 20 a page (action
// 110026), the school of `schoolId` marked. A tap hands the school to a
// school's paper list: a new one over the paper library home, the one below
// (which then shows it) otherwise; any other screen below only sees the mark
// move. Main thread only.
class SchoolBadgeViewController : public BaseViewController, public SchoolBadgeViewDelegate {
  UI_CLASS(SchoolBadgeViewController, BaseViewController)

 public:
  static constexpr std::int64_t kPageSize = 20;
  static constexpr const char* kTitle = "选择学校";

  const std::optional<std::int64_t>& schoolId() const { return schoolId_; }
  void setSchoolId(std::optional<std::int64_t> id) { schoolId_ = id; }
  std::shared_ptr<SchoolBadgeView> schoolBadgeView() const { return schoolBadgeView_.lock(); }
  std::int64_t page() const { return page_; }
  const std::shared_ptr<ZoneRecommendSchoolList>& list() const { return list_; }

  void viewDidLoad() override;
  void requestSchoolList();
  void setSelectedSchool();
  void createUI();
  void setupRefresh();
  void loadNewData();
  void loadMoreData();
  void schoolBadgeViewSchoolDidClicked(std::size_t index) override;

 private:
  void schoolsArrived(std::int64_t page, const std::shared_ptr<ZoneRecommendSchoolList>& schools);

  std::optional<std::int64_t> schoolId_;
  std::weak_ptr<SchoolBadgeView> schoolBadgeView_;
  std::int64_t page_ = 0;
  std::shared_ptr<ZoneRecommendSchoolList> list_ = std::make_shared<ZoneRecommendSchoolList>();
};
