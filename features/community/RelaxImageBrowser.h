#pragma once

#include <memory>
#include <string>

#include "app/views/TqnActionSheet.h"
#include "models/community/RelaxArticles.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

// One zoomable picture of a picture article (1 to 3 times), fitted to the
// screen width. A two-finger tap zooms out by half; a long press offers to
// save the picture once it has loaded. Main thread only.
class RelaxBrowserItem : public ui::ScrollView, public ui::ScrollViewDelegate, public TqnActionSheetDelegate {
  UI_CLASS(RelaxBrowserItem, ScrollView)

 public:
  static constexpr const char* kPlaceholder = "relax_imagebig_default";
  static constexpr const char* kSave = "保存图片";
  static constexpr const char* kLoadingText = "正在获取图片";
  static constexpr const char* kSavedText = "保存成功";
  static constexpr const char* kSaveFailedText = "保存失败";

  static std::shared_ptr<RelaxBrowserItem> itemWithFrame(const ui::Rect& frame);
  explicit RelaxBrowserItem(const ui::Rect& frame);

  void setupGestures();
  // Back to scale 1; a new picture loads (the placeholder meanwhile).
  void setModel(std::shared_ptr<RelaxArticleTuglie> model);
  const std::shared_ptr<RelaxArticleTuglie>& model() const { return model_; }
  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
  // The picture itself has arrived (not the placeholder).
  bool hasLoadedPicture() const { return loaded_; }

  ui::Rect calculateDestinationFrameWithSize(ui::Size size) const;
  ui::Rect zoomRectForScale(double scale, ui::Point center) const;
  void handleTwoFingerTap(ui::Point inImage);
  void handleLongPress();
  void saveImage();

  std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView& scrollView) override;
  void scrollViewDidZoom(ui::ScrollView& scrollView) override;
  void scrollViewDidEndZooming(ui::ScrollView& scrollView, ui::View* view, double scale) override;
  void actionSheet(TqnActionSheet& actionSheet, long clickedButtonAtIndex) override;

 private:
  std::shared_ptr<RelaxArticleTuglie> model_;
  std::string url_;
  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<TqnActionSheet> sheet_;
  bool loaded_ = false;
};

class RelaxBrowseCell;

class RelaxBrowseCellDelegate {
 public:
  virtual ~RelaxBrowseCellDelegate() = default;
  // The user toggled the page's caption.
  virtual void relaxBrowseCellBroswerImageChange(RelaxBrowseCell& cell) = 0;
};

// One page of the browser: the picture and its caption ("n/N  text"), which
// a tap on the picture hides (and the detail's bars with it) and a drag up
// pulls over the picture to read a long caption. Main thread only.
class RelaxBrowseCell : public ui::CollectionViewCell {
  UI_CLASS(RelaxBrowseCell, CollectionViewCell)

 public:
  static constexpr double kCaptionHeight = 58;
  static constexpr double kTopStop = 10;

  RelaxBrowseCell();
  explicit RelaxBrowseCell(const ui::Rect& frame);

  void setModel(std::shared_ptr<RelaxArticleTuglie> model);
  const std::shared_ptr<RelaxArticleTuglie>& model() const { return model_; }
  void setIndexPath(const ui::IndexPath& indexPath) { indexPath_ = indexPath; }
  const ui::IndexPath& indexPath() const { return indexPath_; }
  void setTotalImgCount(long count) { totalImgCount_ = count; }
  long totalImgCount() const { return totalImgCount_; }
  void setDelegate(const std::shared_ptr<RelaxBrowseCellDelegate>& delegate) { delegate_ = delegate; }

  bool isSeeingPicture() const { return isSeeingPicture_; }
  void setIsSeeingPicture(bool seeing) { setIsSeeingPicture(seeing, false); }
  // `callInSelf`: the user's tap, animated and told to the browser.
  void setIsSeeingPicture(bool seeing, bool callInSelf);
  bool isPaning() const { return isPaning_; }

  void handleSingleTap();
  void handleTap();
  // One step of a drag of the caption: dy since the previous step.
  void handlePan(ui::GestureRecognizer::State state, double dy);
  double originalTitleY() const;

  void layoutSubviews() override;

  std::shared_ptr<RelaxBrowserItem> item() const { return item_.lock(); }
  std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_.lock(); }
  std::shared_ptr<ui::View> bgView() const { return bgView_.lock(); }
  std::shared_ptr<ui::View> titleBgView() const { return titleBgView_.lock(); }

 private:
  void build();
  void placeCaption(double y);

  std::shared_ptr<RelaxArticleTuglie> model_;
  ui::IndexPath indexPath_;
  long totalImgCount_ = 0;
  bool isSeeingPicture_ = false;
  bool isPaning_ = false;
  std::weak_ptr<RelaxBrowseCellDelegate> delegate_;
  std::weak_ptr<RelaxBrowserItem> item_;
  std::weak_ptr<ui::Label> titleLabel_;
  std::weak_ptr<ui::View> bgView_;
  std::weak_ptr<ui::View> titleBgView_;
  bool built_ = false;
  double laidOutHeight_ = -1;
};

// The paged strip of a picture article's pictures, between the navigation
// bar and the comment bar. The neighbours of a page are fetched once a swipe
// comes to rest. Main thread only.
class RelaxImageBrowser : public ui::View,
                          public ui::CollectionViewDataSource,
                          public ui::CollectionViewDelegate,
                          public RelaxBrowseCellDelegate {
  UI_CLASS(RelaxImageBrowser, View)

 public:
  static constexpr const char* kCellIdentifier = "cell";

  static std::shared_ptr<RelaxImageBrowser> browserWithFrame(const ui::Rect& frame);
  explicit RelaxImageBrowser(const ui::Rect& frame);

  const std::shared_ptr<RelaxArticleTuglieList>& list() const { return list_; }
  void setList(std::shared_ptr<RelaxArticleTuglieList> list);
  const std::shared_ptr<ui::CollectionView>& collectionView();
  bool isSeeingPicture() const { return isSeeingPicture_; }
  void setIsSeeingPicture(bool seeing) { isSeeingPicture_ = seeing; }

  void setCurrentItem();
  void preDownLoadImageWithIndex(long index);
  // The picture addresses fetched ahead, in order (what the downloader was asked).
  const std::vector<std::string>& preDownloaded() const { return preDownloaded_; }

  int collectionViewNumberOfItemsInSection(ui::CollectionView& view, int section) override;
  std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                              const ui::IndexPath& indexPath) override;
  void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
  void relaxBrowseCellBroswerImageChange(RelaxBrowseCell& cell) override;

  // The picture's address: the original folder and its photo.
  static std::string imageUrl(const RelaxArticleTuglie& picture);

 private:
  std::shared_ptr<RelaxArticleTuglieList> list_;
  std::shared_ptr<ui::CollectionView> collectionView_;
  bool isSeeingPicture_ = false;
  std::vector<std::string> preDownloaded_;
};
