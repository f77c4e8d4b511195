/*
 * Shows one campus photo with its author and the users who like it, and lets the user like, save
 * or report it. Loading builds the views and requests the details; the reply supplies the like
 * state and the list of users, and updateUi then fills the views from schoolInfo_. A like is sent
 * first and applied locally only on success, changing the record, the button and the praise view
 * together. Server callbacks hold the screen weakly, and praiseSending_ keeps a second like from
 * starting while one is under way.
 */
#include "features/schools/SchoolDetailViewController.h"

#include <algorithm>

#include "app/utils/ImageViewExtension.h"
#include "app/views/ProgressHUDExtension.h"
#include "features/schools/SchoolScreens.h"
#include "platform/foundation/ImageFile.h"
#include "platform/services/PhotoLibrary.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "services/request/TqnReqManager.h"
#include "services/request/TqnWaitingDialogTaskListener.h"
#include "services/state/TqnGlobalData.h"
#include "services/storage/TqnAppData.h"

using SchoolScreens::rgb;

namespace {

// Null once the screen is gone. The cast is unchecked, so the weak pointer must come from a
// SchoolDetailViewController.
std::shared_ptr<SchoolDetailViewController> lockDetail(const std::weak_ptr<ui::ViewController>& weak) {
  return std::static_pointer_cast<SchoolDetailViewController>(weak.lock());
}

// The prefix for head portrait addresses, empty when there is no global state.
std::string userHeadRoot() {
  auto global = BaseViewController::globalData();
  return global ? global->serverConfig().urlUserHead() : "";
}

// Black at alpha 0.5 at the top to clear at the bottom.
ui::ImagePtr barGradient(double height) {
  auto bitmap = std::make_shared<fnd::Image>();
  bitmap->width = 1;
  // Two pixel rows a point, matching the scale of 2 given to fromBitmap: a bar 64 high gets 128
  // rows. One column is enough because the color changes only downwards.
  bitmap->height = std::max(1, static_cast<int>(height * 2));
  bitmap->rgba.assign(static_cast<std::size_t>(bitmap->height) * 4, 0);
  for (int y = 0; y < bitmap->height; ++y) {
    // Runs from 0 in the top row to 1 in the bottom row; a single-row bitmap takes 0, which avoids
    // dividing by zero.
    const double t = bitmap->height > 1 ? static_cast<double>(y) / (bitmap->height - 1) : 0;
    // Only alpha is written, as the zero fill already made the color black. The added 0.5 rounds:
    // the top row gets 127.5 + 0.5 = 128 and the bottom row 0.
    bitmap->rgba[static_cast<std::size_t>(y) * 4 + 3] = static_cast<std::uint8_t>(0.5 * (1 - t) * 255 + 0.5);
  }
  return ui::Image::fromBitmap(bitmap, 2);
}

// The replacement for saving to the photo library, shared by all detail screens. While it is
// empty, savePhoto uses the library itself.
SchoolDetailViewController::SavePhoto& savePhotoHook() {
  static SchoolDetailViewController::SavePhoto save;
  return save;
}

// Answers 0 for a missing, empty, non-numeric or out-of-range id, since std::stoll throws for the
// last two. It reads a leading number, so "12a" would give 12.
std::int64_t storedUserId() {
  auto data = BaseViewController::appData();
  const auto text = data ? data->userId() : std::nullopt;
  if (!text || text->empty()) return 0;
  try {
    return std::stoll(*text);
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace

// ---- SchoolPraiseView ----

std::shared_ptr<SchoolPraiseView> SchoolPraiseView::create(const ui::Rect& frame) {
  // Built in two steps because build() calls shared_from_this(), which works only once a shared
  // pointer owns the view, not inside the constructor.
  auto view = std::make_shared<SchoolPraiseView>(frame);
  view->build();
  return view;
}

SchoolPraiseView::SchoolPraiseView(const ui::Rect& frame) : ui::View(frame) {}

void SchoolPraiseView::build() {
  const double w = bounds().width();
  const double h = bounds().height();
  auto background = std::make_shared<ui::ImageView>(ui::Image::named("school_yard_praise_bg"));
  background->setFrame(bounds());
  addSubview(background);

  auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
  layout->setItemSize({23, 23});
  layout->setMinimumInteritemSpacing(7);
  layout->setSectionInset({10, 12, 10, 10});
  // Leaves 50 on the right for the count and 7 at the top. In a view of 300 x 50 the grid is 250 x
  // 43: the insets leave 228 x 23, which is one row of seven heads, as 7 * 23 + 6 * 7 = 203 fits
  // and an eighth would need 233.
  collectionView_ = std::make_shared<ui::CollectionView>(ui::Rect{0, 7, w - 50, h - 7}, layout);
  collectionView_->setBackgroundColor(ui::Color::clear());
  collectionView_->setShowsVerticalScrollIndicator(false);
  collectionView_->setShowsHorizontalScrollIndicator(false);
  collectionView_->setScrollEnabled(false);
  auto self = std::static_pointer_cast<SchoolPraiseView>(shared_from_this());
  collectionView_->setDataSource(self);
  collectionView_->setDelegate(self);
  collectionView_->registerClass<ui::CollectionViewCell>("cell");
  addSubview(collectionView_);

  praiseLabel_ = std::make_shared<ui::Label>(ui::Rect{w - 62, 7, 50, h - 7});
  praiseLabel_->setTextAlignment(ui::TextAlignment::Right);
  praiseLabel_->setFont(ui::Font::systemFont(10));
  praiseLabel_->setTextColor(rgb(102, 102, 102));
  // Stays hidden until setPraiseNum gets a number above zero.
  praiseLabel_->setHidden(true);
  addSubview(praiseLabel_);
}

// Made on first use, so call it only after build(), whose grid gives the frame. The width is
// extended to the whole view because the text is centered and no count stands beside it when
// nobody likes the photo.
const std::shared_ptr<ui::Label>& SchoolPraiseView::noResultView() {
  if (!noResultView_) {
    auto frame = collectionView_->View::frame();
    frame.size.width = bounds().width();
    noResultView_ = std::make_shared<ui::Label>(frame);
    noResultView_->setText(kEmptyText);
    noResultView_->setTextColor(rgb(153, 153, 153));
    noResultView_->setTextAlignment(ui::TextAlignment::Center);
    noResultView_->setFont(ui::Font::systemFont(10));
    insertSubviewAbove(noResultView_, collectionView_);
  }
  return noResultView_;
}

void SchoolPraiseView::setPraiseNum(std::int64_t number) {
  praiseNum_ = number;
  praiseLabel_->setText(std::to_string(number) + "人喜欢");
  // Zero and negative numbers hide the count instead of showing it; 3 shows "3人喜欢".
  praiseLabel_->setHidden(number <= 0);
}

void SchoolPraiseView::setUserList(const std::shared_ptr<TqnUserList>& list) {
  userList_ = list;
  // A null list and an empty one both show the empty text. The grid is reloaded afterwards, since
  // its item count comes from the new list.
  noResultView()->setHidden(list && list->size() > 0);
  collectionView_->reloadData();
}

int SchoolPraiseView::collectionViewNumberOfItemsInSection(ui::CollectionView&, int) {
  auto list = userList();
  return list ? static_cast<int>(list->size()) : 0;
}

std::shared_ptr<ui::CollectionViewCell> SchoolPraiseView::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
  auto cell = collectionView.dequeueReusableCell("cell", indexPath);
  // A reused cell already contains its head view, found by tag. Without this lookup each reuse
  // would stack another image view in the cell.
  auto head = std::dynamic_pointer_cast<ui::ImageView>(cell->contentView()->viewWithTag(kHeadTag));
  if (!head) {
    head = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 23, 23});
    head->setCornerRadius(10);
    head->setClipsToBounds(true);
    head->setTag(kHeadTag);
    cell->contentView()->addSubview(head);
  }
  auto list = userList();
  auto user = list ? list->item(static_cast<std::size_t>(indexPath.item())) : nullptr;
  // Without a portrait the address is just the root, and common_head_default is passed along as
  // the image to use by default.
  const std::string url = userHeadRoot() + (user && user->hasHeadPortrait() ? user->getHeadPortrait() : "");
  ImageViewExtension::tqn_setImageWithUrl(*head, url, "common_head_default");
  return cell;
}

// ---- SchoolDetailViewController ----

void SchoolDetailViewController::setSavePhoto(SavePhoto save) { savePhotoHook() = std::move(save); }

void SchoolDetailViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  createUi();
  // The scroll view starts at y 0 and was added after the bar, so the bar has to be raised again
  // to stay visible and tappable over the photo.
  view()->bringSubviewToFront(navImageView());
  // Requested last, because the reply runs updateUi, which uses the labels and the praise view
  // without checking for them.
  requestScoolInfo();
}

void SchoolDetailViewController::createUi() {
  const double W = ui::Screen::size().width;
  const double H = ui::Screen::size().height;
  const double px = ui::Screen::pixel();
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  SchoolScreens::useWhiteBackButton(*this);
  auto bar = navImageView();
  bar->setBackgroundColor(ui::Color::clear());
  bar->setImage(barGradient(bar->bounds().height()));
  view()->setBackgroundColor(ui::Color::white());
  titleLabel()->setTextColor(ui::Color::white());

  // The bottom 49 points are kept free for the button bar created further down.
  auto scroll = std::make_shared<ui::ScrollView>(ui::Rect{0, 0, W, H - 49});
  view()->addSubview(scroll);
  scrollView_ = scroll;
  auto photo = std::make_shared<ui::ImageView>(ui::Image::named("school_yard_detail_placholde"));
  // Keeps a 320 : 400 shape at any width: 320 gives a height of 400 and 375 gives 468.75.
  photo->setFrame({0, 0, W, W * 400 / 320});
  photo->setContentMode(ui::ContentMode::ScaleAspectFill);
  photo->setClipsToBounds(true);
  scroll->addSubview(photo);
  avatarImageView_ = photo;

  auto head = std::make_shared<ui::ImageView>(ui::Image::named("common_head_default"));
  head->setFrame({10, photo->frame().maxY() + 11, 32, 32});
  head->setCornerRadius(16);
  head->setClipsToBounds(true);
  scroll->addSubview(head);
  iconImageView_ = head;
  // On a screen 320 wide the head ends at 42, so the name starts at 52 and is 320 - 42 - 100 = 178
  // wide. It ends at 230, which leaves the right side for the time.
  auto name = std::make_shared<ui::Label>(
      ui::Rect{head->frame().maxX() + 10, head->frame().y(), W - head->frame().maxX() - 100, head->frame().height()});
  name->setTextColor(rgb(51, 51, 51));
  name->setFont(ui::Font::systemFont(13));
  scroll->addSubview(name);
  nameLabel_ = name;
  auto time = std::make_shared<ui::Label>();
  time->setTextColor(rgb(153, 153, 153));
  time->setFont(ui::Font::systemFont(10));
  scroll->addSubview(time);
  timeLabel_ = time;

  praiseView_ = SchoolPraiseView::create({10, head->frame().maxY() + 10, W - 20, 50});
  scroll->addSubview(praiseView_);
  // The height follows the last view plus a margin of 15; a width of 0 leaves nothing to scroll
  // sideways. At width 320 the praise view ends at 400 + 11 + 32 + 10 + 50 = 503, so the content
  // is 518 high.
  scroll->setContentSize({0, praiseView_->frame().maxY() + 15});

  auto bottom = std::make_shared<ui::View>(ui::Rect{0, view()->bounds().height() - 49, view()->bounds().width(), 49});
  bottom->setBackgroundColor(ui::Color::white());
  auto topLine = std::make_shared<ui::View>(ui::Rect{0, 0, bottom->bounds().width(), px});
  topLine->setBackgroundColor(rgb(188, 188, 188));
  bottom->addSubview(topLine);
  // Two buttons and a divider one pixel wide fill the bar exactly: with px 0.5 and width 320, b is
  // 159.75, and 159.75 * 2 + 0.5 = 320.
  const double b = (bottom->bounds().width() - px) / 2;
  auto more = createBottomBtnWithFrame({0, 0, b, 49}, kMoreTitle, "");
  more->addTarget(
      [weak](ui::Control&) {
        if (auto s = lockDetail(weak)) s->moreBtnAction();
      },
      ui::ControlEvent::TouchUpInside);
  bottom->addSubview(more);
  moreBtn_ = more;
  auto praise = createBottomBtnWithFrame({b + px, 0, b, 49}, kLikeTitle, "school_yard_praise");
  praise->addTarget(
      [weak](ui::Control&) {
        if (auto s = lockDetail(weak)) s->praiseBtnAction();
      },
      ui::ControlEvent::TouchUpInside);
  bottom->addSubview(praise);
  praiseBtn_ = praise;
  auto divider = std::make_shared<ui::View>(ui::Rect{b, 11, px, 27});
  divider->setBackgroundColor(rgb(188, 188, 188));
  bottom->addSubview(divider);
  view()->addSubview(bottom);
}

std::shared_ptr<ui::Button> SchoolDetailViewController::createBottomBtnWithFrame(const ui::Rect& frame,
                                                                                 const std::string& title,
                                                                                 const std::string& image) {
  auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom, frame);
  button->titleLabel()->setFont(ui::Font::systemFont(14));
  button->setTitleColor(rgb(51, 51, 51));
  button->setTitle(title);
  // An empty name means a button with a title only, as for the "more" button.
  if (!image.empty()) button->setImage(ui::Image::named(image));
  button->setTitleEdgeInsets({0, 15, 0, 0});
  return button;
}

// Records the state even when the button is gone. The title names what the next tap will do, so a
// photo already liked offers kWithdrawTitle.
void SchoolDetailViewController::setIsPraise(bool praise) {
  isPraise_ = praise;
  auto button = praiseBtn();
  if (!button) return;
  button->setImage(ui::Image::named(praise ? "school_yard_praise_selected" : "school_yard_praise"));
  button->setTitle(std::string(praise ? kWithdrawTitle : kLikeTitle));
}

// The current user as an entry for the list of likes, made on the first call and then kept, so the
// object inserted by a like is the one handed to removeWithItem later. The first call fixes the id
// and portrait, and here it comes after the login check.
const std::shared_ptr<TqnUser>& SchoolDetailViewController::praiseUser() {
  if (!praiseUser_) {
    praiseUser_ = std::make_shared<TqnUser>();
    auto global = globalData();
    auto user = global ? global->user : nullptr;
    // The loaded user's id comes first; the stored id is used when no user object or no id is
    // available.
    praiseUser_->setId(user && user->hasId() ? user->getId() : storedUserId());
    praiseUser_->setHeadPortrait(user && user->hasHeadPortrait() ? user->getHeadPortrait() : std::string());
  }
  return praiseUser_;
}

void SchoolDetailViewController::updateUi() {
  if (!schoolInfo_) return;
  auto global = globalData();
  const std::string photoRoot = global ? global->serverConfig().urlSchoolCapusPhoto() : "";
  // No photo gives no address at all rather than the bare root, which would not point to a
  // picture.
  const auto photoUrl = schoolInfo_->hasCampusPhoto()
                            ? std::optional<std::string>(photoRoot + schoolInfo_->getCampusPhoto())
                            : std::nullopt;
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  if (auto photo = avatarImageView()) {
    ImageViewExtension::tqn_setImageWithUrl(
        *photo, photoUrl, "school_yard_detail_placholde",
        [weak](const ui::ImagePtr& image, const auto&, auto, const std::string&) {
          // Set only when an image really arrived. savePhoto relies on it, because the view holds
          // a placeholder image from the start.
          if (auto self = lockDetail(weak); self && image) self->photoLoaded_ = true;
        });
  }
  if (auto head = iconImageView()) {
    ImageViewExtension::tqn_setImageWithUrl(
        *head, schoolInfo_->hasHead() ? userHeadRoot() + schoolInfo_->getHead() : std::string(), "common_head_default");
  }
  auto name = nameLabel();
  name->setText(schoolInfo_->hasNickname() ? schoolInfo_->getNickname() : "");
  auto time = timeLabel();
  const std::string created = schoolInfo_->hasCreateTime() ? schoolInfo_->getCreateTime() : "";
  // Keeps at most the first 10 characters, so a text of 19 characters loses its last 9 and a
  // shorter one stays whole.
  time->setText(created.substr(0, std::min<std::size_t>(10, created.size())));
  time->sizeToFit();
  auto frame = time->frame();
  // Placed after sizeToFit, because the right alignment needs the final width: 60 wide on a 320
  // screen gives x = 320 - 15 - 60 = 245. The center is then set to the middle of the name's line.
  frame.origin.x = ui::Screen::size().width - 15 - frame.width();
  time->setFrame(frame);
  time->setCenter({time->center().x, name->center().y});
  praiseView_->setPraiseNum(schoolInfo_->hasPraiseNum() ? schoolInfo_->getPraiseNum() : 0);
  praiseView_->setUserList(schoolInfo_->getPraiseUserList());
}

// Needs a record with an id, set before the view loads; otherwise nothing is requested and the
// placeholders stay.
void SchoolDetailViewController::requestScoolInfo() {
  auto global = globalData();
  if (!global || !global->reqManager() || !schoolInfo_ || !schoolInfo_->hasId()) return;
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  auto listener = TqnWaitingDialogTaskListener::listenerWithController(
      shared_from_this(), [weak](const std::shared_ptr<QReqResultContext>& result) {
        // A reply without argument 1 counts as not liked.
        const bool praised = result->hasArg(1) && result->getBooleanArg(1);
        auto reply = result->getModelArg(0, std::make_shared<TqnSchoolInfo>());
        auto self = lockDetail(weak);
        if (!self || !reply) return;
        self->setIsPraise(praised);
        // A reply without the praise list raises here: the request has failed
        // and the placeholders stay.
        self->schoolInfo_->setPraiseUserList(reply->getPraiseUserList());
        self->detailLoaded_ = true;
        self->updateUi();
      });
  global->reqManager()->getSchoolCampusPhotoDetail(schoolInfo_->getId(), TqnReqManager::kHttp, listener);
}

void SchoolDetailViewController::praiseBtnAction() {
  // Tested before the login, so taps during a running request do nothing at all.
  if (praiseSending_) return;
  if (needLogin()) return;
  requestPraiseAction();
}

void SchoolDetailViewController::requestPraiseAction() {
  auto global = globalData();
  if (!global || !global->reqManager() || !schoolInfo_) return;
  auto action = std::make_shared<TqnSchoolInfoAction>();
  action->setSchoolInfoId(schoolInfo_->getId());
  action->setUserId(storedUserId());
  // The type is the opposite of the current state: 1 adds a like and -1 withdraws it. isPraise_
  // itself changes only after success.
  action->setType(isPraise_ ? -1 : 1);
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  // Set before the request goes out and cleared by both the success and the failure callback. An
  // exit that cleared it in neither would leave the like button dead.
  praiseSending_ = true;
  auto listener = TqnWaitingDialogTaskListener::listenerWithController(
      shared_from_this(), [weak](const std::shared_ptr<QReqResultContext>&) {
        auto self = lockDetail(weak);
        if (!self) return;
        self->praiseSending_ = false;
        self->praiseActionSuccess();
      });
  listener->setFailedCallback(
      QReqTaskListener::bindToOwner(weak, [](ui::ViewController& screen, std::int64_t, const auto&, const auto&) {
        static_cast<SchoolDetailViewController&>(screen).praiseSending_ = false;
      }));
  global->reqManager()->setSchoolCampusPraiseAction(action, TqnReqManager::kHttp, listener);
}

// Applies the accepted like locally instead of fetching the details again. isPraise_ still holds
// the state from before the request, so true means that a like was just withdrawn.
void SchoolDetailViewController::praiseActionSuccess() {
  if (!schoolInfo_) return;
  auto list = schoolInfo_->hasPraiseUserList() ? schoolInfo_->getPraiseUserList() : nullptr;
  if (!list) {
    list = std::make_shared<TqnUserList>();
    schoolInfo_->setPraiseUserList(list);
  }
  std::int64_t count = schoolInfo_->hasPraiseNum() ? schoolInfo_->getPraiseNum() : 0;
  if (isPraise_) {
    auto global = globalData();
    const std::int64_t me = global && global->user && global->user->hasId() ? global->user->getId() : storedUserId();
    // The entry sent by the server is a different object from praiseUser(), so it is looked up by
    // id. The loop ends right after the removal, because the indexes behind it have shifted.
    for (std::size_t i = 0; i < list->size(); ++i) {
      auto user = list->item(i);
      if (user && user->hasId() && user->getId() == me) {
        list->removeWithIndex(i);
        break;
      }
    }
    list->removeWithItem(praiseUser());
    // Never goes below zero: 5 becomes 4, while 0 stays 0.
    count = std::max<std::int64_t>(0, count - 1);
  } else {
    // A new like goes to the front of the list, so the user's own head is the first one shown.
    list->insert(0, praiseUser());
    ++count;
  }
  schoolInfo_->setPraiseNum(count);
  praiseView_->setPraiseNum(count);
  // Flipped only after the branch above has read the old value.
  setIsPraise(!isPraise_);
  praiseView_->setUserList(list);
  if (praiseActionComplete_) praiseActionComplete_();
}

void SchoolDetailViewController::moreBtnAction() {
  auto self = std::dynamic_pointer_cast<TqnActionSheetDelegate>(shared_from_this());
  // The order of the two titles fixes the indexes that actionSheet() tests, so change both
  // together.
  auto sheet = std::make_shared<TqnActionSheet>(std::nullopt, self, std::string("取消"),
                                                std::vector<std::string>{kSaveTitle, kReportTitle});
  sheet->showInView(view());
}

void SchoolDetailViewController::actionSheet(TqnActionSheet&, long clickedButtonAtIndex) {
  // 0 is save and 1 is report, in the order given by moreBtnAction. Other indexes, such as that of
  // a cancel, do nothing.
  if (clickedButtonAtIndex == 0) {
    savePhoto();
  } else if (clickedButtonAtIndex == 1) {
    requestReportAction();
  }
}

void SchoolDetailViewController::savePhoto() {
  auto photo = avatarImageView();
  // An image in the view is not enough, as it may still be the placeholder; photoLoaded_ tells
  // that the real photo has arrived.
  if (!photoLoaded_ || !photo || !photo->image()) {
    ProgressHUDExtension::showOnlyText(kNotLoadedText);
    return;
  }
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  auto done = [weak](std::optional<std::string> error) {
    if (auto self = lockDetail(weak)) self->didFinishSaving(error);
  };
  // The replacement gets the image as displayed and must call `done` itself for the result to be
  // shown.
  if (savePhotoHook()) {
    savePhotoHook()(photo->image(), done);
    return;
  }
  // The library receives bare pixels, so they are taken from the upright copy rather than from the
  // displayed image.
  auto upright = photo->image()->upright();
  svc::PhotoLibrary::shared().saveToSavedPhotosAlbum(*upright->bitmap(), done);
}

void SchoolDetailViewController::didFinishSaving(const std::optional<std::string>& error) {
  // Any error value means failure, even an empty text; only an absent one means the photo was
  // saved.
  if (error) {
    ProgressHUDExtension::showOnlyText(kSaveFailedText);
  } else {
    ProgressHUDExtension::showHUDImage(kSavedText, "common_mb_success");
  }
}

void SchoolDetailViewController::requestReportAction() {
  auto global = globalData();
  if (!global || !global->reqManager() || !schoolInfo_) return;
  // A new record carrying just the reporter and the photo id, so schoolInfo_ is not changed. There
  // is no login check here: without a stored id the report goes out with user 0.
  auto report = std::make_shared<TqnSchoolInfo>();
  report->setUserId(storedUserId());
  report->setId(schoolInfo_->getId());
  auto listener = TqnWaitingDialogTaskListener::listenerWithController(
      shared_from_this(),
      [](const std::shared_ptr<QReqResultContext>&) { ProgressHUDExtension::showOnlyText(kReportedText); });
  global->reqManager()->setSchoolCampusReportAction(report, TqnReqManager::kHttp, listener);
}

void SchoolDetailViewController::leftButtonDidClicked() {
  if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}
