/*
 * Gathers photos of an answer's or paper's pages and uploads them one at a time. Each photo
 * becomes a file and a thumbnail in pages_, whose order is both the grid's and the sending order.
 * uploadImages() sends the front page, pageSent() keeps the reply in appendList_, drops that page
 * and calls uploadImages() again, until pages_ is empty or pageFailed() stops the run.
 * mergeSentPages() then moves the replies into the model and announces them. setModel() has to
 * come before the view loads, and the request's callbacks hop to the main queue before touching
 * the screen's state.
 */
#include "features/uploads/UploadImagesViewController.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "app/TqnNotifications.h"
#include "app/root/KPNavigationController.h"
#include "app/utils/ImageExtension.h"
#include "app/views/ProgressHUDExtension.h"
#include "framework/Request/QCommContext.h"
#include "framework/base/QUtil.h"
#include "models/community/UserAccounts.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/Analytics.h"
#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "services/request/TqnReqManager.h"
#include "services/state/TqnGlobalData.h"
#include "services/storage/TqnAppData.h"

namespace {

constexpr const char* kAddImage = "upload_add_big";
constexpr const char* kListBaseScreen = "MyListBaseViewController";
constexpr double kThumbnailWidth = 200;

// Three items a row: 60 is the two side insets of 15 plus two gaps of 15. At 320 wide an item is
// about 86.7 by 108.1. The layout and the cell both use this, so the two can't drift apart.
ui::Size itemSize() {
  const double width = ui::Screen::size().width;
  return {(width - 60) / 3, (width - 60) * 1.2471909523010254 / 3};
}

// Failures such as a file already gone are dropped without an exception, which matters because the
// destructor calls this.
void removeFile(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

// Missing or non-numeric text gives 0, as from_chars leaves id untouched when it fails.
std::int64_t savedUserId() {
  const auto data = BaseViewController::appData();
  const auto text = data ? data->userId() : std::nullopt;
  std::int64_t id = 0;
  if (text) std::from_chars(text->data(), text->data() + text->size(), id);
  return id;
}

// A new file name of the upload folder: the time in milliseconds, numbered
// when two photos are saved in the same millisecond.
std::string uniqueMillisName() {
  const std::string base = QTimeUtil::getTimeMillisText();
  const auto folder = fnd::AppFolders::upload();
  std::error_code ec;
  std::string name = base;
  // With "500" and "500_1" already in the folder, the name goes from "500" to "500_1" to "500_2"
  // and stops there. A lookup that fails counts as not existing, so an unreadable folder can't
  // make this loop forever.
  for (int n = 1; std::filesystem::exists(folder / name, ec); ++n) name = base + "_" + std::to_string(n);
  return name;
}

}  // namespace

// ---- cell ----

UploadImageCell::UploadImageCell(const ui::Rect& frame) : ui::CollectionViewCell(frame) {
  // Sized by itemSize() rather than by the frame passed in. The views are stacked in the order
  // they are added: the photo, the dark layer with the bar, then the waiting text on top.
  const ui::Size size = itemSize();
  const ui::Rect bounds{0, 0, size.width, size.height};
  imageView_ = std::make_shared<ui::ImageView>(bounds);
  imageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
  imageView_->setClipsToBounds(true);
  contentView()->addSubview(imageView_);
  bgView_ = std::make_shared<ui::View>(bounds);
  bgView_->setBackgroundColor(ui::Color::gray(0, 0.4));
  bgView_->setHidden(true);
  contentView()->addSubview(bgView_);
  // Side margin of the bar in whole numbers: 5 at 320 wide, still 5 at 375 (5.86), 6 at 414
  // (6.47).
  const double x = static_cast<double>(std::floor(static_cast<float>(ui::Screen::size().width / 320 * 5)));
  progressView_ = std::make_shared<ui::ProgressView>(ui::Rect{x, 0, size.width - 2 * x, 30});
  // The dark layer has the same origin and size as the image, so the image's centre is valid
  // inside it too. This also replaces the frame's y of 0.
  progressView_->setCenter(imageView_->center());
  // Makes the bar three times as thick and leaves its width as it is.
  progressView_->setTransform(ui::AffineTransform::scaling(1, 3));
  progressView_->setProgressTintColor(ui::Color::white());
  progressView_->setTrackImage(ImageExtension::resizedImageWithName("upload_track"));
  progressView_->setProgressImage(ImageExtension::resizedImageWithName("upload_progress"));
  bgView_->addSubview(progressView_);
  label_ = std::make_shared<ui::Label>(bounds);
  label_->setText(kWaitingText);
  label_->setTextColor(ui::Color::white());
  label_->setFont(ui::Font::systemFont(15));
  label_->setTextAlignment(ui::TextAlignment::Center);
  label_->setHidden(true);
  contentView()->addSubview(label_);
}

void UploadImageCell::setImage(ui::ImagePtr image) {
  image_ = std::move(image);
  imageView_->setImage(image_);
}

// Switches between the bar, the waiting text and the bare photo. Progress goes back to 0 on each
// call, because a reused cell would otherwise show how far an earlier photo had got.
void UploadImageCell::setCellType(std::uint64_t type) {
  cellType_ = type;
  progressView_->setProgress(0);
  progress_ = 0;
  switch (type) {
    case kUploading:
      bgView_->setHidden(false);
      progressView_->setHidden(false);
      label_->setHidden(true);
      break;
    case kWaiting:
      bgView_->setHidden(false);
      progressView_->setHidden(true);
      label_->setHidden(false);
      break;
    default:
      // The bar sits inside this layer, so hiding the layer hides the bar as well.
      bgView_->setHidden(true);
      label_->setHidden(true);
      break;
  }
}

// Only item 0 moves its bar, since the page being sent is at the front of pages_. The index path
// must therefore be set before progress arrives.
void UploadImageCell::setProgress(double progress) {
  progress_ = progress;
  if (indexPath_.row == 0) progressView_->setProgress(progress, true);
}

// ---- screen ----

void UploadImagesViewController::registerScreen() { ScreenRegistry::registerScreen<UploadImagesViewController>(); }

// A sent page has left pages_ by now: the delayed step in pageSent() holds the screen until it has
// erased the page, so that page's file isn't deleted here.
UploadImagesViewController::~UploadImagesViewController() {
  // Photos never sent leave the upload folder with the screen.
  for (const auto& page : pages_) removeFile(page.path);
}

// The model's dynamic type decides the title, the request and the list the pages are merged into.
// A model of neither kind is stored but leaves the upload type as it was.
void UploadImagesViewController::setModel(QModelPtr model) {
  model_ = std::move(model);
  if (auto answer = std::dynamic_pointer_cast<ZoneSelfAnswer>(model_)) {
    answerModel_ = answer;
    uploadImagesType_ = 0;
  } else if (auto paper = std::dynamic_pointer_cast<ZoneSelfPaper>(model_)) {
    paperModel_ = paper;
    uploadImagesType_ = 1;
  }
}

void UploadImagesViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(uploadImagesType_ != 0 ? kPaperTitle : kAnswerTitle);
  defaultImage_ = ui::Image::named(kAddImage);
  // The list must suit the replies it will collect: ZoneAnswerPath for an answer, ZonePaperPath
  // for a paper. It is chosen once, here, from the model set before loading.
  if (std::dynamic_pointer_cast<ZoneSelfAnswer>(model_)) {
    appendList_ = std::make_shared<ZoneAnswerPathList>();
  } else {
    appendList_ = std::make_shared<ZonePaperPathList>();
  }
  initWithRightButtonWithImage(nullptr, std::string(kConfirmTitle));
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  rightButton()->addTarget(
      [weak](ui::Control&) {
        if (auto me = std::static_pointer_cast<UploadImagesViewController>(weak.lock())) me->uploadImages();
      },
      ui::ControlEvent::TouchUpInside);
  // Stays hidden until there is a page to send; adding a photo shows it.
  rightButton()->setHidden(true);
  showsAddCell_ = true;

  const ui::Size screen = ui::Screen::size();
  auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
  layout->setSectionInset({0, 15, 15, 15});
  layout->setMinimumInteritemSpacing(0);
  layout->setMinimumLineSpacing(15);
  layout->setItemSize(itemSize());
  layout->setHeaderReferenceSize({screen.width, 60});
  const double bar = navigationBarHeight();
  collectionView_ = std::make_shared<ui::CollectionView>(ui::Rect{0, bar, screen.width, screen.height - bar}, layout);
  collectionView_->setBackgroundColor(ui::Color::clear());
  auto self = std::dynamic_pointer_cast<UploadImagesViewController>(shared_from_this());
  collectionView_->setDelegate(self);
  collectionView_->setDataSource(self);
  // The registry is shared, so the class may already have been registered elsewhere.
  if (!ui::ClassRegistry::isRegistered(ui::CollectionReusableView::kClassName)) {
    ui::ClassRegistry::registerClass<ui::CollectionReusableView>();
  }
  collectionView_->registerClassForSupplementaryView(ui::CollectionReusableView::kClassName,
                                                     ui::CollectionView::kElementKindSectionHeader, "header");
  collectionView_->registerClass<UploadImageCell>("cell");
  view()->addSubview(collectionView_);
  // Asked for early, so that the album is at hand when the picker is opened.
  getAlbums();
}

// Keeps the first album with one of the two known names. If none matches, groupModel_ stays as it
// was, and takePhotoWidgetDidSelectAlbum() asks again while it is null. The block holds the screen
// weakly, as the albums may come after it has gone.
void UploadImagesViewController::getAlbums() {
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  PhotoManager::sharedInstance().getAlbumsWithCompletion([weak](bool, std::vector<AlbumModelPtr> albums) {
    auto me = std::static_pointer_cast<UploadImagesViewController>(weak.lock());
    if (!me) return;
    // The camera roll by the names a Chinese system gives it.
    for (const auto& album : albums) {
      if (album->name == kCameraRollName || album->name == kAllPhotosName) {
        me->groupModel_ = album;
        return;
      }
    }
  });
}

// Posted also while a run goes on; unregister() posts the same notification again when that run
// ends.
void UploadImagesViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  fnd::NotificationCenter::defaultCenter().post(tqnnote::kUploadViewControlerDisappear);
}

// After a new record was created, goes back to the nearest list below and skips the steps in
// between: with list, form, cover and this screen on the stack, the list comes up. Walking from
// the top finds the nearest list if there are several.
void UploadImagesViewController::backBtnClick(ui::Control*) {
  auto navigation = navigationController();
  if (!navigation) return;
  if (!isContinueAdd_) {
    const auto& stack = navigation->viewControllers();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
      if ((*it)->isKindOf(kListBaseScreen)) {
        navigation->popToViewController(*it, true);
        return;
      }
    }
  }
  // Added to an existing record, or no list below: one screen back.
  navigation->popViewControllerAnimated(true);
}

const std::shared_ptr<TakePhotoWidget>& UploadImagesViewController::takePhotoWidget() {
  if (!takePhotoWidget_) {
    takePhotoWidget_ = std::make_shared<TakePhotoWidget>();
    takePhotoWidget_->setDelegate(shared_from_this());
  }
  return takePhotoWidget_;
}

// Writes the full photo to a file and keeps only a thumbnail 200 wide in memory, so a full set of
// pages stays small. Returns nullopt for a null image or a failed save, and the caller shows the
// message.
std::optional<UploadImagesViewController::Page> UploadImagesViewController::savePage(const ui::ImagePtr& image) {
  if (!image) return std::nullopt;
  const auto path = TqnImageUtil::saveImage(*image, uniqueMillisName());
  if (!path) return std::nullopt;
  Page page;
  page.path = *path;
  page.thumbnail = TqnImageUtil::imageFitWidthWithImage(image, kThumbnailWidth);
  // Size times scale gives pixels: 512 at scale 2 is 1024. Any fraction is cut off. Only paper
  // pages send these two numbers.
  page.width = static_cast<int>(image->size().width * image->scale());
  page.height = static_cast<int>(image->size().height * image->scale());
  return page;
}

// The limit is tested before saving, so a photo too many leaves no file behind. A failed save
// changes neither the pages nor the button.
void UploadImagesViewController::takePhotoWidgetDidPitchOnImage(const ui::ImagePtr& image) {
  if (pages_.size() >= kMaxPhotos) return;
  auto page = savePage(image);
  if (!page) {
    ProgressHUDExtension::showOnlyText(kSaveFailedText);
    return;
  }
  pages_.push_back(std::move(*page));
  rightButton()->setHidden(false);
  reload();
}

// Returns true on both paths, also when the authorization check fails and no picker opens.
bool UploadImagesViewController::takePhotoWidgetDidSelectAlbum() {
  if (!TakePhotoWidget::judgeAssetsLibraryAuthorizationStatus()) return true;
  if (!groupModel_) getAlbums();
  auto picker = std::make_shared<SelectPicturesViewController>();
  // The picker may take only what is left, such as 2 after 18 of twenty. The subtraction can't
  // wrap below zero, because both places that add pages stop at kMaxPhotos.
  picker->setMaxNum(static_cast<std::int64_t>(kMaxPhotos - pages_.size()));
  picker->setDelegate(std::dynamic_pointer_cast<SelectPicturesDelegate>(shared_from_this()));
  picker->setGroupModel(groupModel_);
  presentViewController(ui::NavigationController::withRoot(picker), true);
  return true;
}

void UploadImagesViewController::selectPicturesDidFinishedWithPathArray(const std::vector<ui::ImagePtr>& images) {
  resetDatas(images);
}

// Adds to the pages, it doesn't replace them. One photo that can't be saved doesn't stop the rest,
// and the message appears once; photos over the limit are skipped. uploadImages() calls this with
// an empty list after a run to bring back the add cell and the collecting text.
void UploadImagesViewController::resetDatas(const std::vector<ui::ImagePtr>& images) {
  bool failed = false;
  for (const auto& image : images) {
    if (pages_.size() >= kMaxPhotos) break;
    if (auto page = savePage(image)) {
      pages_.push_back(std::move(*page));
    } else {
      failed = true;
    }
  }
  if (failed) ProgressHUDExtension::showOnlyText(kSaveFailedText);
  showsAddCell_ = true;
  setHeaderText(kCollectingText);
  reload();
  // Counts the add cell, switched on above: 3 pages make 4 items, and the list scrolls to index 3,
  // the add cell.
  const int count = collectionViewNumberOfItemsInSection(*collectionView_, 0);
  if (count > 0) {
    collectionView_->scrollToItem({0, count - 1}, ui::CollectionViewScrollPosition::Bottom, true);
  }
  rightButton()->setHidden(pages_.empty());
}

// The cells are rebuilt inside this call, so pages_, showsAddCell_ and isUploading_ must hold
// their new values before it.
void UploadImagesViewController::reload() {
  if (!collectionView_) return;
  collectionView_->reloadData();
  // The cells show the new state at once (the bar of item 0, the waiting ones).
  collectionView_->layoutIfNeeded();
}

// Kept in headerText_ as well, because the label exists only once the header has been asked for;
// the header then takes its text from there.
void UploadImagesViewController::setHeaderText(const char* text) {
  headerText_ = text;
  if (uploadLabel_) uploadLabel_->setText(text);
}

// Clears the global pointer only if it is this screen, so another screen's run isn't dropped. That
// pointer shares ownership; the blocks that lead here hold one of their own, so the reset can't
// destroy the screen in the middle of the call.
void UploadImagesViewController::unregister() {
  const auto global = globalData();
  if (global && global->uploadingViewController.get() == this) {
    global->uploadingViewController.reset();
    fnd::NotificationCenter::defaultCenter().post(tqnnote::kUploadViewControlerDisappear);
  }
}

// Starts a run and also carries it on, sending one page per call. With two pages, the first call
// sends page one, the second call page two, and the third finds pages_ empty and finishes.
void UploadImagesViewController::uploadImages() {
  svc::AnalyticsClient::shared()->event(kUploadEvent);
  rightButton()->setHidden(true);
  setHeaderText(kUploadingText);
  showsAddCell_ = false;
  auto global = globalData();
  // The cells are laid out at once: the run's state comes first.
  if (!pages_.empty() && global && global->reqManager()) isUploading_ = true;
  reload();
  // Nothing left to send, so the run is over. isUploading_ is cleared before resetDatas(), whose
  // reload would otherwise draw the cells as uploading.
  if (pages_.empty()) {
    unregister();
    isUploading_ = false;
    resetDatas({});
    mergeSentPages();
    return;
  }
  if (!global || !global->reqManager()) return;
  isUploading_ = true;
  auto self = std::static_pointer_cast<UploadImagesViewController>(shared_from_this());
  // The global data owns the screen from here until unregister(), so the run can go on after the
  // user has left it.
  global->uploadingViewController = self;
  std::weak_ptr<UploadImagesViewController> weak = self;
  // Progress comes on the request's thread; the cell moves on the main queue.
  auto listener = ITqnUploadFileListener::listenerWithProgressBlock([weak](double progress) {
    fnd::postToMain([weak, progress] {
      auto me = weak.lock();
      if (!me) return;
      // Looked up when the progress arrives, since a reload may have put a different cell at item
      // 0 in the meantime.
      if (auto cell = me->uploadCell()) cell->setProgress(progress);
    });
  });
  const bool paper = uploadImagesType_ == 1;
  // The blocks keep the screen until the run has its outcome; they do the
  // work on the main queue and never wait for it.
  listener->setSucceedCallback([self, paper](const std::shared_ptr<QReqResultContext>& context) {
    QModelPtr record;
    // A reply that can't be read becomes a null record and ends in pageFailed(), instead of an
    // exception escaping on the request's thread.
    try {
      if (paper) {
        record = context->getModelArg(0, std::make_shared<ZonePaperPath>());
      } else {
        record = context->getModelArg(0, std::make_shared<ZoneAnswerPath>());
      }
    } catch (const std::exception&) {
      record = nullptr;
    }
    fnd::postToMain([self, record] {
      if (record) {
        self->pageSent(record);
      } else {
        self->pageFailed(-5000);
      }
    });
  });
  listener->setFailedCallback(
      [self](std::int64_t code, const std::optional<std::string>&, const std::shared_ptr<QReqResultContext>&) {
        fnd::postToMain([self, code] { self->pageFailed(code); });
      });
  // The same page that pageSent() will erase from the front. While a request is out, new pages may
  // only go to the back, or the wrong one would be dropped.
  const Page& page = pages_.front();
  if (paper) {
    auto path = std::make_shared<ZonePaperPath>();
    // The page is tied to its paper by this id; 0 goes out when the paper or its id is missing.
    path->setPaperId(paperModel_ && paperModel_->hasId() ? paperModel_->getId() : 0);
    path->setImgWidth(page.width);
    path->setImgHigh(page.height);
    global->reqManager()->zoneUploadFilesPaperPath(path, page.path, TqnReqManager::kProgress, listener);
  } else {
    // A fresh record carries just the id, user, type and nickname, so answerModel_ isn't altered
    // by the sending and its list of pages doesn't go along.
    auto answer = std::make_shared<ZoneSelfAnswer>();
    answer->setId(answerModel_ && answerModel_->hasId() ? answerModel_->getId() : 0);
    answer->setUserId(savedUserId());
    answer->setAnswerType(answerModel_ && answerModel_->hasAnswerType() ? answerModel_->getAnswerType() : 0);
    const auto& user = global->user;
    answer->setNickname(user && user->hasNickname() ? user->getNickname() : "");
    global->reqManager()->zoneUploadFilesWithType(0, 0, answer, page.path, TqnReqManager::kProgress, listener);
  }
}

void UploadImagesViewController::pageSent(QModelPtr record) {
  // The sent photo's file stays where it was saved.
  appendList_->add(std::move(record));
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  auto self = std::static_pointer_cast<UploadImagesViewController>(shared_from_this());
  // For this second the sent page is still the front one. Another uploadImages() in between would
  // send it twice; the hidden confirm button prevents that. The block holds the screen strongly,
  // so the next page follows even if the screen has been closed.
  fnd::MainQueue::main()->postAfter(std::chrono::seconds(1), [self] {
    if (!self->pages_.empty()) self->pages_.erase(self->pages_.begin());
    self->reload();
    self->uploadImages();
  });
}

// The failed page and those after it stay in pages_, so confirming again starts with the failed
// one. If the third of five fails, the first two are merged and announced now and three remain. A
// missing network gets its own message.
void UploadImagesViewController::pageFailed(std::int64_t code) {
  ProgressHUDExtension::showOnlyText(code == kCodeNoNetwork ? kNetworkFailedText : kFailedText);
  rightButton()->setHidden(false);
  unregister();
  mergeSentPages();
}

// Does nothing when no page was sent, so a run that fails on its first page posts no notification.
// Both endings of a run come through here.
void UploadImagesViewController::mergeSentPages() {
  if (!appendList_ || appendList_->size() == 0) return;
  if (uploadImagesType_ == 1 && paperModel_) {
    // The record may have no list yet, and the pages below need one to go into.
    if (!paperModel_->hasPaperImgList()) paperModel_->setPaperImgList(std::make_shared<ZonePaperPathList>());
    auto list = paperModel_->getPaperImgList();
    list->addAll(*appendList_);
    // The number covers the whole list, not just this run: 3 earlier pages and 2 new ones give 5.
    paperModel_->setImgNum(static_cast<int>(list->size()));
  } else if (answerModel_) {
    if (!answerModel_->hasSubAnswerPathList()) answerModel_->setSubAnswerPathList(std::make_shared<ZoneAnswerPathList>());
    answerModel_->getSubAnswerPathList()->addAll(*appendList_);
  }
  // Each run announces only its own pages.
  appendList_->removeAll();
  // Posted after the merge, so observers find the new pages already in the model.
  fnd::NotificationCenter::defaultCenter().post(tqnnote::kUploadMyAnswerOrPaperSuccessed, nullptr,
                                                {{tqnnote::kUploadModel, model_},
                                                 {tqnnote::kIsContinueAdd, isContinueAdd_}});
}

// The add cell comes after the pages: 3 pages give 4 items while it is shown and 3 during a run.
int UploadImagesViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, int) {
  return static_cast<int>(pages_.size() + (showsAddCell_ ? 1 : 0));
}

std::shared_ptr<ui::CollectionViewCell> UploadImagesViewController::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& view, const ui::IndexPath& path) {
  // The cast relies on "cell" being registered for UploadImageCell in viewDidLoad().
  auto cell = std::static_pointer_cast<UploadImageCell>(view.dequeueReusableCell("cell", path));
  const auto item = static_cast<std::size_t>(path.row);
  cell->setIndexPath(path);
  // An index past the pages is the add cell: with 3 pages, item 3 gets the add picture.
  cell->setImage(item < pages_.size() ? pages_[item].thumbnail : defaultImage_);
  // Renewed each time item 0 is built, so that the progress block reaches the cell now on screen.
  if (item == 0) uploadCell_ = cell;
  cell->setCellType(!isUploading_ ? UploadImageCell::kPlain
                                  : (item == 0 ? UploadImageCell::kUploading : UploadImageCell::kWaiting));
  return cell;
}

std::shared_ptr<ui::CollectionReusableView> UploadImagesViewController::collectionViewViewForSupplementaryElementOfKind(
    ui::CollectionView& view, const std::string& kind, const ui::IndexPath& path) {
  auto header = view.dequeueReusableSupplementaryView(kind, "header", path);
  if (!header) return header;
  // A reused header already has its label; without this test each reuse would put another on top.
  if (header->subviews().empty()) {
    // The header's own size, which the layout gives it only after this.
    auto label = std::make_shared<ui::Label>(ui::Rect{0, 0, ui::Screen::size().width, 60});
    label->setTextColor(ui::Color::gray(0.5));
    label->setFont(ui::Font::systemFont(15));
    label->setTextAlignment(ui::TextAlignment::Center);
    header->addSubview(label);
  }
  // Remembered so that setHeaderText() can change the text without a reload.
  uploadLabel_ = std::dynamic_pointer_cast<ui::Label>(header->subviews().front());
  if (uploadLabel_) uploadLabel_->setText(headerText_);
  return header;
}

// With the pages full and the add cell shown, a tap on any item brings the message, not just one
// on the add cell.
void UploadImagesViewController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&,
                                                                        const ui::IndexPath& path) {
  // Twenty photos and the add cell: while a run goes on the add cell is away.
  if (showsAddCell_ && pages_.size() >= kMaxPhotos) {
    ProgressHUDExtension::showOnlyText(kTooManyText);
    return;
  }
  const auto item = static_cast<std::size_t>(path.row);
  // Only the add cell, whose index equals the number of pages, opens the photo menu; a tap on a
  // photo does nothing.
  if (showsAddCell_ && item == pages_.size() && !isUploading_) takePhotoWidget()->showActionSheet();
}

