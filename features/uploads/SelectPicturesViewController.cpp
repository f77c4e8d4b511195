/*
 * Builds a photo grid from one album, keeps the chosen photos in the order of tapping, and shows a
 * tapped photo on a zoomable screen. Loading fills two parallel lists, the library's photos and
 * their choice states, and the same item number indexes both. A tap on a cell's button changes a
 * state and the ordered list of choices, then reloads the grid so the visible cells redraw from
 * the states. Submitting walks that ordered list, fetches the pictures by stored index, hands them
 * to the delegate and dismisses the screen. The view must be loaded before choices are made,
 * because the button handler updates the submit button built there.
 */
#include "features/uploads/SelectPicturesViewController.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "app/utils/ImageExtension.h"
#include "app/utils/Rgb.h"
#include "platform/foundation/MainQueue.h"
#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace {

// Both grids: three photos a row, 111 : 89 upright.
ui::Size pictureItemSize() {
  // The 60 is four spaces of 15: the two side insets and the two gaps between three photos. On a
  // screen 375 wide a photo is (375 - 60) / 3 = 105 wide.
  const double width = (ui::Screen::size().width - 60) / 3;
  // The factor is 111 / 89, so a photo 105 wide is about 131 high.
  return {width, (ui::Screen::size().width - 60) * 1.2471909523010254 / 3};
}

}  // namespace

PhotosCell::PhotosCell(const ui::Rect& frame) : ui::CollectionViewCell(frame) {
  // The subviews are sized from pictureItemSize(), not from `frame`, so a cell made with an empty
  // rectangle is still laid out correctly. The grid's layout uses the same function, and the two
  // must stay equal.
  const ui::Size size = pictureItemSize();
  pictureView_ = std::make_shared<ui::ImageView>(ui::Rect{0, 0, size.width, size.height});
  pictureView_->setContentMode(ui::ContentMode::ScaleAspectFill);
  pictureView_->setClipsToBounds(true);
  contentView()->addSubview(pictureView_);
  hiddenView_ = std::make_shared<ui::View>(pictureView_->frame());
  hiddenView_->setHidden(true);
  blackView_ = std::make_shared<ui::View>(hiddenView_->bounds());
  blackView_->setBackgroundColor(ui::Color::rgb(0, 0, 0, 0.550000011920929));
  blackView_->setHidden(true);
  hiddenView_->addSubview(blackView_);
  // The label is added after blackView_, so the white number is drawn on top of the dark layer.
  numLabel_ = std::make_shared<ui::Label>(hiddenView_->bounds());
  numLabel_->setTextColor(ui::Color::white());
  numLabel_->setFont(ui::Font::systemFont(15));
  numLabel_->setTextAlignment(ui::TextAlignment::Center);
  hiddenView_->addSubview(numLabel_);
  contentView()->addSubview(hiddenView_);
  rightBtn_ = std::make_shared<ui::Button>(ui::ButtonType::Custom, ui::Rect{size.width - 36, 0, 36, 36});
  rightBtn_->setImageEdgeInsets({-8, 8, 0, 0});
  rightBtn_->setImage(ui::Image::named("upload_choose_normal"));
  rightBtn_->setImage(ui::Image::named("upload_choose_selected"), ui::ControlState::Selected);
  // The button goes in last and so lies above the dark layer. It stays visible on a chosen photo,
  // where a second tap undoes the choice.
  contentView()->addSubview(rightBtn_);
}

// Redraws the choice marks from the model. Cells are reused, so both the chosen and the unchosen
// look are set here; a null model counts as unchosen. The number's old text may stay in the label
// then, since its parent view is hidden.
void PhotosCell::setModel(std::shared_ptr<SelectPhotoModel> model) {
  model_ = std::move(model);
  const bool chosen = model_ && model_->isSelected();
  hiddenView_->setHidden(!chosen);
  blackView_->setHidden(!chosen);
  rightBtn_->setSelected(chosen);
  if (chosen) {
    // 32 bytes are enough: two characters of three UTF-8 bytes, at most 20 characters for a 64-bit
    // number and the final zero make 27.
    char text[32];
    std::snprintf(text, sizeof text, "第%li页", static_cast<long>(model_->nums()));
    numLabel_->setText(text);
  }
}

void SelectPicturesViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // A limit of 0 must not reach selectBtnDidClicked, which uses `maxNum_ - 1` as an index.
  if (maxNum_ == 0) maxNum_ = kDefaultMaxNum;
  setTitle(groupModel_ ? groupModel_->name : "");
  imageArray_.clear();
  dataArray_.clear();
  numsArray_.clear();

  auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
  layout->setSectionInset({15, 15, 15, 15});
  layout->setMinimumInteritemSpacing(0);
  layout->setMinimumLineSpacing(15);
  layout->setItemSize(pictureItemSize());
  const ui::Size screen = ui::Screen::size();
  const double bar = navigationBarHeight();
  // The grid starts under the navigation bar and leaves 60 at the bottom for the bar of
  // setupBottomView. With a screen 812 high and a bar of 88, the grid is 812 - 88 - 60 = 664 high.
  collectView_ = std::make_shared<ui::CollectionView>(ui::Rect{0, bar, screen.width, screen.height - bar - 60}, layout);
  collectView_->setBackgroundColor(view()->backgroundColor());
  // Requested before the grid gets its data source, because getPhotosOfPictureGroup fills the
  // lists but does not reload the grid.
  getPhotosOfPictureGroup(groupModel_);
  auto self = std::dynamic_pointer_cast<SelectPicturesViewController>(shared_from_this());
  collectView_->setDelegate(self);
  collectView_->setDataSource(self);
  view()->addSubview(collectView_);
  collectView_->registerClass<PhotosCell>("cell");
  setupBottomView();

  initWithLeftButtonWithImage(ui::Image::named(kBackImage), std::nullopt);
  // The handlers hold the controller weakly. A strong pointer in a button that the controller
  // itself owns would form a cycle and keep both alive.
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  leftButton()->addTarget(
      [weak](ui::Control&) {
        if (auto me = std::static_pointer_cast<SelectPicturesViewController>(weak.lock())) me->showLeft();
      },
      ui::ControlEvent::TouchUpInside);
  // The scroll to the end runs after viewDidLoad has returned; if the controller is gone by then,
  // nothing happens.
  fnd::MainQueue::main()->postAfter(std::chrono::milliseconds(10), [weak] {
    if (auto me = std::static_pointer_cast<SelectPicturesViewController>(weak.lock())) me->deley();
  });
}

// Scrolls to the last photos. The layout is forced first so that the content size is current. The
// offset is max(content, height) - height: content 2000 in a grid 664 high gives 1336, while
// content 300 gives 0, so a short album stays at the top.
void SelectPicturesViewController::deley() {
  if (!collectView_) return;
  collectView_->layoutIfNeeded();
  const double height = collectView_->bounds().height();
  collectView_->setContentOffset({0, std::max(collectView_->contentSize().height, height) - height});
}

// Loads the album's photos and makes one unchosen state for each, at the same position. The states
// are appended, so dataArray_ must be empty beforehand, as viewDidLoad ensures. A null album
// changes nothing.
void SelectPicturesViewController::getPhotosOfPictureGroup(const AlbumModelPtr& album) {
  if (!album) return;
  PhotoManager::sharedInstance().getPhotosWithGroup(*album, [this](bool success, std::vector<svc::PhotoObjectPtr> photos) {
    imageArray_ = photos;
    if (!success || photos.empty()) return;
    for (std::size_t i = 0; i < photos.size(); ++i) {
      auto model = std::make_shared<SelectPhotoModel>();
      // The position is kept in the state because numsArray_ is in tapping order;
      // submitBtnDidClicked needs it to find the photo again.
      model->setIndex(static_cast<std::int64_t>(i));
      dataArray_.push_back(model);
    }
  });
}

int SelectPicturesViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, int) {
  return static_cast<int>(imageArray_.size());
}

std::shared_ptr<ui::CollectionViewCell> SelectPicturesViewController::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& view, const ui::IndexPath& path) {
  auto cell = std::static_pointer_cast<PhotosCell>(view.dequeueReusableCell("cell", path));
  const auto item = static_cast<std::size_t>(path.row);
  if (item < imageArray_.size()) {
    PhotoManager::sharedInstance().getThumbnailForAssetObj(
        imageArray_[item], {kThumbnailSide, kThumbnailSide},
        [&cell](bool, ui::ImagePtr image) { cell->pictureView()->setImage(std::move(image)); });
  }
  // The tag carries the item number to the tap handler, shifted by the base: item 5 gets tag 93,
  // and the handler takes 88 off again.
  cell->rightBtn()->setTag(static_cast<int>(item) + PhotosCell::kButtonTagBase);
  // A reused cell still has the handler from its earlier use. Without this, one tap would run
  // selectBtnDidClicked more than once and could undo its own choice.
  cell->rightBtn()->removeAllTargets();
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  cell->rightBtn()->addTarget(
      [weak](ui::Control& sender) {
        auto me = std::static_pointer_cast<SelectPicturesViewController>(weak.lock());
        if (me) me->selectBtnDidClicked(static_cast<std::size_t>(sender.tag() - PhotosCell::kButtonTagBase));
      },
      ui::ControlEvent::TouchUpInside);
  cell->setModel(item < dataArray_.size() ? dataArray_[item] : nullptr);
  return cell;
}

// Switches one photo's choice and keeps the page numbers whole: after the call the photo at
// position i of numsArray_ has number i + 1. An item outside the list is ignored.
void SelectPicturesViewController::selectBtnDidClicked(std::size_t item) {
  if (item >= dataArray_.size()) return;
  auto model = dataArray_[item];
  model->setSelected(!model->isSelected());
  if (model->isSelected()) {
    numsArray_.push_back(model);
    // Taken after the push, so the first choice gets page 1.
    model->setNums(static_cast<std::int64_t>(numsArray_.size()));
  } else {
    numsArray_.erase(std::remove(numsArray_.begin(), numsArray_.end(), model), numsArray_.end());
    // Closes the gap left by the removed photo. With pages 1, 2 and 3, undoing page 2 turns 3 into
    // 2 and leaves 1 alone. The removed state keeps its old number, which is compared here and
    // overwritten when it is chosen again.
    for (const auto& other : numsArray_) {
      if (other->nums() > model->nums()) other->setNums(other->nums() - 1);
    }
  }
  // With a limit of 5 and five photos chosen, a sixth tap makes the size 6. The photo at position
  // 4 is unchosen and erased, the new one slides from position 5 to 4, and its number drops from 6
  // to 5.
  if (static_cast<std::int64_t>(numsArray_.size()) > maxNum_) {
    // The newest tap takes the place of the last choice.
    auto replaced = numsArray_[static_cast<std::size_t>(maxNum_ - 1)];
    replaced->setSelected(false);
    numsArray_.erase(numsArray_.begin() + (maxNum_ - 1));
    model->setNums(maxNum_);
  }
  // One tap can change the numbers of several photos, so the whole grid is reloaded and not just
  // the tapped cell.
  collectView_->reloadData();
  submitBtn_->setEnabled(!numsArray_.empty());
  char title[32];
  std::snprintf(title, sizeof title, "上传(%lu)", static_cast<unsigned long>(numsArray_.size()));
  submitBtn_->setTitle(std::string(title));
}

// A tap on the photo itself opens it large and leaves the choice as it is; choosing goes through
// the corner button.
void SelectPicturesViewController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&,
                                                                          const ui::IndexPath& path) {
  const auto item = static_cast<std::size_t>(path.row);
  if (item >= imageArray_.size()) return;
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  // The largest the source gives: its maximum size from system version 8, no size before.
  const svc::PixelSize largest = PhotoManager::usesNewSource() ? svc::PHImageManagerMaximumSize : svc::PixelSize{};
  PhotoManager::sharedInstance().getImageForPhotoObj(imageArray_[item], largest,
                                                     [weak](bool, ui::ImagePtr image) {
                                                       // The picker may have gone or left its navigation
                                                       // stack when the picture arrives; then there is
                                                       // nowhere to push and the picture is dropped.
                                                       auto me = weak.lock();
                                                       auto navigation = me ? me->navigationController() : nullptr;
                                                       if (!navigation) return;
                                                       auto see = std::make_shared<SeePhotoViewController>();
                                                       // Set before the push, since the viewer reads its
                                                       // picture once, in viewDidLoad.
                                                       see->setImage(std::move(image));
                                                       navigation->pushViewController(see, true);
                                                     });
}

// Collects the pictures in page order, because numsArray_ is walked and not the album. A picture
// that cannot be had is left out, so the delegate may get fewer than the button's title counts.
// With no delegate left, the picker just closes.
void SelectPicturesViewController::submitBtnDidClicked() {
  std::vector<ui::ImagePtr> images;
  for (const auto& model : numsArray_) {
    const auto index = static_cast<std::size_t>(model->index());
    if (index >= imageArray_.size()) continue;
    // The pages are read from these, so the whole picture, not the grid's thumbnail.
    PhotoManager::sharedInstance().getImageForPhotoObj(imageArray_[index], svc::PHImageManagerMaximumSize,
                                                       [&images](bool, ui::ImagePtr image) {
                                                         if (image) images.push_back(std::move(image));
                                                       });
  }
  if (auto target = delegate()) target->selectPicturesDidFinishedWithPathArray(images);
  showLeft();
}

// Asks the presenter to dismiss the navigation controller if there is one, otherwise this
// controller. If neither was presented, the call does nothing.
void SelectPicturesViewController::showLeft() {
  auto navigation = navigationController();
  std::shared_ptr<ui::ViewController> presented = navigation ? std::static_pointer_cast<ui::ViewController>(navigation)
                                                             : shared_from_this();
  if (auto presenter = presented->presentingViewController()) presenter->dismissViewControllerAnimated(true);
}

// Creates submitBtn_, which selectBtnDidClicked uses without a null check. The hints end where the
// button begins: on a screen 375 wide they run from 10 to 285 and the button from 285 to 365.
void SelectPicturesViewController::setupBottomView() {
  const ui::Size screen = ui::Screen::size();
  auto bar = std::make_shared<ui::View>(ui::Rect{0, screen.height - 60, screen.width, 60});
  bar->setBackgroundColor(ui::Color::white());
  auto line = std::make_shared<ui::View>(ui::Rect{0, 0, screen.width, 0.5});
  line->setBackgroundColor(rgb(200, 200, 200));
  bar->addSubview(line);
  auto order = std::make_shared<ui::Label>(ui::Rect{10, 10, screen.width - 100, 20});
  order->setText(kOrderHint);
  order->setFont(ui::Font::systemFont(14));
  order->setTextColor(ui::Color::gray(0.5));
  bar->addSubview(order);
  auto limit = std::make_shared<ui::Label>(ui::Rect{10, 30, screen.width - 100, 20});
  limit->setText(kLimitHint);
  limit->setFont(ui::Font::systemFont(13));
  limit->setTextColor(ui::Color::gray(0.5));
  bar->addSubview(limit);
  submitBtn_ = std::make_shared<ui::Button>(ui::ButtonType::Custom, ui::Rect{screen.width - 90, 15, 80, 30});
  submitBtn_->titleLabel()->setFont(ui::Font::systemFont(15));
  submitBtn_->setBackgroundImage(ImageExtension::imageWithColor(rgb(238, 69, 69)));
  submitBtn_->setCornerRadius(4);
  submitBtn_->setClipsToBounds(true);
  // Nothing is chosen yet. selectBtnDidClicked enables the button with the first choice and
  // disables it again when the last one is undone; the plain title below belongs to that disabled
  // state.
  submitBtn_->setEnabled(false);
  submitBtn_->setTitle(std::string(kSubmitTitle), ui::ControlState::Disabled);
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  submitBtn_->addTarget(
      [weak](ui::Control&) {
        if (auto me = std::static_pointer_cast<SelectPicturesViewController>(weak.lock())) me->submitBtnDidClicked();
      },
      ui::ControlEvent::TouchUpInside);
  bar->addSubview(submitBtn_);
  view()->addSubview(bar);
}

void SeePhotoViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  const ui::Size screen = ui::Screen::size();
  const double bar = navigationBarHeight();
  auto fitted = TqnImageUtil::thumbnailWithImageWithoutScale(image_, {screen.width, screen.height - bar});
  // The scroll view takes the size of the fitted picture. Without a picture it fills the area
  // under the navigation bar and shows an empty image view.
  const ui::Size size = fitted ? fitted->size() : ui::Size{screen.width, screen.height - bar};
  scrollView_ = std::make_shared<ui::ScrollView>(ui::Rect{0, bar, size.width, size.height});
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setShowsVerticalScrollIndicator(false);
  scrollView_->setMinimumZoomScale(1);
  scrollView_->setMaximumZoomScale(3);
  scrollView_->setDelegate(std::dynamic_pointer_cast<ui::ScrollViewDelegate>(shared_from_this()));
  auto imageView = std::make_shared<ui::ImageView>(scrollView_->bounds());
  imageView->setImage(fitted);
  imageView->setTag(kImageTag);
  scrollView_->addSubview(imageView);
  view()->addSubview(scrollView_);
}

// The image view is the only subview viewDidLoad adds, so the first one is the view to zoom. A
// scroll view with no subviews gives null, which scrollViewDidZoom checks.
std::shared_ptr<ui::View> SeePhotoViewController::viewForZoomingInScrollView(ui::ScrollView& scrollView) {
  return scrollView.subviews().empty() ? nullptr : scrollView.subviews().front();
}

void SeePhotoViewController::scrollViewDidZoom(ui::ScrollView& scrollView) {
  auto zoomed = viewForZoomingInScrollView(scrollView);
  if (!zoomed) return;
  const ui::Size content = scrollView.contentSize();
  const ui::Rect bounds = scrollView.bounds();
  // Centres the picture on each axis separately. Content 200 wide in bounds of 300 gives 100 + 50
  // = 150, the middle of the bounds; content 600 wide gives 300 + 0, the middle of the content, so
  // it can be scrolled to both edges.
  zoomed->setCenter({content.width / 2 + std::max(0.0, (bounds.width() - content.width) / 2),
                     content.height / 2 + std::max(0.0, (bounds.height() - content.height) / 2)});
}

void SeePhotoViewController::scrollViewDidEndZooming(ui::ScrollView& scrollView, ui::View*, double scale) {
  // A nudge and back, so the platform settles the zoomed view at the scale.
  scrollView.setZoomScale(scale + 0.01, false);
  scrollView.setZoomScale(scale, false);
}
