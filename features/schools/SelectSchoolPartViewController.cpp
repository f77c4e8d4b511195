/*
 * Shows a paged grid of photos and keeps it in step with the server. viewDidLoad builds the grid,
 * then loadNewData asks for page 0; the footer asks for later pages through loadMoreData. Both go
 * through requsetSchoolCampusPhotoList, whose listener leads to photosArrived, which merges the
 * page into dataSource_ and lets collectReoload switch between the grid and the empty view. page_
 * and lastRequestId_ must be set before a request, because the request reads them. The button and
 * refresh callbacks hold the controller weakly and do nothing once it is gone.
 */
#include "features/schools/SelectSchoolPartViewController.h"

#include "app/utils/ImageViewExtension.h"
#include "features/schools/PageListener.h"
#include "features/schools/SchoolScreens.h"
#include "features/schools/UploadSchoolViewController.h"
#include "features/schools/SchoolDetailViewController.h"
#include "features/schools/SelectSchoolYardViewController.h"
#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "services/request/TqnReqManager.h"
#include "services/request/TqnWaitingDialogTaskListener.h"
#include "services/state/TqnGlobalData.h"

using SchoolScreens::rgb;

namespace {

// The cast is unchecked, so the weak pointer has to come from a SelectSchoolPartViewController. A
// destroyed controller gives null, which the callers test.
std::shared_ptr<SelectSchoolPartViewController> lockPart(const std::weak_ptr<ui::ViewController>& weak) {
  return std::static_pointer_cast<SelectSchoolPartViewController>(weak.lock());
}

// Takes the getter as a member pointer, so one null check covers both the photo and the head
// address. Without global data the result is empty and the caller is left with the bare path.
std::string rootOf(std::string (TqnServerConfig::*url)() const) {
  auto global = BaseViewController::globalData();
  return global ? (global->serverConfig().*url)() : "";
}

}  // namespace

// ---- SchoolPartCell ----

SchoolPartCell::SchoolPartCell() { build(); }
SchoolPartCell::SchoolPartCell(const ui::Rect& frame) : ui::CollectionViewCell(frame) { build(); }

// Runs from both constructors and sets no frames; layoutSubviews places the views once the cell
// has its bounds.
void SchoolPartCell::build() {
  contentView()->setBackgroundColor(ui::Color::white());
  avatarImageView_ = std::make_shared<ui::ImageView>();
  avatarImageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
  // Aspect fill lets a photo spill past its frame on one axis, so it has to be clipped.
  avatarImageView_->setClipsToBounds(true);
  contentView()->addSubview(avatarImageView_);
  iconImageView_ = std::make_shared<ui::ImageView>(ui::Image::named("common_head_default"));
  // Half of the 15 point side set in layoutSubviews, which makes the head a circle; change both
  // together.
  iconImageView_->setCornerRadius(7.5);
  iconImageView_->setClipsToBounds(true);
  contentView()->addSubview(iconImageView_);
  nameLabel_ = std::make_shared<ui::Label>();
  nameLabel_->setFont(ui::Font::systemFont(10));
  nameLabel_->setTextColor(rgb(51, 51, 51));
  contentView()->addSubview(nameLabel_);
  zanBtn_ = std::make_shared<ui::Button>(ui::ButtonType::Custom);
  zanBtn_->setImage(ui::Image::named("school_yard_zan"));
  zanBtn_->setTitleColor(rgb(153, 153, 153));
  zanBtn_->titleLabel()->setFont(ui::Font::systemFont(10));
  zanBtn_->setImageEdgeInsets({0, -5, 0, 0});
  // The button just displays the count. With its touches off, a tap there counts as a tap on the
  // cell.
  zanBtn_->setUserInteractionEnabled(false);
  contentView()->addSubview(zanBtn_);
}

void SchoolPartCell::layoutSubviews() {
  ui::CollectionViewCell::layoutSubviews();
  const double w = bounds().width();
  const double h = bounds().height();
  // The 47 leaves 12 above the photo, 10 below it, 15 for the name line and 10 under that. A cell
  // 193.5 high gets a photo of 146.5 ending at 158.5, and the line runs from 168.5 to 183.5.
  avatarImageView_->setFrame({10, 12, w - 20, h - 47});
  iconImageView_->setFrame({avatarImageView_->frame().x(), avatarImageView_->frame().maxY() + 10, 15, 15});
  const double nameX = iconImageView_->frame().maxX() + 5;
  // In a cell 137.5 wide the name starts at 30 and is 57.5 wide; the count takes 87.5 to 127.5,
  // level with the photo's right edge.
  nameLabel_->setFrame({nameX, iconImageView_->frame().y(), w - nameX - 50, iconImageView_->frame().height()});
  zanBtn_->setFrame({w - 50, nameLabel_->frame().y(), 40, nameLabel_->frame().height()});
}

// Keeps the text short enough for the 40 point button: 999 gives "999", 1000 gives "999+".
std::string SchoolPartCell::praiseText(std::int64_t count) { return count < 1000 ? std::to_string(count) : "999+"; }

// Cells are reused, so the views are written even for fields the model lacks; otherwise the
// previous photo's name or count would stay. A null model is stored but leaves the views
// untouched.
void SchoolPartCell::setModel(std::shared_ptr<TqnSchoolInfo> model) {
  model_ = std::move(model);
  if (!model_) return;
  const auto thumb = model_->hasCampusPhotoThumb()
                         ? std::optional<std::string>(rootOf(&TqnServerConfig::urlSchoolCapusPhotoThumb) +
                                                      model_->getCampusPhotoThumb())
                         : std::nullopt;
  ImageViewExtension::tqn_setImageWithUrl(*avatarImageView_, thumb, "common_book_default");
  const std::string head =
      model_->hasHead() ? rootOf(&TqnServerConfig::urlUserHead) + model_->getHead() : std::string();
  ImageViewExtension::tqn_setImageWithUrl(*iconImageView_, head, "common_head_default");
  nameLabel_->setText(model_->hasNickname() ? model_->getNickname() : "");
  zanBtn_->setTitle(praiseText(model_->hasPraiseNum() ? model_->getPraiseNum() : 0));
}

// ---- SelectSchoolPartViewController ----

void SelectSchoolPartViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  lastRequestId_ = -1;
  // The views come first, since loadNewData reaches into collectionView_ for its header and
  // footer.
  createUI();
  loadNewData();
}

void SelectSchoolPartViewController::createUI() {
  const double W = ui::Screen::size().width;
  const double H = ui::Screen::size().height;
  constexpr double kBar = SelectSchoolYardViewController::kHeaderHeight;
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  // Called first because it hands back the label that is later filled with the part's name.
  auto part = SchoolScreens::dressRedBar(*this, kUploadTitle, 15);
  rightButton()->addTarget(
      [weak](ui::Control&) {
        if (auto s = lockPart(weak)) s->uploadAction();
      },
      ui::ControlEvent::TouchUpInside);
  setTitle(school_ && school_->hasSchoolName() ? school_->getSchoolName() : "");
  part->setText(schoolCampus_ && schoolCampus_->hasCampus() ? schoolCampus_->getCampus() : "");

  auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
  layout->setSectionInset({15, 15, 15, 15});
  layout->setMinimumInteritemSpacing(0);
  layout->setMinimumLineSpacing(15);
  // The 45 is the two side insets plus a 15 gap between the columns. At a width of 320 each item
  // is 137.5 wide and 193.5 high; the gap is the space left over, not the interitem spacing of 0.
  const double itemWidth = (W - 45) / 2;
  layout->setItemSize({itemWidth, itemWidth * 387 / 275});
  auto grid = std::make_shared<ui::CollectionView>(ui::Rect{0, kBar, W, H - kBar}, layout);
  grid->setBackgroundColor(ui::Color::clear());
  auto self = shared_from_this();
  // The data source and delegate are sibling bases of the controller, so the cast from the view
  // controller type has to be a dynamic one. shared_from_this also needs the controller to be
  // owned by a shared_ptr already.
  grid->setDataSource(std::dynamic_pointer_cast<ui::CollectionViewDataSource>(self));
  grid->setDelegate(std::dynamic_pointer_cast<ui::CollectionViewDelegate>(self));
  grid->registerClass<SchoolPartCell>("cell");
  view()->addSubview(grid);
  collectionView_ = grid;
  // Comes after collectionView_ is assigned, because setupRefresh attaches to that member.
  setupRefresh();
}

void SelectSchoolPartViewController::setupRefresh() {
  // The grid keeps these handlers and the controller keeps the grid, so a strong capture would
  // form an ownership cycle.
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  collectionView_->setRefreshHeader(ui::RefreshHeader::make([weak] {
    if (auto s = lockPart(weak)) s->loadNewData();
  }));
  collectionView_->setRefreshFooter(ui::RefreshFooter::make(ui::RefreshFooterKind::Auto, [weak] {
    if (auto s = lockPart(weak)) s->loadMoreData();
  }));
}

// Starts over. An earlier short page may have put the footer in its no-more-data state, so that is
// reset before page 0 is requested. The spinner ends at once rather than with the reply, and the
// old photos stay until photosArrived replaces them.
void SelectSchoolPartViewController::loadNewData() {
  if (const auto& footer = collectionView_->refreshFooter()) footer->resetNoMoreData();
  if (const auto& header = collectionView_->refreshHeader()) header->endRefreshing();
  page_ = 0;
  lastRequestId_ = -1;
  requsetSchoolCampusPhotoList();
}

// Asks for the next page after the last held photo. The id goes along with the page number, so the
// request depends on dataSource_ ending with the latest photo received.
void SelectSchoolPartViewController::loadMoreData() {
  if (const auto& footer = collectionView_->refreshFooter()) footer->endRefreshing();
  ++page_;
  const std::size_t count = dataSource_->size();
  // The count is unsigned, so count - 1 on an empty list would wrap around; the test avoids that
  // lookup and the id falls back to -1.
  auto last = count ? dataSource_->item(count - 1) : nullptr;
  lastRequestId_ = last && last->hasId() ? last->getId() : -1;
  requsetSchoolCampusPhotoList();
}

void SelectSchoolPartViewController::requsetSchoolCampusPhotoList() {
  auto global = globalData();
  if (!global || !global->reqManager()) return;
  auto query = std::make_shared<TqnSchoolInfo>();
  // Ids go into the query just when present, so an absent one stays unset instead of being sent as
  // a default.
  if (schoolCampus_ && schoolCampus_->hasId()) query->setCampusId(schoolCampus_->getId());
  if (school_ && school_->hasId()) query->setSchoolId(school_->getId());
  auto listener = SchoolScreens::pageListener<TqnSchoolInfoList>(*this, &SelectSchoolPartViewController::page_,
                                                                 &SelectSchoolPartViewController::photosArrived);
  global->reqManager()->getSchoolCampusPhotoList(query, page_, kPageSize, lastRequestId_, TqnReqManager::kHttp,
                                                 listener);
}

// Page 0 starts a fresh list and later pages are appended. A page of fewer than 20 entries is the
// last: 20 and then 7 stop the footer at 27 photos, while a total of exactly 40 needs a third,
// empty page to show the end.
void SelectSchoolPartViewController::photosArrived(std::int64_t page, std::shared_ptr<TqnSchoolInfoList> list) {
  if (!list) return;
  // A new object instead of emptying the old one, so whoever took the former list from
  // dataSource() keeps it intact.
  if (page == 0) dataSource_ = std::make_shared<TqnSchoolInfoList>();
  if (static_cast<std::int64_t>(list->size()) < kPageSize) {
    if (const auto& footer = collectionView_->refreshFooter()) footer->endRefreshingWithNoMoreData();
  }
  dataSource_->addAll(*list);
  collectReoload();
}

// The empty view is built through its accessor when it is first needed. The other branch reads the
// member, so a list with photos does not build the view just to hide it.
void SelectSchoolPartViewController::collectReoload() {
  const bool empty = dataSource_->size() == 0;
  if (empty) {
    noResultView()->setHidden(false);
  } else if (noResultView_) {
    noResultView_->setHidden(true);
  }
  // The empty view has an upload button of its own, so the bar's button is shown just when there
  // are photos.
  rightButton()->setHidden(empty);
  collectionView_->reloadData();
}

// Built on first use and then kept. It is inserted above the grid, so createUI has to have run.
// makeLabel adds to noResultView_, which is why the member is assigned before the labels are made.
const std::shared_ptr<ui::View>& SelectSchoolPartViewController::noResultView() {
  if (noResultView_) return noResultView_;
  const double W = ui::Screen::size().width;
  const double H = ui::Screen::size().height;
  constexpr double kBar = SelectSchoolYardViewController::kHeaderHeight;
  noResultView_ = std::make_shared<ui::View>(ui::Rect{0, kBar, W, H - kBar});
  const double h = noResultView_->bounds().height();
  auto makeLabel = [&](const char* text) {
    auto label = std::make_shared<ui::Label>(ui::Rect{0, 0, W, 15});
    label->setText(text);
    label->setFont(ui::Font::systemFont(14));
    label->setTextColor(rgb(204, 204, 204));
    label->setTextAlignment(ui::TextAlignment::Center);
    noResultView_->addSubview(label);
    return label;
  };
  auto first = makeLabel(kEmptyText);
  first->setCenter({W / 2, h / 2 - 50});
  auto second = makeLabel(kEmptySubText);
  second->setFrame({0, first->frame().maxY() + 13, W, 15});
  // The gap under the button grows with the screen and is 20 at a width of 320. With h at 400 the
  // button then starts at y 313 and x 126.5.
  auto upload = std::make_shared<ui::Button>(ui::ButtonType::Custom,
                                             ui::Rect{(W - 67) / 2, h - 67 - 20 * W / 320, 67, 67});
  upload->setBackgroundImage(ui::Image::named("school_yard_upload"));
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  upload->addTarget(
      [weak](ui::Control&) {
        if (auto s = lockPart(weak)) s->uploadAction();
      },
      ui::ControlEvent::TouchUpInside);
  noResultView_->addSubview(upload);
  const double top = second->frame().maxY() + 22;
  auto dots = std::make_shared<ui::ImageView>(ui::Image::named("school_yard_line_spot"));
  // The image fills what lies between the texts and the button, with 22 free at both ends. For h
  // 400 and width 320 the second text ends at 185.5, so it runs from 207.5 to 291.
  dots->setFrame({(W - 2) / 2, top, 2, upload->frame().y() - 22 - top});
  noResultView_->addSubview(dots);
  view()->insertSubviewAbove(noResultView_, collectionView_);
  return noResultView_;
}

int SelectSchoolPartViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, int) {
  return static_cast<int>(dataSource_->size());
}

std::shared_ptr<ui::CollectionViewCell> SelectSchoolPartViewController::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
  auto cell = std::static_pointer_cast<SchoolPartCell>(collectionView.dequeueReusableCell("cell", indexPath));
  cell->setModel(dataSource_->item(static_cast<std::size_t>(indexPath.item())));
  return cell;
}

void SelectSchoolPartViewController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&,
                                                                            const ui::IndexPath& indexPath) {
  auto photo = dataSource_->item(static_cast<std::size_t>(indexPath.item()));
  if (!photo) return;
  auto detail = std::make_shared<SchoolDetailViewController>();
  detail->setTitle(schoolCampus_ && schoolCampus_->hasCampus() ? schoolCampus_->getCampus() : "");
  detail->setSchoolInfo(photo);
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  // Captures the photo strongly, so its address cannot be reused by another object while the
  // handler exists and the comparison by pointer stays valid. If the list no longer holds that
  // object, nothing is redrawn.
  detail->setPraiseActionComplete([weak, photo] {
    auto self = lockPart(weak);
    if (!self) return;
    // The photo's place may have moved with a reload meanwhile.
    for (std::size_t i = 0; i < self->dataSource_->size(); ++i) {
      if (self->dataSource_->get(i) == photo) {
        // Redrawing the item runs setModel again on the same object, which is how a changed praise
        // count reaches the grid.
        self->collectionView_->reloadItems({ui::IndexPath::forItem(static_cast<int>(i), 0)});
        return;
      }
    }
  });
  if (auto navigation = navigationController()) navigation->pushViewController(detail, true);
}

void SelectSchoolPartViewController::uploadAction() {
  // The event is logged just when the part's id is 1; the upload page opens either way.
  if (schoolCampus_ && schoolCampus_->hasId() && schoolCampus_->getId() == 1) SchoolScreens::logEvent("schoolgate_upload");
  auto upload = std::make_shared<UploadSchoolViewController>();
  upload->setSchool(school_);
  upload->setSchoolCampus(schoolCampus_);
  if (auto navigation = navigationController()) navigation->pushViewController(upload, true);
}

// Looks for a school yard page in the stack and returns straight to it, past the screens in
// between. Without one it is a plain step back.
void SelectSchoolPartViewController::leftButtonDidClicked() {
  auto navigation = navigationController();
  if (!navigation) return;
  for (const auto& controller : navigation->viewControllers()) {
    if (controller->className() == SelectSchoolYardViewController::kClassName) {
      navigation->popToViewController(controller, true);
      return;
    }
  }
  navigation->popViewControllerAnimated(true);
}
