/*
 * Declares an album picker, its grid cell, the choice state of a photo, the receiver of the result
 * and a viewer for one picture. A choice state is shared by pointer between the album's list, the
 * list of choices and the cell showing it, so a change made through one is seen by the others. A
 * cell only redraws when its model is set again, which is why the picker reloads the grid after a
 * change. The album, the limit and the receiver are to be set before the picker's view loads, and
 * the picture before the viewer's.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/base/BaseViewController.h"
#include "app/photo/PhotoManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

// What receives the album picker's choice: the pictures in the order of
// choosing, at full size.
class SelectPicturesDelegate {
 public:
  virtual ~SelectPicturesDelegate() = default;
  // Called once per submit, just before the picker is dismissed. The list is a local of the
  // picker, so a receiver that needs it later must copy it.
  virtual void selectPicturesDidFinishedWithPathArray(const std::vector<ui::ImagePtr>& images) = 0;
};

// The choice state of one photo of the album.
class SelectPhotoModel {
 public:
  bool isSelected() const { return selected_; }
  void setSelected(bool selected) { selected_ = selected; }
  std::int64_t nums() const { return nums_; }
  void setNums(std::int64_t nums) { nums_ = nums; }
  std::int64_t index() const { return index_; }
  void setIndex(std::int64_t index) { index_ = index; }

 private:
  bool selected_ = false;
  // The page number, counted from 1. It has meaning only while selected_ is true; after a choice
  // is undone the old value stays.
  std::int64_t nums_ = 0;
  // The photo's position in the picker's imageArray_, counted from 0 and unrelated to the page
  // number.
  std::int64_t index_ = 0;
};

// One photo of the picker's grid with its choice button and page number.
class PhotosCell : public ui::CollectionViewCell {
  UI_CLASS(PhotosCell, CollectionViewCell)

 public:
  // PhotosCell::setModel has the same text written out as a literal, so a change here has to be
  // made there too.
  static constexpr const char* kNumberFormat = "第%li页";
  // Added to the item number to form the button's tag, and subtracted in the tap handler. Both
  // sides must use this constant.
  static constexpr int kButtonTagBase = 88;

  PhotosCell() : PhotosCell(ui::Rect{}) {}
  explicit PhotosCell(const ui::Rect& frame);

  // Must be called again after the state changes, since the cell does not watch its model. Null
  // shows the photo as unchosen.
  void setModel(std::shared_ptr<SelectPhotoModel> model);
  const std::shared_ptr<SelectPhotoModel>& model() const { return model_; }
  const std::shared_ptr<ui::ImageView>& pictureView() const { return pictureView_; }
  const std::shared_ptr<ui::View>& hiddenView() const { return hiddenView_; }
  const std::shared_ptr<ui::Label>& numLabel() const { return numLabel_; }
  const std::shared_ptr<ui::Button>& rightBtn() const { return rightBtn_; }

 private:
  std::shared_ptr<ui::ImageView> pictureView_;
  // Parent of blackView_ and numLabel_, so hiding it hides the dark layer and the number together.
  std::shared_ptr<ui::View> hiddenView_;
  std::shared_ptr<ui::View> blackView_;
  std::shared_ptr<ui::Label> numLabel_;
  std::shared_ptr<ui::Button> rightBtn_;
  std::shared_ptr<SelectPhotoModel> model_;
};

// The album picker: photos chosen in the order of tapping, numbered as
// pages; at most `maxNum` (0 means 5), the newest tap replacing the last
// choice. "上传(n)" hands the chosen photos over at the largest size the
// library gives, in their order, and the picker closes. Main thread only.
class SelectPicturesViewController : public BaseViewController,
                                     public ui::CollectionViewDataSource,
                                     public ui::CollectionViewDelegate {
  UI_CLASS(SelectPicturesViewController, BaseViewController)

 public:
  static constexpr const char* kSubmitTitle = "上传";
  // selectBtnDidClicked writes this format as its own literal; keep the two alike.
  static constexpr const char* kSubmitCountFormat = "上传(%lu)";
  static constexpr const char* kOrderHint = "图片会按照显示编号顺序上传";
  static constexpr const char* kLimitHint = "请注意图片顺序,最多二十张哦!";
  static constexpr std::int64_t kDefaultMaxNum = 5;
  static constexpr int kThumbnailSide = 200;

  void viewDidLoad() override;

  std::shared_ptr<SelectPicturesDelegate> delegate() const { return delegate_.lock(); }
  // The receiver is held weakly and must be kept alive by its owner until the choice is submitted.
  void setDelegate(const std::shared_ptr<SelectPicturesDelegate>& delegate) { delegate_ = delegate; }
  const AlbumModelPtr& groupModel() const { return groupModel_; }
  // viewDidLoad reads the album once for the title and the photos, so a later change does not
  // refresh the grid.
  void setGroupModel(AlbumModelPtr album) { groupModel_ = std::move(album); }
  std::int64_t maxNum() const { return maxNum_; }
  void setMaxNum(std::int64_t maxNum) { maxNum_ = maxNum; }

  // Needs the grid made by viewDidLoad and returns at once without it.
  void deley();
  void getPhotosOfPictureGroup(const AlbumModelPtr& album);
  // `item` is a position in the album, not a page number.
  void selectBtnDidClicked(std::size_t item);
  void submitBtnDidClicked();
  void showLeft();
  void setupBottomView();

  const std::vector<svc::PhotoObjectPtr>& imageArray() const { return imageArray_; }
  const std::vector<std::shared_ptr<SelectPhotoModel>>& dataArray() const { return dataArray_; }
  const std::vector<std::shared_ptr<SelectPhotoModel>>& numsArray() const { return numsArray_; }
  const std::shared_ptr<ui::CollectionView>& collectView() const { return collectView_; }
  const std::shared_ptr<ui::Button>& submitBtn() const { return submitBtn_; }

  int collectionViewNumberOfItemsInSection(ui::CollectionView&, int) override;
  std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                               const ui::IndexPath& path) override;
  void collectionViewDidSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& path) override;

 private:
  std::weak_ptr<SelectPicturesDelegate> delegate_;
  AlbumModelPtr groupModel_;
  std::int64_t maxNum_ = 0;
  std::vector<svc::PhotoObjectPtr> imageArray_;
  // Runs parallel to imageArray_: the same position means the same photo.
  std::vector<std::shared_ptr<SelectPhotoModel>> dataArray_;
  // The chosen states in page order, sharing their objects with dataArray_. Its size never stays
  // above maxNum_ after a tap.
  std::vector<std::shared_ptr<SelectPhotoModel>> numsArray_;
  std::shared_ptr<ui::CollectionView> collectView_;
  // Null until setupBottomView has run.
  std::shared_ptr<ui::Button> submitBtn_;
};

// One photo full screen, zoomable from 1 to 3 and kept centred.
class SeePhotoViewController : public BaseViewController, public ui::ScrollViewDelegate {
  UI_CLASS(SeePhotoViewController, BaseViewController)

 public:
  static constexpr const char* kTitle = "查看图片";
  static constexpr int kImageTag = 1000;

  void viewDidLoad() override;
  const ui::ImagePtr& image() const { return image_; }
  // Read once in viewDidLoad, so it has no effect on a viewer already loaded. Null is allowed and
  // shows an empty view.
  void setImage(ui::ImagePtr image) { image_ = std::move(image); }
  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }

  std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView& scrollView) override;
  // Runs during zooming and moves the picture back to the centre on an axis where it is smaller
  // than the view.
  void scrollViewDidZoom(ui::ScrollView& scrollView) override;
  void scrollViewDidEndZooming(ui::ScrollView& scrollView, ui::View* view, double scale) override;

 private:
  ui::ImagePtr image_;
  std::shared_ptr<ui::ScrollView> scrollView_;
};
