/*
 * Declares a photo grid and the cell it fills. The controller hands a cell its TqnSchoolInfo
 * through setModel, and the cell keeps it and draws from it. School and part have to be set before
 * the view loads, because viewDidLoad uses both for the titles and the first request. The paging
 * state is shared between dataSource_, page_ and lastRequestId_, which have to agree with each
 * other.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "app/base/BaseViewController.h"
#include "models/community/AreasAndSchools.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"

// One grid item of a part's photos: the photo, the uploader's head and
// nickname, and the praise count.
class SchoolPartCell : public ui::CollectionViewCell {
  UI_CLASS(SchoolPartCell, CollectionViewCell)

 public:
  SchoolPartCell();
  explicit SchoolPartCell(const ui::Rect& frame);

  // Fills the views at once, while layoutSubviews places them separately, so a model may be set
  // before the cell has its size.
  void setModel(std::shared_ptr<TqnSchoolInfo> model);
  const std::shared_ptr<TqnSchoolInfo>& model() const { return model_; }
  const std::shared_ptr<ui::ImageView>& avatarImageView() const { return avatarImageView_; }
  const std::shared_ptr<ui::ImageView>& iconImageView() const { return iconImageView_; }
  const std::shared_ptr<ui::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<ui::Button>& zanBtn() const { return zanBtn_; }

  void layoutSubviews() override;

  // The count as the button shows it.
  static std::string praiseText(std::int64_t count);

 private:
  void build();

  std::shared_ptr<TqnSchoolInfo> model_;
  std::shared_ptr<ui::ImageView> avatarImageView_;
  std::shared_ptr<ui::ImageView> iconImageView_;
  std::shared_ptr<ui::Label> nameLabel_;
  std::shared_ptr<ui::Button> zanBtn_;
};

// The photos users uploaded for one campus part of a school, two a row, 20 a
// page after the last photo held. A photo opens its detail; the upload
// button opens the campus photo upload for the part. Main thread only.
class SelectSchoolPartViewController : public BaseViewController,
                                       public ui::CollectionViewDataSource,
                                       public ui::CollectionViewDelegate {
  UI_CLASS(SelectSchoolPartViewController, BaseViewController)

 public:
  // Also the test for the last page: a reply with fewer entries than this ends the paging.
  static constexpr std::int64_t kPageSize = 20;
  static constexpr const char* kUploadTitle = "上传照片";
  static constexpr const char* kEmptyText = "还没有小伙伴上传照片";
  static constexpr const char* kEmptySubText = "快来坐沙发吧!";

  const std::shared_ptr<TqnNewSchool>& school() const { return school_; }
  void setSchool(std::shared_ptr<TqnNewSchool> school) { school_ = std::move(school); }
  const std::shared_ptr<TqnSchoolCampus>& schoolCampus() const { return schoolCampus_; }
  void setSchoolCampus(std::shared_ptr<TqnSchoolCampus> campus) { schoolCampus_ = std::move(campus); }
  const std::shared_ptr<ui::CollectionView>& collectionView() const { return collectionView_; }
  const std::shared_ptr<TqnSchoolInfoList>& dataSource() const { return dataSource_; }
  std::int64_t page() const { return page_; }
  std::int64_t lastRequestId() const { return lastRequestId_; }
  // Creates the view on the first call and inserts it above the grid, so this getter has a side
  // effect and needs createUI to have run.
  const std::shared_ptr<ui::View>& noResultView();

  void viewDidLoad() override;
  void createUI();
  void setupRefresh();
  void loadNewData();
  void loadMoreData();
  // Call it after dataSource_ changes; it brings the empty view, the upload button and the grid in
  // line together.
  void collectReoload();
  void requsetSchoolCampusPhotoList();
  void leftButtonDidClicked() override;
  void uploadAction();
  ui::StatusBarStyle tqn_preferredStatusBarStyle() const override { return ui::StatusBarStyle::LightContent; }

  int collectionViewNumberOfItemsInSection(ui::CollectionView&, int) override;
  std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView&,
                                                                               const ui::IndexPath&) override;
  void collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;

 private:
  // Takes the page the reply belongs to, as 0 replaces the list and other values append to it.
  void photosArrived(std::int64_t page, std::shared_ptr<TqnSchoolInfoList> list);

  std::shared_ptr<TqnNewSchool> school_;
  std::shared_ptr<TqnSchoolCampus> schoolCampus_;
  std::shared_ptr<ui::CollectionView> collectionView_;
  // Starts as an empty list rather than null, since its size may be read before the first reply.
  std::shared_ptr<TqnSchoolInfoList> dataSource_ = std::make_shared<TqnSchoolInfoList>();
  std::int64_t page_ = 0;
  // Id of the last photo held when a further page is asked for; -1 for page 0 or when that photo
  // has no id.
  std::int64_t lastRequestId_ = -1;
  // Null until noResultView() is first called; collectReoload tests this to leave an unbuilt view
  // alone.
  std::shared_ptr<ui::View> noResultView_;
};
