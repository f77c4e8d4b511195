/*
 * Shows and edits the user's paper list on top of the paging and selection of
 * MyListBaseViewController. The request paper is the shared state: its subject is the filter that
 * list requests send, that newly added papers are tested against and that the upload form starts
 * with. Stored papers fill the list first, then answers are passed to pageReceived. Picking a
 * subject changes the request paper and loads anew, while a tapped row leads to the detail, to a
 * running upload or to a new page upload.
 */
#include "features/papers/MyPaperListViewController.h"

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

// The cast is unchecked, so pass only a weak pointer taken from this class. Null once the screen
// is gone, which the callbacks test before acting.
std::shared_ptr<MyPaperListViewController> lockPapers(const std::weak_ptr<ui::Responder>& weak) {
  return std::static_pointer_cast<MyPaperListViewController>(weak.lock());
}

std::shared_ptr<ZoneSelfPaperList> papersOf(const AQListModel& list) {
  return MyListBaseViewController::itemsOf<ZoneSelfPaper, ZoneSelfPaperList>(list);
}

// Folds "no subject set" into -1, the value the callers treat as all subjects.
std::int64_t filterOf(ZoneSelfPaper& request) { return request.hasSubjectId() ? request.getSubjectId() : -1; }

}  // namespace

void MyPaperListViewController::viewDidLoad() {
  // The base goes first: the lines below adjust what it has set up, such as the table and the bar
  // image.
  MyListBaseViewController::viewDidLoad();
  if (navImageView()) view()->bringSubviewToFront(navImageView());
  setTitle(kTitle);
  setDeleteBtnTitle(kDeleteTitle);
  setUploadBtnTitle(kUploadTitle);
  setNoResultImageName(kNoResultImage);
  initWithRightButtonWithImage(ui::Image::named("zone_arrow_down"), std::string(kAllTitle));
  if (const auto& button = rightButton()) {
    // Held weakly because the screen keeps the button and the button keeps this closure; a strong
    // pointer would close the circle and keep the screen alive.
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
  // The flag is set only when the guide is dismissed, so leaving the screen without dismissing it
  // shows the guide again next time.
  if (data && !data->hasPaperGuide()) view()->addSubview(promptView());
  observeAddedAndUploaded();
}

std::shared_ptr<ZoneSelfPaper> MyPaperListViewController::paperAt(std::size_t row) const {
  return rowAt<ZoneSelfPaper>(row);
}

void MyPaperListViewController::addSuccessNotification(const fnd::Notification& notification) {
  auto paper = std::dynamic_pointer_cast<ZoneSelfPaper>(notification.object<QModelPtr::element_type>());
  if (!paper) return;
  const std::int64_t filter = filterOf(*requestPaper());
  // Keeps the list true to the filter. With filter 3 a new paper of subject 3 goes to the top, and
  // one of subject 4 or without a subject is left out; with -1 every paper goes in.
  if (filter != -1 && !(paper->hasSubjectId() && paper->getSubjectId() == filter)) return;
  dataSource()->insert(0, paper);
  tableViewReloadData();
  scrollToTop();
}

void MyPaperListViewController::uploadFinishNotification(const fnd::Notification& notification) {
  const auto [row, uploaded] = uploadedRow<ZoneSelfPaper>(notification);
  // The list may hold another object for the same paper, and then that row takes over the page
  // list. If both are the same object there is nothing to copy, and an upload without a page list
  // leaves the row's own in place.
  if (row && row != uploaded && uploaded->hasPaperImgList()) row->setPaperImgList(uploaded->getPaperImgList());
}

void MyPaperListViewController::setupDBDataSource() {
  const auto db = database();
  auto stored = db ? db->getMyDownloadPaperList() : nullptr;
  // No database or no stored list still gives an empty list, not null, so that later inserts and
  // removals have a list to work on.
  setDataSource(stored ? stored : std::make_shared<ZoneSelfPaperList>());
  tableViewReloadData();
  setDataFromDB(true);
}

void MyPaperListViewController::tableViewReloadData() {
  MyListBaseViewController::tableViewReloadData();
  const bool rows = dataSource() && dataSource()->size() > 0;
  // Hidden only if there are no rows and no filter. With a subject chosen the button stays even
  // over an empty list, otherwise the user could not switch back to another subject.
  if (const auto& button = rightButton()) button->setHidden(filterOf(*requestPaper()) == -1 && !rows);
}

// Made on first use and then kept, so a subject set here is seen by each later reader. Replacing
// the object would lose the chosen filter.
std::shared_ptr<ZoneSelfPaper> MyPaperListViewController::requestPaper() {
  if (!requestPaper_) requestPaper_ = makeFilterModel<ZoneSelfPaper>();
  return requestPaper_;
}

void MyPaperListViewController::getListRequest() {
  const auto global = globalData();
  if (!global || !global->reqManager()) return;
  const std::int64_t lastId = lastRowId<ZoneSelfPaper>();
  // Captured by value because page() may have moved on by the time the answer arrives; the answer
  // must be judged by the page it was asked for.
  const std::int64_t asked = page();
  // A failure asks for the same page again, after the same last row.
  auto listener = pageListener<MyPaperListViewController>(
      [asked](MyPaperListViewController& self, const std::shared_ptr<QReqResultContext>& result) {
        // An answer without a list is passed on as an empty page, so pageReceived still runs. Only
        // page 0 scrolls to the top; later pages leave the reader's position alone.
        auto read = result->hasArg(0) ? result->getModelArg(0, std::make_shared<ZoneSelfPaperList>()) : nullptr;
        self.pageReceived(read ? read : std::make_shared<ZoneSelfPaperList>(), asked == 0);
        if (asked == 0) self.scrollToTop();
      });
  global->reqManager()->getMyPaperListWithPaper(requestPaper(), page(), kPageSize, lastId, TqnReqManager::kHttp,
                                                listener);
}

void MyPaperListViewController::deleteRequest() {
  // Null means there is nothing to delete now, and no request is sent.
  const auto deleting = rowsToDelete(kDeleteUploadingText);
  if (!deleting) return;
  const auto global = globalData();
  if (!global || !global->reqManager()) return;
  const std::int64_t userId = TqnStoredUser::userId();
  auto list = std::make_shared<ZoneSelfPaperList>();
  for (const auto& item : *deleting) {
    auto paper = std::dynamic_pointer_cast<ZoneSelfPaper>(item);
    if (!paper) continue;
    // The server gets slim copies with id, user, flag and subject. Fields the paper lacks stay
    // unset in the copy instead of turning into defaults, and the user id is that of the stored
    // user, not the paper's.
    auto sent = std::make_shared<ZoneSelfPaper>();
    if (paper->hasId()) sent->setId(paper->getId());
    sent->setUserId(userId);
    if (paper->hasFlag()) sent->setFlag(paper->getFlag());
    if (paper->hasSubjectId()) sent->setSubjectId(paper->getSubjectId());
    list->add(sent);
  }
  const std::weak_ptr<ui::Responder> weak = weak_from_this();
  // The listed rows themselves, not the copies sent, are kept for the callback, which needs them
  // to clear the database and the list.
  auto papers = papersOf(*deleting);
  auto listener = TqnWaitingDialogTaskListener::listenerWithController(
      std::static_pointer_cast<ui::ViewController>(shared_from_this()),
      [weak, papers](const std::shared_ptr<QReqResultContext>&) {
        auto self = lockPapers(weak);
        if (!self) return;
        // Storage and list change only when this callback runs, not when the request is sent. The
        // reload comes last, so the table and the filter button see the final rows.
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
  // One upload at a time: while one runs, the form is not opened and a text is shown instead.
  if (UploadImages::running()) {
    showText(kUploadingText);
    return;
  }
  auto navigation = navigationController();
  auto form = ScreenRegistry::create<UploadPaperInfoViewController>(SchoolScreens::kUploadPaperInfoScreen);
  if (!navigation || !form) return;
  // Without a filter the form receives -1.
  form->setSubjectId(filterOf(*requestPaper()));
  navigation->pushViewController(form, true);
}

void MyPaperListViewController::pulldownBtnClick() { showOrHide(*pulldownView()); }

std::shared_ptr<TqnPulldownView> MyPaperListViewController::pulldownView() {
  if (!pulldownView_) pulldownView_ = makeSubjectPulldown(ui::Screen::size().height);
  return pulldownView_;
}

void MyPaperListViewController::pulldownViewDidClidked(TqnPulldownView&, std::int64_t modelId,
                                                       const std::string& title) {
  if (const auto& button = rightButton()) button->setTitle(title);
  // The subject must be set before loadNewData, because getListRequest sends this very object; the
  // other way round the old filter would be loaded under the new title.
  requestPaper()->setSubjectId(modelId);
  loadNewData();
}

void MyPaperListViewController::pulldownViewIsEndHiddenOrEndShow(TqnPulldownView& panel) {
  if (const auto& button = rightButton()) pointArrow(*button, panel);
}

std::shared_ptr<ui::View> MyPaperListViewController::promptView() {
  if (promptView_) return promptView_;
  // The prompt is kept in a member and keeps this closure, so the screen is held weakly here too.
  const std::weak_ptr<ui::Responder> weak = weak_from_this();
  promptView_ = makeGuidePrompt({.title = kGuideTitle,
                                 .titleFontSize = 15,
                                 .titleColor = rgb(51, 51, 51),
                                 .text = kGuideText,
                                 .textColor = rgb(102, 102, 102),
                                 .width = ui::Screen::size().width,
                                 .clipsCorners = true},
                                [weak] {
                                  if (auto self = lockPapers(weak)) self->dismissPromptBtnClick();
                                });
  return promptView_;
}

void MyPaperListViewController::dismissPromptBtnClick() {
  if (const auto data = appData()) data->setHasPaperGuide(true);
  if (promptView_) promptView_->removeFromSuperview();
}

std::shared_ptr<ui::TableViewCell> MyPaperListViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
  auto paper = paperAt(static_cast<std::size_t>(indexPath.row));
  // Sets the mark on the listed paper itself, so the same object passed on by a tap carries it.
  if (paper) ZoneSelfPaperExtension::setFromMyZone(*paper, true);
  auto cell = BaseTableViewCell::dequeueReusableCellWithTableView<MyPaperTableViewCell>(tableView);
  // A missing paper is handed over as null, which makes the reused cell clear its previous texts.
  cell->setModel(paper);
  return cell;
}

void MyPaperListViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                 const ui::IndexPath& indexPath) {
  MyListBaseViewController::tableViewDidSelectRowAtIndexPath(tableView, indexPath);
  // In edit mode a tap only selects, which the base has handled by now, so nothing is opened and
  // the row stays selected.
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
  // Listed pages count first, then the stated image number, then 0. A paper with no page list but
  // an image number of 4 has 4 pages and opens its detail.
  const std::int64_t pages = listed > 0 ? static_cast<std::int64_t>(listed) : (model->hasImgNum() ? model->getImgNum() : 0);
  // A flag of 2 opens the detail even with no pages. Any other paper without pages goes to the
  // page upload, unless an upload is running, which gives only the text.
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
