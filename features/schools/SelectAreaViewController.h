#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "app/base/BaseViewController.h"
#include "app/views/TqnLoadingView.h"
#include "models/community/AreasAndSchools.h"
#include "platform/foundation/MainQueue.h"
#include "platform/ui/TableView.h"

// "请选择省市": the provinces and the marked province's cities side by side;
// the location button marks where the phone is. "选择" writes the city into
// the record of the chain's mode and goes on to the counties (a city of
// type 0) or straight to the schools. Main thread only.
class SelectAreaViewController : public BaseViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
  UI_CLASS(SelectAreaViewController, BaseViewController)

 public:
  static constexpr const char* kTitle = "请选择省市";
  static constexpr const char* kChooseTitle = "选择";
  static constexpr const char* kLastProvinceText = "城市:  港澳台";
  static constexpr const char* kNoticeTitle = "提示";
  static constexpr const char* kNoticeText = "舟舟将根据你的注册信息为你推荐辅导资料，请设置正确的个人信息";
  static constexpr const char* kNoticeButton = "确定";
  static constexpr const char* kLocateFailedText = "定位失败";

  bool fromInfoSelect() const { return fromInfoSelect_; }
  void setFromInfoSelect(bool value) { fromInfoSelect_ = value; }
  const std::shared_ptr<TqnProvinceList>& provinceList() const { return provinceList_; }
  const std::shared_ptr<TqnCityList>& cityList() const { return cityList_; }
  int provinceIndex() const { return provinceIndex_; }
  int cityIndex() const { return cityIndex_; }
  bool actionLocated() const { return actionLocated_; }
  const std::shared_ptr<ui::Label>& topLabel() const { return topLabel_; }
  const std::shared_ptr<ui::Button>& topBtn() const { return topBtn_; }
  const std::shared_ptr<ui::Button>& locationBtn() const { return locationBtn_; }
  const std::shared_ptr<ui::TableView>& tableView1() const { return tableView1_; }
  const std::shared_ptr<ui::TableView>& tableView2() const { return tableView2_; }

  ~SelectAreaViewController() override;

  void viewDidLoad() override;
  void createTopView();
  void chooseBtnClick();
  void locationBtnClick();
  void setTableView1State();
  void setTableView2StateBySelectTable1Row(bool byTap);
  void provinceListRequest();

  int tableViewNumberOfRowsInSection(ui::TableView&, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

 private:
  void located(std::uint64_t attempt, const std::optional<std::string>& error);
  void locateTimedOut(std::uint64_t attempt);
  void citiesArrived(int provinceRow, std::shared_ptr<TqnCityList> list, bool byTap);
  void showChoice();
  std::int64_t targetProvinceId() const;
  std::int64_t targetCityId() const;

  bool fromInfoSelect_ = false;
  std::shared_ptr<TqnProvinceList> provinceList_;
  std::shared_ptr<TqnCityList> cityList_;
  // The province row whose cities cityList_ holds; none before the first reply.
  std::optional<int> cityListProvince_;
  int provinceIndex_ = 0;
  int cityIndex_ = 0;
  bool actionLocated_ = false;
  std::shared_ptr<ui::Label> topLabel_;
  std::shared_ptr<ui::Button> topBtn_;
  std::shared_ptr<ui::Button> locationBtn_;
  std::shared_ptr<ui::TableView> tableView1_;
  std::shared_ptr<ui::TableView> tableView2_;
  std::shared_ptr<TqnLoadingView> locateLoading_;
  // Each press of the location button is one attempt; a late answer of an
  // earlier one (or of one that timed out) is dropped.
  std::uint64_t locateAttempt_ = 0;
  fnd::TimerHandle locateTimer_;
};
