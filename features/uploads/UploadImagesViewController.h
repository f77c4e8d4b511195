#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ScreenRegistry.h"
#include "app/base/BaseViewController.h"
#include "app/base/UploadEntry.h"
#include "app/photo/PhotoManager.h"
#include "features/uploads/SelectPicturesViewController.h"
#include "app/photo/TakePhotoWidget.h"
#include "framework/Request/QReqTaskListener.h"
#include "framework/model/AQListModel.h"
#include "framework/model/QField.h"
#include "models/book/ZoneAnswers.h"
#include "models/book/ZonePapers.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressView.h"
#include "services/request/ITqnUploadFileListener.h"

// One cell of the page grid: the photo, and while a run goes on the progress
// bar (the page being sent) or "等待中" (pages waiting their turn).
class UploadImageCell : public ui::CollectionViewCell {
  UI_CLASS(UploadImageCell, CollectionViewCell)

 public:
  enum CellType : std::uint64_t { kPlain = 0, kUploading = 1, kWaiting = 2 };
  static constexpr const char* kWaitingText = "等待中";

  UploadImageCell() : UploadImageCell(ui::Rect{}) {}
  explicit UploadImageCell(const ui::Rect& frame);

  void setImage(ui::ImagePtr image);
  const ui::ImagePtr& image() const { return image_; }
  void setCellType(std::uint64_t type);
  std::uint64_t cellType() const { return cellType_; }
  // Moves the bar only while the cell shows item 0.
  void setProgress(double progress);
  double progress() const { return progress_; }
  const ui::IndexPath& indexPath() const { return indexPath_; }
  void setIndexPath(ui::IndexPath path) { indexPath_ = path; }

  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<ui::View>& bgView() const { return bgView_; }
  const std::shared_ptr<ui::ProgressView>& progressView() const { return progressView_; }
  const std::shared_ptr<ui::Label>& label() const { return label_; }

 private:
  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<ui::View> bgView_;
  std::shared_ptr<ui::ProgressView> progressView_;
  std::shared_ptr<ui::Label> label_;
  ui::ImagePtr image_;
  double progress_ = 0;
  std::uint64_t cellType_ = kPlain;
  ui::IndexPath indexPath_;
};

// The page-by-page photo upload of an answer (110009) or a paper (110031).
// Photos come from the camera or the album picker, up to 20; each is saved
// for upload as it is added (1024 wide, JPEG, in the upload folder) and only
// its file and a thumbnail are kept; a sent photo's file stays there, one
// never sent goes with the screen. "确认上传" sends them in order, one page
// a request, the next one 1 s after each reply, with the progress on the
// first cell. The run goes on when the user leaves: the global state holds
// the screen until it ends or stops. Pages sent are merged into the model
// and announced ("UploadMyAnswerOrPaperSuccessedNotification") at the end of
// a run and at once after a failure. Main thread only.
class UploadImagesViewController : public BaseViewController,
                                   public ScreenWithUploadModel,
                                   public ui::CollectionViewDataSource,
                                   public ui::CollectionViewDelegate,
                                   public TakePhotoWidgetDelegate,
                                   public SelectPicturesDelegate {
  UI_CLASS(UploadImagesViewController, BaseViewController)

 public:
  static constexpr std::size_t kMaxPhotos = 20;
  static constexpr const char* kAnswerTitle = "上传答案";
  static constexpr const char* kPaperTitle = "上传试卷";
  static constexpr const char* kConfirmTitle = "确认上传";
  static constexpr const char* kCollectingText = "为了方便使用,请分页拍摄,每次拍摄一页";
  static constexpr const char* kUploadingText = "上传中请勿中断";
  static constexpr const char* kTooManyText = "每次最多上传20张";
  static constexpr const char* kNetworkFailedText = "网络出问题了,请稍候上传";
  static constexpr const char* kFailedText = "上传失败,请继续上传";
  static constexpr const char* kSaveFailedText = "上传失败";
  static constexpr const char* kUploadEvent = "3answer_upload";
  static constexpr std::int64_t kCodeNoNetwork = -5004;
  static constexpr const char* kCameraRollName = "相机胶卷";
  static constexpr const char* kAllPhotosName = "所有照片";

  // A photo waiting to be sent: its saved file, a thumbnail for its cell
  // and the photo's own size.
  struct Page {
    std::string path;
    ui::ImagePtr thumbnail;
    int width = 0;
    int height = 0;
  };

  static void registerScreen();

  ~UploadImagesViewController() override;

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;
  void backBtnClick(ui::Control* sender) override;

  QModelPtr model() const { return model_; }
  void setModel(QModelPtr model);
  QModelPtr uploadModel() const override { return model_; }
  void setUploadModel(QModelPtr model) override { setModel(std::move(model)); }
  bool isContinueAdd() const override { return isContinueAdd_; }
  void setIsContinueAdd(bool isContinueAdd) override { isContinueAdd_ = isContinueAdd; }
  std::uint64_t uploadImagesType() const { return uploadImagesType_; }
  bool isUploading() const { return isUploading_; }

  void getAlbums();
  // Adds photos before the add cell, saving each for upload.
  void resetDatas(const std::vector<ui::ImagePtr>& images);
  void uploadImages();
  const std::shared_ptr<TakePhotoWidget>& takePhotoWidget();

  bool takePhotoWidgetDidSelectAlbum() override;
  void takePhotoWidgetDidPitchOnImage(const ui::ImagePtr& image) override;
  void selectPicturesDidFinishedWithPathArray(const std::vector<ui::ImagePtr>& images) override;

  int collectionViewNumberOfItemsInSection(ui::CollectionView&, int) override;
  std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                               const ui::IndexPath& path) override;
  std::shared_ptr<ui::CollectionReusableView> collectionViewViewForSupplementaryElementOfKind(
      ui::CollectionView& view, const std::string& kind, const ui::IndexPath& path) override;
  void collectionViewDidSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& path) override;

  const std::vector<Page>& pages() const { return pages_; }
  bool showsAddCell() const { return showsAddCell_; }
  const std::shared_ptr<AQListModel>& appendList() const { return appendList_; }
  const AlbumModelPtr& groupModel() const { return groupModel_; }
  const std::shared_ptr<ui::CollectionView>& collectionView() const { return collectionView_; }
  const std::shared_ptr<ui::Label>& uploadLabel() const { return uploadLabel_; }
  std::shared_ptr<UploadImageCell> uploadCell() const { return uploadCell_.lock(); }

 private:
  std::optional<Page> savePage(const ui::ImagePtr& image);
  void reload();
  void setHeaderText(const char* text);
  void pageSent(QModelPtr record);
  void pageFailed(std::int64_t code);
  // Pages sent so far go into the model and are announced.
  void mergeSentPages();
  void unregister();

  QModelPtr model_;
  bool isContinueAdd_ = false;
  std::uint64_t uploadImagesType_ = 0;
  std::shared_ptr<ZoneSelfAnswer> answerModel_;
  std::shared_ptr<ZoneSelfPaper> paperModel_;
  std::vector<Page> pages_;
  bool showsAddCell_ = true;
  ui::ImagePtr defaultImage_;
  std::shared_ptr<AQListModel> appendList_;
  bool isUploading_ = false;
  std::weak_ptr<UploadImageCell> uploadCell_;
  std::shared_ptr<ui::Label> uploadLabel_;
  const char* headerText_ = kCollectingText;
  AlbumModelPtr groupModel_;
  std::shared_ptr<TakePhotoWidget> takePhotoWidget_;
  std::shared_ptr<ui::CollectionView> collectionView_;
};

// The page upload's entry, as the zone's screens name it.
namespace UploadImages {

inline std::shared_ptr<ui::ViewController> showForModel(ui::NavigationController& navigation, const QModelPtr& model) {
  return UploadEntry::showForModel(navigation, model);
}
inline std::shared_ptr<ui::ViewController> running() { return UploadEntry::running(); }
inline QModelPtr runningModel() { return UploadEntry::runningModel(); }
inline bool isUploading(const QModelPtr& model) { return UploadEntry::isUploading(model); }

}  // namespace UploadImages
