#include "features/papers/MyPaperListViewController.h"

#include <numbers>

#include "app/TqnNotifications.h"
#include "app/models/ZoneReadingContext.h"
#include "app/utils/Rgb.h"
#include "app/views/ProgressHUDExtension.h"
#include "features/schools/SchoolScreens.h"
#include "features/uploads/UploadImagesViewController.h"
#include "features/uploads/UploadPaperInfoViewController.h"
#include "features/zone/ShowText.h"
#include "features/papers/MyPaperTableViewCell.h"
#include "features/papers/PaperDetailViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "services/request/TqnReqManager.h"
#include "services/request/TqnWaitingDialogTaskListener.h"
#include "services/state/TqnGlobalData.h"
#include "services/storage/TqnAppData.h"
#include "services/storage/TqnDataBase.h"

namespace {

std::shared_ptr<MyPaperListViewController> lockPapers(const std::weak_ptr<ui::Responder>& weak) {
  return std::static_pointer_cast<MyPaperListViewController>(weak.lock());
}

std::shared_ptr<ZoneSelfPaperList> papersOf(const AQListModel& list) {
  auto papers = std::make_shared<ZoneSelfPaperList>();
  for (const auto& item : list) {
    if (std::dynamic_pointer_cast<ZoneSelfPaper>(item)) papers->add(item);
  }
  return papers;
}

std::int64_t filterOf(ZoneSelfPaper& request) { return request.hasSubjectId() ? request.getSubjectId() : -1; }

}  // namespace

void MyPaperListViewController::viewDidLoad() {
  MyListBaseViewController::viewDidLoad();
  if (navImageView()) view()->bringSubviewToFront(navImageView());
  setTitle(kTitle);
  setDeleteBtnTitle(kDeleteTitle);
  setUploadBtnTitle(kUploadTitle);
  setNoResultImageName(kNoResultImage);
  initWithRightButtonWithImage(ui::Image::named("zone_arrow_down"), std::string(kAllTitle));
  if (const auto& button = rightButton()) {
    const std::weak_ptr<ui::Responder> weak = weak_from_this();
    button->addTarget(
        [weak](ui::Control&) {
          if (auto self = lockPapers(weak)) self->pulldownBtnClick();
        },
        ui::ControlEvent::TouchUpInside);
    button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    // The arrow sits at the button's right end.
    button->setImageEdgeInsets({0, button->frame().width() - 30, 0, 0});
  }
  if (auto table = tableView()) table->setRowHeight(MyPaperTableViewCell::cellHeight());
  tableViewReloadData();
  const auto data = appData();
  if (data && !data->hasPaperGuide()) view()->addSubview(promptView());
  const std::weak_ptr<ui::Responder> weak = weak_from_this();
  auto& center = fnd::NotificationCenter::defaultCenter();
  observers_.emplace_back(center, center.addObserver(tqnnote::kAddMyAnswerOrPaperSuccessed,
                                                     [weak](const fnd::Notification& note) {
                                                       if (auto self = lockPapers(weak)) self->addSuccessNotification(note);
                                                     }));
  observers_.emplace_back(center, center.addObserver(tqnnote::kUploadMyAnswerOrPaperSuccessed,
                                                     [weak](const fnd::Notification& note) {
                                                       if (auto self = lockPapers(weak)) self->uploadFinishNotification(note);
                                                     }));
}

std::shared_ptr<ZoneSelfPaper> MyPaperListViewController::paperAt(std::size_t row) const {
  if (!dataSource() || row >= dataSource()->size()) return nullptr;
  return std::dynamic_pointer_cast<ZoneSelfPaper>(dataSource()->get(row));
}

void MyPaperListViewController::scrollToTop() {
  if (auto table = tableView()) table->setContentOffset({0, 0});
}

void MyPaperListViewController::addSuccessNotification(const fnd::Notification& notification) {
  auto paper = std::dynamic_pointer_cast<ZoneSelfPaper>(notification.object<QModelPtr::element_type>());
  if (!paper) return;
  const std::int64_t filter = filterOf(*requestPaper());
  if (filter != -1 && !(paper->hasSubjectId() && paper->getSubjectId() == filter)) return;
  dataSource()->insert(0, paper);
  tableViewReloadData();
  scrollToTop();
}

void MyPaperListViewController::uploadFinishNotification(const fnd::Notification& notification) {
  const auto* value = notification.value<QModelPtr>(tqnnote::kUploadModel);
  auto uploaded = value ? std::dynamic_pointer_cast<ZoneSelfPaper>(*value) : nullptr;
  if (!uploaded || !uploaded->hasId() || !dataSource()) return;
  for (std::size_t i = 0; i < dataSource()->size(); ++i) {
    auto row = paperAt(i);
    if (!row || !row->hasId() || row->getId() != uploaded->getId()) continue;
    if (row != uploaded && uploaded->hasPaperImgList()) row->setPaperImgList(uploaded->getPaperImgList());
    return;
  }
}

void MyPaperListViewController::setupDBDataSource() {
  const auto db = database();
  auto stored = db ? db->getMyDownloadPaperList() : nullptr;
  setDataSource(stored ? stored : std::make_shared<ZoneSelfPaperList>());
  tableViewReloadData();
  setDataFromDB(true);
}

void MyPaperListViewController::tableViewReloadData() {
  MyListBaseViewController::tableViewReloadData();
  const bool rows = dataSource() && dataSource()->size() > 0;
  if (const auto& button = rightButton()) button->setHidden(filterOf(*requestPaper()) == -1 && !rows);
}

std::shared_ptr<ZoneSelfPaper> MyPaperListViewController::requestPaper() {
  if (!requestPaper_) {
    requestPaper_ = std::make_shared<ZoneSelfPaper>();
    requestPaper_->setUserId(TqnStoredUser::userId());
    requestPaper_->setSubjectId(-1);
  }
  return requestPaper_;
}

void MyPaperListViewController::getListRequest() {
  const auto global = globalData();
  if (!global || !global->reqManager()) return;
  std::int64_t lastId = -1;
  if (page() > 0 && dataSource() && dataSource()->size() > 0) {
    if (auto last = paperAt(dataSource()->size() - 1); last && last->hasId()) lastId = last->getId();
  }
  const std::weak_ptr<ui::Responder> weak = weak_from_this();
  const std::int64_t asked = page();
  auto listener = TqnWaitingDialogTaskListener::listenerWithController(
      std::static_pointer_cast<ui::ViewController>(shared_from_this()),
      [weak, asked](const std::shared_ptr<QReqResultContext>& result) {
        auto read = result->hasArg(0) ? result->getModelArg(0, std::make_shared<ZoneSelfPaperList>()) : nullptr;
        auto self = lockPapers(weak);
        if (!self) return;
        if (!read) read = std::make_shared<ZoneSelfPaperList>();
        auto table = self->tableView();
        if (table && table->isEditing()) self->tableViewEndEditing(true);
        if (table && static_cast<std::int64_t>(read->size()) < kPageSize) {
          if (const auto& footer = table->refreshFooter()) footer->endRefreshingWithNoMoreData();
        }
        if (asked != 0) {
          self->dataSource()->addAll(*read);
        } else {
          self->setDataSource(read);
        }
        self->listRequestFinished(true);
        self->tableViewReloadData();
        self->setDataFromDB(false);
        if (asked == 0) self->scrollToTop();
      });
  listener->setFailedCallback(
      [weak](std::int64_t, const std::optional<std::string>&, const std::shared_ptr<QReqResultContext>&) {
        auto self = lockPapers(weak);
        if (!self) return;
        // The next pull-up asks for the same page, after the same last row.
        self->listRequestFinished(false);
        if (self->dataFromDB()) {
          if (auto table = self->tableView(); table && table->refreshFooter()) {
            table->refreshFooter()->endRefreshingWithNoMoreData();
          }
        }
      });
  global->reqManager()->getMyPaperListWithPaper(requestPaper(), page(), kPageSize, lastId, TqnReqManager::kHttp,
                                                listener);
}

void MyPaperListViewController::deleteRequest() {
  const auto deleting = getDeleteList();
  if (deleting->size() == 0) {
    showText(kDeleteUploadingText);
    return;
  }
  const auto global = globalData();
  if (!global || !global->reqManager()) return;
  const std::int64_t userId = TqnStoredUser::userId();
  auto list = std::make_shared<ZoneSelfPaperList>();
  for (const auto& item : *deleting) {
    auto paper = std::dynamic_pointer_cast<ZoneSelfPaper>(item);
    if (!paper) continue;
    auto sent = std::make_shared<ZoneSelfPaper>();
    if (paper->hasId()) sent->setId(paper->getId());
    sent->setUserId(userId);
    if (paper->hasFlag()) sent->setFlag(paper->getFlag());
    if (paper->hasSubjectId()) sent->setSubjectId(paper->getSubjectId());
    list->add(sent);
  }
  const std::weak_ptr<ui::Responder> weak = weak_from_this();
  auto papers = papersOf(*deleting);
  auto listener = TqnWaitingDialogTaskListener::listenerWithController(
      std::static_pointer_cast<ui::ViewController>(shared_from_this()),
      [weak, papers](const std::shared_ptr<QReqResultContext>&) {
        auto self = lockPapers(weak);
        if (!self) return;
        self->deleteFromDB(*papers);
        for (const auto& paper : *papers) self->dataSource()->removeWithItem(paper);
        self->tableViewReloadData();
      });
  global->reqManager()->deleteMyPaperWithList(list, TqnReqManager::kHttp, listener);
}

void MyPaperListViewController::deleteFromDB(const AQListModel& list) {
  if (const auto db = database()) db->deleteMyDownloadPaperList(*papersOf(list));
}

void MyPaperListViewController::uploadBtnClick() {
  if (UploadImages::running()) {
    showText(kUploadingText);
    return;
  }
  auto navigation = navigationController();
  auto form = ScreenRegistry::create<UploadPaperInfoViewController>(SchoolScreens::kUploadPaperInfoScreen);
  if (!navigation || !form) return;
  form->setSubjectId(filterOf(*requestPaper()));
  navigation->pushViewController(form, true);
}

void MyPaperListViewController::pulldownBtnClick() {
  auto panel = pulldownView();
  if (panel->isHidden()) {
    panel->show(true);
  } else {
    panel->hidden(true);
  }
}

std::shared_ptr<TqnPulldownView> MyPaperListViewController::pulldownView() {
  if (!pulldownView_) {
    const ui::Size screen = ui::Screen::size();
    const double top = navigationBarHeight();
    pulldownView_ = std::make_shared<TqnPulldownView>(ui::Rect{0, top, screen.width, screen.height});
    if (navImageView()) {
      view()->insertSubviewBelow(pulldownView_, navImageView());
    } else {
      view()->addSubview(pulldownView_);
    }
    pulldownView_->setSourceType(0);
    pulldownView_->setDelegate(std::dynamic_pointer_cast<TqnPulldownViewDelegate>(shared_from_this()));
  }
  return pulldownView_;
}

void MyPaperListViewController::pulldownViewDidClidked(TqnPulldownView&, std::int64_t modelId,
                                                       const std::string& title) {
  if (const auto& button = rightButton()) button->setTitle(title);
  requestPaper()->setSubjectId(modelId);
  loadNewData();
}

void MyPaperListViewController::pulldownViewIsEndHiddenOrEndShow(TqnPulldownView& panel) {
  const auto& button = rightButton();
  if (!button || !button->imageView()) return;
  button->imageView()->setTransform(panel.isHidden() ? ui::AffineTransform::identity()
                                                     : ui::AffineTransform::rotation(std::numbers::pi));
}

std::shared_ptr<ui::View> MyPaperListViewController::promptView() {
  if (promptView_) return promptView_;
  const ui::Rect bounds = view()->bounds();
  const double W = ui::Screen::size().width;
  auto cover = std::make_shared<ui::View>(bounds);
  cover->setBackgroundColor(ui::Color::gray(0, 0.5));
  auto box = std::make_shared<ui::View>(ui::Rect{20, (bounds.height() - 200) / 2, W - 40, 200});
  box->setBackgroundColor(ui::Color::white());
  box->setCornerRadius(6);
  box->setClipsToBounds(true);
  auto title = std::make_shared<ui::Label>(ui::Rect{0, 15, box->frame().width(), 15});
  title->setText(kGuideTitle);
  title->setFont(ui::Font::systemFont(15));
  title->setTextColor(rgb(51, 51, 51));
  title->setTextAlignment(ui::TextAlignment::Center);
  box->addSubview(title);
  auto steps = std::make_shared<ui::Label>(ui::Rect{0, title->frame().maxY() + 12, box->frame().width(), 70});
  ui::AttributedString text(kGuideText, {.font = ui::Font::systemFont(14), .color = rgb(102, 102, 102)});
  text.setLineSpacing(8);
  steps->setNumberOfLines(0);
  steps->setAttributedText(text);
  const ui::Size fitted = steps->sizeThatFits({box->frame().width(), 1e6});
  steps->setFrame({(box->frame().width() - fitted.width) / 2, title->frame().maxY() + 12, fitted.width, fitted.height});
  box->addSubview(steps);
  auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom, ui::Rect{20, 147, box->frame().width() - 40, 38});
  button->setBackgroundColor(rgb(238, 69, 69));
  button->setCornerRadius(6);
  button->setClipsToBounds(true);
  button->titleLabel()->setFont(ui::Font::systemFont(16));
  button->setTitle(std::string(kGuideButton));
  button->setTitleColor(ui::Color::white());
  const std::weak_ptr<ui::Responder> weak = weak_from_this();
  button->addTarget(
      [weak](ui::Control&) {
        if (auto self = lockPapers(weak)) self->dismissPromptBtnClick();
      },
      ui::ControlEvent::TouchUpInside);
  box->addSubview(button);
  cover->addSubview(box);
  promptView_ = cover;
  return promptView_;
}

void MyPaperListViewController::dismissPromptBtnClick() {
  if (const auto data = appData()) data->setHasPaperGuide(true);
  if (promptView_) promptView_->removeFromSuperview();
}

std::shared_ptr<ui::TableViewCell> MyPaperListViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
  auto paper = paperAt(static_cast<std::size_t>(indexPath.row));
  if (paper) ZoneSelfPaperExtension::setFromMyZone(*paper, true);
  auto cell = BaseTableViewCell::dequeueReusableCellWithTableView<MyPaperTableViewCell>(tableView);
  cell->setModel(paper);
  return cell;
}

void MyPaperListViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                 const ui::IndexPath& indexPath) {
  MyListBaseViewController::tableViewDidSelectRowAtIndexPath(tableView, indexPath);
  if (tableView.isEditing()) return;
  tableView.deselectRow(indexPath, false);
  auto paper = paperAt(static_cast<std::size_t>(indexPath.row));
  auto navigation = navigationController();
  if (!paper || !navigation) return;
  const bool uploading = UploadImages::running() != nullptr;
  // The paper being uploaded gets its running upload back.
  if (uploading && std::dynamic_pointer_cast<ZoneSelfPaper>(UploadImages::runningModel()) &&
      UploadImages::isUploading(paper)) {
    UploadImages::showForModel(*navigation, paper);
    return;
  }
  tableViewDidSelectRowWithModel(paper, uploading);
}

void MyPaperListViewController::tableViewDidSelectRowWithModel(const std::shared_ptr<ZoneSelfPaper>& model,
                                                               bool hasUploadingVc) {
  auto navigation = navigationController();
  if (!navigation) return;
  const std::size_t listed = ZoneSelfPaperExtension::pageCount(*model);
  const std::int64_t pages = listed > 0 ? static_cast<std::int64_t>(listed) : (model->hasImgNum() ? model->getImgNum() : 0);
  if (pages > 0 || (model->hasFlag() && model->getFlag() == 2)) {
    auto detail = std::make_shared<PaperDetailViewController>();
    detail->setModel(model);
    navigation->pushViewController(detail, true);
  } else if (hasUploadingVc) {
    showText(kUploadingText);
  } else {
    UploadImages::showForModel(*navigation, model);
  }
}
